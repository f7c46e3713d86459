/*
 * Reads and rebuilds the desktop face's arguments, prints usage, and makes folders absolute.
 */
#include <cstdio>
#include <filesystem>

#include "faces/faces.h"

namespace tarn {

// Accepts --automation and at most one folder, in any order. Any other word starting with '-'
// (even "-" alone) or a second folder rejects the whole list, so the list a, b gives nullopt.
std::optional<DesktopOptions> read_desktop_options(const std::vector<std::string>& args) {
  DesktopOptions options;
  for (const auto& a : args) {
    if (a == "--automation") {
      options.automation = true;
    } else if (!a.empty() && a[0] == '-') {
      return std::nullopt;
    } else if (!options.start_folder) {
      options.start_folder = absolute_folder(a);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::vector<std::string> desktop_arguments(const DesktopOptions& options) {
  std::vector<std::string> args;
  if (options.automation) args.emplace_back("--automation");
  if (options.start_folder) args.push_back(*options.start_folder);
  return args;
}

void print_usage() {
  std::fprintf(stderr,
               "Usage:\n"
               "  tarn [folder]                      open the desktop window\n"
               "  tarn serve [--port N] [folder]     serve the interface on 127.0.0.1 for a browser\n"
               "  tarn call <command> [json-object]  run one command and print its JSON answer\n"
               "  tarn --version\n");
}

std::string absolute_folder(const std::string& folder) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(folder, ec);
  // On error the folder is kept as given; otherwise "." and ".." are resolved by text alone, so
  // "/w/src/../app" becomes "/w/app" without touching the disk.
  return ec ? folder : absolute.lexically_normal().string();
}

}  // namespace tarn
