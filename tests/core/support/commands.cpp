/*
 * Runs test commands through one Dispatcher filled by register_all_commands, built on first use
 * and kept for the whole process.
 */
#include "support/commands.h"

#include "bridge/dispatcher.h"

namespace tarn::test {

Outcome call(const std::string& name, const nlohmann::json& args) {
  static const Dispatcher dispatcher = [] {
    Dispatcher d;
    register_all_commands(d);
    return d;
  }();
  return dispatcher.call(name, args);
}

std::string describe(const Outcome& outcome) { return (outcome.ok ? "ok " : "error ") + outcome.dump(); }

}  // namespace tarn::test
