#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/arg_reader.h"
#include "bridge/outcome.h"

namespace tarn {
namespace sign_in {
class SignInWindow;
}

// The work of one call, with its arguments already decoded and captured by value.
using CommandBody = std::function<Outcome()>;
// Reads the arguments of one call and returns the body to run; a fault recorded on the reader
// refuses the call and the body is never run.
using CommandHandler = std::function<CommandBody(ArgReader&)>;
using OutcomeCallback = std::function<void(Outcome)>;

// One call as a face read it from the page's text.
struct CommandCall {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
  // The first key the text gave twice within the arguments, as the keys from the argument
  // object down to it (see read_json); such a call is refused as an argument fault.
  std::vector<std::string> repeated_key;
};

// The one table from command name to handler, shared by every face of the program.
class Dispatcher {
 public:
  void add(const std::string& name, CommandHandler handler);
  bool has(const std::string& name) const { return handlers_.count(name) != 0; }

  // Decodes on the calling thread, runs the body on a worker of its own and reports the
  // outcome from that worker. Refusals (unknown name, bad arguments) are reported at once.
  void dispatch(const std::string& name, const nlohmann::json& args, OutcomeCallback done) const;
  void dispatch(const CommandCall& call, OutcomeCallback done) const;

  // Blocking form for scripts and tests: dispatches and waits for the outcome.
  Outcome call(const std::string& name, const nlohmann::json& args) const;
  Outcome call(const CommandCall& call) const;

 private:
  std::map<std::string, CommandHandler> handlers_;
};

// Registers every command the core implements. A face with windows hands over its sign-in
// window; without one the window commands only check the address.
void register_all_commands(Dispatcher& dispatcher, std::shared_ptr<sign_in::SignInWindow> sign_in_window = nullptr);

}  // namespace tarn
