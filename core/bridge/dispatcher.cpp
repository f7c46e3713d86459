/*
 * Keeps the table from command name to handler and runs each call in two phases. dispatch finds
 * the handler and lets it read arguments through an ArgReader on the caller's thread. If anything
 * failed, the call is refused with the reader's error; otherwise the returned body runs on a
 * detached thread, and any exception it throws becomes a failure outcome. call wraps dispatch with
 * a promise so a caller can wait for that outcome.
 */
#include "bridge/dispatcher.h"

#include <atomic>
#include <exception>
#include <future>
#include <thread>

namespace tarn {

// A later add under the same name replaces the earlier handler.
void Dispatcher::add(const std::string& name, CommandHandler handler) { handlers_[name] = std::move(handler); }

namespace {

// Shared by every dispatcher; the atomic increment gives each call a distinct id across threads,
// starting at 1.
std::atomic<unsigned long long> next_task_id{1};

Outcome run_guarded(const CommandBody& body, unsigned long long id) {
  try {
    return body();
  } catch (const std::exception& e) {
    // Turning the exception into an outcome keeps it from leaving the detached thread, which would
    // terminate the program, and the id names the failed task.
    return Outcome::failure("task " + std::to_string(id) + " panicked with message " + e.what());
  } catch (...) {
    return Outcome::failure("task " + std::to_string(id) + " panicked");
  }
}

}  // namespace

void Dispatcher::dispatch(const std::string& name, const nlohmann::json& args, OutcomeCallback done) const {
  dispatch(CommandCall{name, args, {}}, std::move(done));
}

void Dispatcher::dispatch(const CommandCall& call, OutcomeCallback done) const {
  const std::string& name = call.name;
  auto it = handlers_.find(name);
  if (it == handlers_.end()) {
    done(Outcome::failure("Unknown command: " + name));
    return;
  }
  ArgReader reader(name, call.args, call.repeated_key);
  CommandBody body;
  try {
    body = it->second(reader);
  } catch (const std::exception& e) {
    // A handler that throws while reading is treated as an argument fault under the key "?", so it
    // is refused by the same check below.
    reader.fail("?", e.what());
  }
  if (reader.failed()) {
    done(Outcome::failure(reader.error()));
    return;
  }
  // One worker per call in flight: a slow Git run never holds up another command.
  const auto id = next_task_id++;
  // The detached thread owns body and done by move, so done runs on that worker, not the caller's
  // thread.
  std::thread([body = std::move(body), done = std::move(done), id] { done(run_guarded(body, id)); }).detach();
}

Outcome Dispatcher::call(const std::string& name, const nlohmann::json& args) const {
  return call(CommandCall{name, args, {}});
}

Outcome Dispatcher::call(const CommandCall& call) const {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  dispatch(call, [promise](Outcome o) { promise->set_value(std::move(o)); });
  // Blocks until the worker sets the value, or returns at once after a refusal, since dispatch
  // then calls done synchronously; the shared promise stays alive in the callback's capture.
  return future.get();
}

}  // namespace tarn
