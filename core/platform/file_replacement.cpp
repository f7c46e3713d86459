#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarn::platform {
namespace {

std::string os_error(int code = errno) { return std::strerror(code); }

// Every open file is closed on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::optional<std::string> write_all(int fd, const std::string& data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t put = ::write(fd, data.data() + written, data.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return os_error();
    }
    written += static_cast<std::size_t>(put);
  }
  return std::nullopt;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<std::optional<std::string>> read_file_if_present(const std::string& path) {
  using Out = Result<std::optional<std::string>>;
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT) return Out::success(std::nullopt);
    return Out::failure(os_error());
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Out::failure(os_error());
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return Out::success(std::move(text));
}

Result<FileReplacement> FileReplacement::write(const std::string& path, const std::string& data) {
  // A name of its own for every replacement, so that replacements written at once never write
  // into each other's file; mkostemps creates it for the user alone.
  std::string pattern = path + ".XXXXXX.tmp";
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) return Result<FileReplacement>::failure(os_error());
  FileReplacement replacement(path, pattern);
  Fd file{fd};
  if (auto failed = write_all(file.fd, data)) return Result<FileReplacement>::failure(*failed);
  // On disk before the rename, so that a crash leaves the old or the new text, never an empty
  // file under the real name.
  if (::fsync(file.fd) != 0) return Result<FileReplacement>::failure(os_error());
  file.fd = -1;
  if (::close(fd) != 0) return Result<FileReplacement>::failure(os_error());
  return Result<FileReplacement>::success(std::move(replacement));
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), written_(std::move(other.written_)) {
  other.written_.clear();
}

FileReplacement::~FileReplacement() {
  if (!written_.empty()) ::unlink(written_.c_str());
}

std::optional<std::string> FileReplacement::put_in_place() {
  if (::rename(written_.c_str(), target_.c_str()) != 0) return os_error();
  written_.clear();
  Fd folder{::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return std::nullopt;
}

}  // namespace tarn::platform
