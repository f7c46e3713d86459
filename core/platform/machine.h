#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarn::platform {

// The platform rules that decide how folder lists and paths are written.
struct PathStyle {
  char list_separator;  // ':' on Unix, ';' on Windows
  char dir_separator;   // '/' on Unix, '\\' on Windows
  bool windows;

  static PathStyle unix_style() { return {':', '/', false}; }
  static PathStyle windows_style() { return {';', '\\', true}; }
};

// What the search-path algorithms may ask of the machine; tests fill it with a table.
struct MachineView {
  std::map<std::string, std::string> environment;
  std::function<bool(const std::string&)> is_file;
  std::function<bool(const std::string&)> is_folder;
  // Names of the entries of a folder, or nullopt when the folder cannot be read.
  std::function<std::optional<std::vector<std::string>>(const std::string&)> list_folder;

  std::optional<std::string> env(const std::string& name) const;
};

// This machine's environment and file system, as the search-path algorithms read them.
MachineView system_machine_view();
PathStyle system_path_style();

}  // namespace tarn::platform
