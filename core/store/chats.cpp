#include "store/chats.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "app_identity.h"
#include "platform/data_folder.h"
#include "text/utf8.h"

namespace tarn::store {
namespace {

std::string os_error(int code = errno) { return std::strerror(code); }

// Every open file is closed on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A save's own temporary file, removed on every path out that does not rename it.
struct TemporaryFile {
  std::string path;
  ~TemporaryFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

std::atomic<std::uint64_t> last_save_number{0};

// For each conversation file, the number of the save of this process that last replaced it.
std::mutex landed_lock;
std::map<std::string, std::uint64_t> landed;

bool replaced_by_later_save(const std::string& path, std::uint64_t number) {
  auto found = landed.find(path);
  return found != landed.end() && found->second > number;
}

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

}  // namespace

std::string chat_file_name(std::string_view repo) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : repo) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(digits) + ".json";
}

Result<std::string> chats_folder() { return platform::private_data_folder(std::string(kAppIdentifier) + "/chats"); }

Result<std::optional<std::string>> load_chats(const std::string& repo) {
  using Out = Result<std::optional<std::string>>;
  auto folder = chats_folder();
  if (!folder) return Out::failure(folder.error());
  const std::string path = *folder + "/" + chat_file_name(repo);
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
  if (utf8_lossy(std::string_view(text)) != text) return Out::failure(os_error(EILSEQ));
  return Out::success(std::move(text));
}

std::uint64_t next_save_number() { return ++last_save_number; }

std::optional<std::string> save_chats(const std::string& repo, const std::string& data, std::uint64_t number) {
  auto folder = chats_folder();
  if (!folder) return folder.error();
  const std::string name = chat_file_name(repo);
  const std::string path = *folder + "/" + name;
  {
    std::lock_guard hold(landed_lock);
    if (replaced_by_later_save(path, number)) return std::nullopt;
  }
  // A name of its own for every save, so that saves running at once never write into each
  // other's file; mkostemps creates it for the user alone.
  std::string pattern = path + ".XXXXXX.tmp";
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) return os_error();
  TemporaryFile temporary{pattern};
  {
    Fd file{fd};
    if (auto failed = write_all(file.fd, data)) return failed;
    // On disk before the rename, so that a crash leaves the old or the new text, never an
    // empty file under the real name.
    if (::fsync(file.fd) != 0) return os_error();
    file.fd = -1;
    if (::close(fd) != 0) return os_error();
  }
  {
    // The check and the rename together, so that an earlier save never lands after a later one.
    std::lock_guard hold(landed_lock);
    if (replaced_by_later_save(path, number)) return std::nullopt;
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) return os_error();
    temporary.path.clear();
    landed[path] = number;
  }
  // Make the rename itself durable; a failure here changes nothing the reader sees.
  Fd dir{::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return std::nullopt;
}

}  // namespace tarn::store
