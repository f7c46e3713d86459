/*
 * Starts a program that sits beside this one's own executable. It resolves /proc/self/exe to find
 * the folder, builds a null-terminated argument list and replaces the process with execv,
 * returning text only on failure.
 */
#include "platform/companion_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tarn::platform {

std::string become_companion_program(const std::string& file_name, const std::string& shown_name,
                                     const std::vector<std::string>& args) {
  std::error_code ec;
  const auto own_file = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "the program's own folder is unknown: " + ec.message();
  const std::string program = (own_file.parent_path() / file_name).string();

  std::vector<std::string> strings;
  strings.push_back(shown_name);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into `strings`, which must stay alive through execv; the final nullptr ends
  // argv as execv requires.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return program + ": " + std::strerror(errno);
}

}  // namespace tarn::platform
