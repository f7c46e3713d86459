#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/commit_graph_progress.h"
#include "result.h"

namespace tarn::git {

// Whether these entries of a repository's objects/info folder, as paths relative to it
// ("commit-graph", "commit-graphs/commit-graph-chain", …), hold a commit-graph Git reads: the
// single file, or a chain. Lock and temporary files do not count.
bool holds_commit_graph(const std::vector<std::string>& info_entries);

// Where a repository keeps its objects and the lock of its index (a linked worktree has an
// index of its own and shares the objects).
struct GraphPaths {
  std::string objects_folder;
  std::string index_lock;
};
// Reads the two lines of `rev-parse --git-path objects --git-path index.lock`, which are
// relative to the folder Git ran in unless absolute; none when a line is missing.
std::optional<GraphPaths> parse_graph_paths(std::string_view output, const std::string& repo);

// The argument list of the write.
std::vector<std::string> write_commit_graph_args();

struct CommitGraphState {
  bool exists = false;   // the repository has a commit-graph
  bool writing = false;  // Tarn is writing one for it now

  nlohmann::ordered_json to_json() const;
};

Result<CommitGraphState> read_commit_graph_state(const std::string& repo);

// Writes a commit-graph of every reachable commit, with changed-path filters, and returns once
// Git is done; the rejection is the sentence that says why not. Refuses while a write
// of Tarn's runs for the same repository, while another program holds the index lock, or while
// a merge, rebase, cherry-pick or revert waits to be finished.
Done write_commit_graph(const std::string& repo);

// The latest progress of the repository's running write; none when no write runs or Git has
// reported nothing yet.
Result<std::optional<WriteProgress>> running_write_progress(const std::string& repo);

// Ends the repository's running write, if one runs; its `write_commit_graph` then answers that
// it was cancelled.
Done cancel_commit_graph(const std::string& repo);

}  // namespace tarn::git
