/*
 * Answers existence, type and change questions about paths with stat, following links, and reads
 * whole files with plain read calls. A failure becomes false, an empty identity or nullopt, never
 * an error value.
 */
#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarn::platform {

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entry_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

EntryIdentity entry_identity(const std::string& path) {
  struct stat st {};
  EntryIdentity identity;
  if (::stat(path.c_str(), &st) != 0) return identity;
  identity.exists = true;
  // Seconds and nanoseconds are joined into one count, so 3 s and 5 ns give 3000000005; the cast
  // makes the multiplication 64-bit.
  identity.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  identity.changed_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  identity.size = static_cast<long long>(st.st_size);
  identity.inode = static_cast<unsigned long long>(st.st_ino);
  return identity;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      content.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return content;
}

}  // namespace tarn::platform
