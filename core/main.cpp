#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app_identity.h"
#include "faces/faces.h"

namespace {

void print_usage() {
  std::fprintf(stderr,
               "Usage:\n"
               "  tarn [folder]                      open the desktop window\n"
               "  tarn serve [--port N] [folder]     serve the interface on 127.0.0.1 for a browser\n"
               "  tarn call <command> [json-object]  run one command and print its JSON answer\n"
               "  tarn --version\n");
}

}  // namespace

namespace tarn {

std::string absolute_folder(const std::string& folder) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute.lexically_normal().string();
}

}  // namespace tarn

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "call") return tarn::run_call_face({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "serve") return tarn::run_serve_face({args.begin() + 1, args.end()});
  if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
    std::printf("%s %s\n", tarn::kProductName, tarn::kVersion);
    return 0;
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    print_usage();
    return 0;
  }
  tarn::DesktopOptions options;
  for (const auto& a : args) {
    if (a == "--automation") {
      options.automation = true;
    } else if (!a.empty() && a[0] == '-') {
      print_usage();
      return 2;
    } else if (!options.start_folder) {
      options.start_folder = tarn::absolute_folder(a);
    } else {
      print_usage();
      return 2;
    }
  }
  return tarn::run_desktop_face(options);
}
