/*
 * Builds a MachineView over the real process: the environment is copied from environ into a map,
 * and file-system queries go through std::filesystem, reporting failures as false or nullopt
 * instead of throwing.
 */
#include "platform/machine.h"

#include <filesystem>

extern char** environ;

namespace tarn::platform {

std::optional<std::string> MachineView::env(const std::string& name) const {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

MachineView system_machine_view() {
  MachineView view;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    // Entries without '=' or with an empty name are skipped; for duplicate names, emplace keeps
    // the first.
    if (eq != std::string::npos && eq > 0) view.environment.emplace(entry.substr(0, eq), entry.substr(eq + 1));
  }
  view.is_file = [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
  };
  view.is_folder = [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
  };
  view.list_folder = [](const std::string& p) -> std::optional<std::vector<std::string>> {
    std::error_code ec;
    std::filesystem::directory_iterator it(p, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    // An error partway through the listing stops it and returns the names gathered so far.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      names.push_back(it->path().filename().string());
    }
    return names;
  };
  return view;
}

PathStyle system_path_style() { return PathStyle::unix_style(); }

}  // namespace tarn::platform
