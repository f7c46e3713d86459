#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/arg_reader.h"
#include "bridge/outcome.h"

namespace tarn {

// The work of one call, with its arguments already decoded and captured by value.
using CommandBody = std::function<Outcome()>;
// Reads the arguments of one call and returns the body to run; a fault recorded on the reader
// refuses the call and the body is never run.
using CommandHandler = std::function<CommandBody(ArgReader&)>;
using OutcomeCallback = std::function<void(Outcome)>;

// The one table from command name to handler, shared by every face of the program.
class Dispatcher {
 public:
  void add(const std::string& name, CommandHandler handler);
  bool has(const std::string& name) const { return handlers_.count(name) != 0; }
  std::vector<std::string> names() const;

  // Decodes on the calling thread, runs the body on a worker of its own and reports the
  // outcome from that worker. Refusals (unknown name, bad arguments) are reported at once.
  void dispatch(const std::string& name, const nlohmann::json& args, OutcomeCallback done) const;

  // Blocking form for scripts and tests: dispatches and waits for the outcome.
  Outcome call(const std::string& name, const nlohmann::json& args) const;

 private:
  std::map<std::string, CommandHandler> handlers_;
};

// Registers every command the core implements.
void register_all_commands(Dispatcher& dispatcher);

}  // namespace tarn
