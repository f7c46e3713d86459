#include "store/chats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

Result<std::string> chats_folder() {
  auto data = platform::user_data_folder();
  if (!data) return data;
  const std::string folder = *data + "/" + kAppIdentifier + "/chats";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Result<std::string>::failure(ec.message());
  return Result<std::string>::success(folder);
}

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

std::optional<std::string> save_chats(const std::string& repo, const std::string& data) {
  auto folder = chats_folder();
  if (!folder) return folder.error();
  const std::string name = chat_file_name(repo);
  const std::string path = *folder + "/" + name;
  const std::string temporary = *folder + "/" + name.substr(0, name.size() - 4) + "json.tmp";
  {
    Fd file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) return os_error();
    std::size_t written = 0;
    while (written < data.size()) {
      const ssize_t put = ::write(file.fd, data.data() + written, data.size() - written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return os_error();
      }
      written += static_cast<std::size_t>(put);
    }
    // On disk before the rename, so that a crash leaves the old or the new text, never an
    // empty file under the real name.
    if (::fsync(file.fd) != 0) return os_error();
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return os_error();
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return os_error();
  // Make the rename itself durable; a failure here changes nothing the reader sees.
  Fd dir{::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return std::nullopt;
}

}  // namespace tarn::store
