#include <cstdio>
#include <string>
#include <vector>

#include "app_identity.h"
#include "faces/faces.h"
#include "platform/companion_program.h"

namespace {

// The browser and window faces are programs of their own, installed beside this one: `tarn`
// answers `call` itself and never loads the HTTP server's or the desktop toolkit's libraries.
int become(const char* program, const char* shown_name, const std::vector<std::string>& args) {
  const std::string why = tarn::platform::become_companion_program(program, shown_name, args);
  std::fprintf(stderr, "Tarn is not installed completely: it could not start %s (%s).\n", program, why.c_str());
  return 101;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "call") return tarn::run_call_face({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "serve") return become(TARN_SERVE_PROGRAM, argv[0], {args.begin() + 1, args.end()});
  if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) {
    std::printf("%s %s\n", tarn::kProductName, tarn::kVersion);
    return 0;
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    tarn::print_usage();
    return 0;
  }
  const auto options = tarn::read_desktop_options(args);
  if (!options) {
    tarn::print_usage();
    return 2;
  }
  return become(TARN_DESKTOP_PROGRAM, argv[0], tarn::desktop_arguments(*options));
}
