#include "platform/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace

Result<std::string> user_data_folder() {
  // Relative values are invalid by the base-directory rules and are ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return Result<std::string>::success(data);
  const std::string home = home_folder();
  if (home.empty())
    return Result<std::string>::failure("The home folder could not be determined ($HOME is not set to an absolute path)");
  return Result<std::string>::success(home + "/.local/share");
}

}  // namespace tarn::platform
