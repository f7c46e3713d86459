/*
 * Runs the binary as `call <command> <args as JSON text>` and returns its exit code and standard
 * output; when the child cannot start, it returns -1 with the start error's description.
 */
#include "support/tarn_call.h"

#include <variant>

#include "platform/child_process.h"

namespace tarn::test {

TarnCallRun tarn_call(const std::string& command, const nlohmann::json& args) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", command, args.dump()};
  auto run = platform::run_child(spec);
  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) return {-1, failed->description};
  auto& exit = std::get<platform::ChildExit>(run);
  return {exit.code, exit.out};
}

}  // namespace tarn::test
