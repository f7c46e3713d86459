/*
 * Runs one command named on the command line with an optional JSON object of arguments and prints
 * its JSON answer. It exits 0 when the command succeeded, 1 when it was rejected and 2 on bad
 * usage.
 */
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bridge/call_text.h"
#include "bridge/dispatcher.h"
#include "faces/faces.h"

namespace tarn {

int run_call_face(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "Usage: tarn call <command> [json-object]\n");
    return 2;
  }
  CommandCall call;
  call.name = args[0];
  if (args.size() == 2) {
    auto arguments = read_json(args[1]);
    if (!arguments || !arguments->value.is_object()) {
      std::fprintf(stderr, "tarn call: the arguments must be one JSON object, such as '{\"path\":\"/src/app\"}'.\n");
      return 2;
    }
    // The names of repeated keys travel with the call alongside the object.
    call.args = std::move(arguments->value);
    call.repeated_key = std::move(arguments->repeated_key);
  }
  Dispatcher dispatcher;
  register_all_commands(dispatcher);
  const Outcome outcome = dispatcher.call(call);
  std::cout << outcome.dump() << std::endl;
  // Leave at once: a finished worker may still be unwinding, and there is nothing to tidy up.
  std::cout.flush();
  std::_Exit(outcome.ok ? 0 : 1);
}

}  // namespace tarn
