#include "platform/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace tarn::platform {
namespace {

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// Nothing when `path` is a folder afterwards, else the system's description. A folder another
// thread or process makes at the same moment counts as there.
std::optional<std::string> make_private_folder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    if (::mkdir(path.c_str(), 0700) == 0) return std::nullopt;
    if (errno != EEXIST) return std::strerror(errno);
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  return std::nullopt;
}

}  // namespace

Result<std::string> user_data_folder() {
  // Relative values are invalid by the base-directory rules and are ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return Result<std::string>::success(data);
  const std::string home = home_folder();
  if (home.empty())
    return Result<std::string>::failure("The home folder could not be determined ($HOME is not set to an absolute path)");
  return Result<std::string>::success(home + "/.local/share");
}

Result<std::string> private_data_folder(std::string_view relative) {
  auto data = user_data_folder();
  if (!data) return data;
  const std::string folder = *data + "/" + std::string(relative);
  // Each prefix ending before a slash, then the whole path; the root always exists.
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string prefix = folder.substr(0, end);
    if (!prefix.empty() && prefix.back() != '/')
      if (auto failed = make_private_folder(prefix)) return Result<std::string>::failure(*failed);
    if (end == std::string::npos) break;
  }
  return Result<std::string>::success(folder);
}

}  // namespace tarn::platform
