#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bridge/dispatcher.h"
#include "faces/faces.h"

namespace tarn {

int run_call_face(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "Usage: tarn call <command> [json-object]\n");
    return 2;
  }
  nlohmann::json arguments = nlohmann::json::object();
  if (args.size() == 2) {
    arguments = nlohmann::json::parse(args[1], nullptr, false);
    if (arguments.is_discarded() || !arguments.is_object()) {
      std::fprintf(stderr, "tarn call: the arguments must be one JSON object, such as '{\"path\":\"/src/app\"}'.\n");
      return 2;
    }
  }
  Dispatcher dispatcher;
  register_all_commands(dispatcher);
  const Outcome outcome = dispatcher.call(args[0], arguments);
  std::cout << outcome.dump() << std::endl;
  // Leave at once: a finished worker may still be unwinding, and there is nothing to tidy up.
  std::cout.flush();
  std::_Exit(outcome.ok ? 0 : 1);
}

}  // namespace tarn
