/*
 * Registers four dispatcher commands for the commit-graph functions, each taking a "path" argument
 * and turning the Result or Done into an Outcome.
 */
#include "bridge/dispatcher.h"
#include "git/commit_graph.h"

namespace tarn {
namespace git {
namespace {

Outcome commit_graph_state_command(const std::string& path) {
  auto state = read_commit_graph_state(path);
  if (!state) return Outcome::failure(state.error());
  return Outcome::success(state->to_json());
}

Outcome write_commit_graph_command(const std::string& path) {
  if (auto failure = write_commit_graph(path)) return Outcome::failure(*failure);
  return Outcome::success();
}

Outcome commit_graph_progress_command(const std::string& path) {
  auto progress = running_write_progress(path);
  if (!progress) return Outcome::failure(progress.error());
  // No running write, or no report yet, is a success without a payload.
  if (!*progress) return Outcome::success();
  return Outcome::success((*progress)->to_json());
}

Outcome cancel_commit_graph_command(const std::string& path) {
  auto cancelled = cancel_commit_graph(path);
  if (!cancelled) return Outcome::failure(cancelled.error());
  return Outcome::success();
}

}  // namespace
}  // namespace git

void register_commit_graph_commands(Dispatcher& d) {
  using namespace git;
  const std::pair<const char*, Outcome (*)(const std::string&)> by_path[] = {
      {"commit_graph_state", commit_graph_state_command},
      {"write_commit_graph", write_commit_graph_command},
      {"commit_graph_progress", commit_graph_progress_command},
      {"cancel_commit_graph", cancel_commit_graph_command},
  };
  for (const auto& [name, body] : by_path) {
    // The path is read when the command is parsed, and the returned body runs the call later;
    // `body = body` copies the function pointer into the closure.
    d.add(name, [body = body](ArgReader& a) -> CommandBody {
      auto path = a.string("path");
      // The path is captured by value so the body does not depend on the ArgReader after parsing.
      return [=] { return body(path); };
    });
  }
}

}  // namespace tarn
