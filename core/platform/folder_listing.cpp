/*
 * Walks folders through descriptors that stay open: children are opened relative to their parent
 * with openat and never through links, and entries are read in bulk with getdents64. OpenFolder
 * owns its descriptor and closes it when destroyed, while a moved-from object holds -1. Each
 * entry's kind comes from the type the kernel reports, with fstatat asked only when none is given.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tarn::platform {
namespace {

// The kernel's record layout for getdents64.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  // The name is null-terminated, and d_reclen covers the name and padding, so records are stepped
  // by d_reclen rather than by name length.
  char d_name[];
};

EntryKind kind_from_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

}  // namespace

std::optional<OpenFolder> OpenFolder::open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return OpenFolder(fd);
}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<OpenFolder> OpenFolder::open_child(const std::string& name) const {
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return OpenFolder(fd);
}

bool OpenFolder::list(std::vector<FolderEntry>& out) const {
  out.clear();
  // getdents64 directly: the C library's directory streams cost two more system calls per
  // folder, which is most of a large walk's time.
  alignas(LinuxDirent64) char buffer[32 * 1024];
  while (true) {
    // Each call continues from the descriptor's current position, so a second list() on the same
    // folder finds nothing; a return of 0 marks the end.
    const long got = ::syscall(SYS_getdents64, fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (long at = 0; at < got;) {
      const auto* e = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      // Skips exactly "." and ".." and keeps every other name that starts with a dot.
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      EntryKind kind;
      switch (e->d_type) {
        case DT_DIR: kind = EntryKind::folder; break;
        case DT_REG: kind = EntryKind::file; break;
        case DT_LNK: kind = EntryKind::link; break;
        case DT_UNKNOWN: {
          // Some file systems do not report types while listing.
          struct stat st;
          // An entry that disappeared since it was listed, or cannot be stat'ed, is left out.
          if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
          kind = kind_from_mode(st.st_mode);
          break;
        }
        default: kind = EntryKind::other; break;
      }
      out.push_back({name, kind});
    }
  }
}

std::optional<std::string> OpenFolder::read_small_file(const std::string& name, std::size_t max_bytes) const {
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG check then rejects;
  // O_NOFOLLOW makes a link fail to open.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> content;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= max_bytes) {
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A file that shrank after fstat ends the loop early, and the string is cut down to the bytes
    // actually read.
    data.resize(got);
    content = std::move(data);
  }
  ::close(fd);
  return content;
}

}  // namespace tarn::platform
