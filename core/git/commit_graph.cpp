/*
 * Runs `git commit-graph write` for a repository and lets other calls watch or cancel it while it
 * runs. Writes are keyed by the repository's objects folder in a process-wide RunningWrites
 * registry. write_commit_graph claims that slot, streams Git's standard error into the shared
 * RunningWrite and releases the slot when Git exits. Meanwhile running_write_progress parses the
 * growing text under the write's mutex, and cancel_commit_graph triggers its stopper. Every entry
 * point first asks Git for the objects folder and index lock path, and read_commit_graph_state
 * checks objects/info for a graph and the registry for a running write.
 */
#include "git/commit_graph.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "git/repository.h"
#include "git/runner.h"
#include "platform/file_probe.h"
#include "platform/folder_listing.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

constexpr const char* kAlreadyWriting = "Tarn is already speeding up this repository's history.";
constexpr const char* kIndexLocked =
    "Another Git program is working in this repository. Try again when it has finished.";
constexpr const char* kCancelled = "Speeding up the history was cancelled.";

// One write under way; its standard error grows while Git runs.
struct RunningWrite {
  // Handed to the child watch, so cancel_commit_graph can end the Git process through it.
  platform::ChildStopper stopper;
  // Guards error_output, which the watch callback appends to while running_write_progress reads
  // it.
  std::mutex mutex;
  std::string error_output;
};

// The writes under way in this process, by objects folder: every tab and worktree of one
// repository shares it, and so shares one write.
class RunningWrites {
 public:
  std::shared_ptr<RunningWrite> start(const std::string& objects_folder) {
    std::lock_guard lock(mutex_);
    // operator[] creates an empty slot for a new folder, which is filled just below.
    auto& slot = writes_[objects_folder];
    // A slot already holding a write means one runs for this repository, so the caller is refused
    // with null.
    if (slot) return nullptr;
    slot = std::make_shared<RunningWrite>();
    return slot;
  }
  std::shared_ptr<RunningWrite> find(const std::string& objects_folder) {
    std::lock_guard lock(mutex_);
    auto it = writes_.find(objects_folder);
    return it == writes_.end() ? nullptr : it->second;
  }
  // Erasing drops only the registry's reference; holders such as write_commit_graph keep the
  // RunningWrite alive and still read its stopper afterwards.
  void finish(const std::string& objects_folder) {
    std::lock_guard lock(mutex_);
    writes_.erase(objects_folder);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<RunningWrite>> writes_;
};

RunningWrites& running_writes() {
  static RunningWrites writes;
  return writes;
}

Result<GraphPaths> graph_paths_of(const std::string& repo) {
  // Git prints each requested path on its own line, in the order asked, which parse_graph_paths
  // relies on.
  auto out = run_git(direct_git(repo), {"rev-parse", "--git-path", "objects", "--git-path", "index.lock"});
  if (!out) return Result<GraphPaths>::failure(out.error());
  auto paths = parse_graph_paths(*out, repo);
  if (!paths) return Result<GraphPaths>::failure("Git did not say where this repository keeps its objects.");
  return Result<GraphPaths>::success(std::move(*paths));
}

// The names of objects/info and of its commit-graphs folder, as holds_commit_graph takes them.
std::vector<std::string> objects_info_entries(const std::string& objects_folder) {
  std::vector<std::string> names;
  std::string ignored;
  auto info = platform::OpenFolder::open(objects_folder + "/info", ignored);
  // An info folder that cannot be opened gives an empty list, which counts as no commit-graph.
  if (!info) return names;
  auto add = [&names](const platform::OpenFolder& folder, const std::string& prefix) {
    std::vector<platform::FolderEntry> entries;
    folder.list(entries);
    for (const auto& entry : entries)
      if (entry.kind == platform::EntryKind::file || entry.kind == platform::EntryKind::link)
        names.push_back(prefix + entry.name);
  };
  add(*info, "");
  // Chain entries get the "commit-graphs/" prefix so they compare against the names
  // holds_commit_graph looks for.
  if (auto chain = info->open_child("commit-graphs")) add(*chain, "commit-graphs/");
  return names;
}

// Why the repository is not ready for a write now; none when it is.
std::optional<std::string> busy_reason(const std::string& repo, const GraphPaths& paths) {
  // An existing index lock means another Git program is at work in the repository.
  if (platform::entry_exists(paths.index_lock)) return kIndexLocked;
  auto operation = detect_operation(repo);
  // A failure to detect the operation is itself returned as the reason, so the write is refused.
  if (!operation) return operation.error();
  if (*operation) {
    const std::string name = operation_name(**operation);
    return "A " + name + " is in progress in this repository. Finish or abort it first.";
  }
  return std::nullopt;
}

}  // namespace

bool holds_commit_graph(const std::vector<std::string>& info_entries) {
  return std::any_of(info_entries.begin(), info_entries.end(), [](const std::string& entry) {
    // Only exact names match, so "commit-graph.lock" or a temporary file never counts.
    return entry == "commit-graph" || entry == "commit-graphs/commit-graph-chain";
  });
}

std::optional<GraphPaths> parse_graph_paths(std::string_view output, const std::string& repo) {
  auto absolute = [&repo](std::string_view line) {
    std::string path(trim_whitespace(line));
    // Catches Windows paths such as "C:/repo/.git/objects", which have no leading slash but are
    // absolute.
    const bool drive_letter = path.size() > 2 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
    // A relative line such as ".git/objects" with repo "/src/r" becomes "/src/r/.git/objects".
    return path.starts_with('/') || drive_letter ? path : repo + "/" + path;
  };
  const auto first_end = output.find('\n');
  if (first_end == std::string_view::npos) return std::nullopt;
  const auto first = output.substr(0, first_end);
  // Without a second newline find returns npos, and the overlong length makes substr take the
  // rest: "a\nb" gives second "b".
  const auto second = output.substr(first_end + 1, output.find('\n', first_end + 1) - first_end - 1);
  if (trim_whitespace(first).empty() || trim_whitespace(second).empty()) return std::nullopt;
  return GraphPaths{absolute(first), absolute(second)};
}

std::vector<std::string> write_commit_graph_args() {
  // --reachable covers commits reachable from every ref, --changed-paths adds changed-path Bloom
  // filters, and --progress makes Git report progress even though its standard error is not a
  // terminal.
  return {"commit-graph", "write", "--reachable", "--changed-paths", "--progress"};
}

nlohmann::ordered_json CommitGraphState::to_json() const {
  nlohmann::ordered_json out;
  out["exists"] = exists;
  out["writing"] = writing;
  return out;
}

Result<CommitGraphState> read_commit_graph_state(const std::string& repo) {
  auto paths = graph_paths_of(repo);
  if (!paths) return Result<CommitGraphState>::failure(paths.error());
  CommitGraphState state;
  state.exists = holds_commit_graph(objects_info_entries(paths->objects_folder));
  // Only writes started by this process are seen here.
  state.writing = running_writes().find(paths->objects_folder) != nullptr;
  return Result<CommitGraphState>::success(state);
}

Done write_commit_graph(const std::string& repo) {
  auto paths = graph_paths_of(repo);
  if (!paths) return Done::failure(paths.error());
  if (auto reason = busy_reason(repo, *paths)) return Done::failure(*reason);
  auto write = running_writes().start(paths->objects_folder);
  // A second call for the same objects folder, including from another worktree, is refused here.
  if (!write) return Done::failure(kAlreadyWriting);

  platform::ChildWatch watch;
  watch.stopper = &write->stopper;
  // Each chunk of standard error is appended under the write's mutex as Git produces it.
  watch.on_error_output = [&write](std::string_view piece) {
    std::lock_guard lock(write->mutex);
    write->error_output.append(piece);
  };
  // Progress from the first moment, not only for phases that last over two seconds.
  const auto command = plain_git(repo).with_env("GIT_PROGRESS_DELAY", "0");
  const auto args = write_commit_graph_args();
  auto run = run_git_watched(command, args, watch);
  // The slot is freed before the result is examined, so every outcome below releases it and a new
  // write can start at once.
  running_writes().finish(paths->objects_folder);

  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) return Done::failure(start_failure_text(*failed));
  auto& exit = std::get<platform::ChildExit>(run);
  // A zero exit counts as success even when a stop was requested.
  if (exit.code == 0) return done();
  // A failure after a stop request is reported as cancelled rather than with Git's own text.
  if (write->stopper.stop_requested()) return Done::failure(kCancelled);
  // Progress reports are stripped so the failure text holds only Git's warnings and errors.
  exit.err = error_output_without_progress(exit.err);
  return Done::failure(exit_failure_text(exit, args));
}

Result<std::optional<WriteProgress>> running_write_progress(const std::string& repo) {
  using Answer = Result<std::optional<WriteProgress>>;
  auto paths = graph_paths_of(repo);
  if (!paths) return Answer::failure(paths.error());
  auto write = running_writes().find(paths->objects_folder);
  // No write running is a success with no progress, not a failure.
  if (!write) return Answer::success(std::nullopt);
  std::lock_guard lock(write->mutex);
  // The lock is held while parsing so the callback cannot append halfway through.
  return Answer::success(latest_write_progress(write->error_output));
}

Done cancel_commit_graph(const std::string& repo) {
  auto paths = graph_paths_of(repo);
  if (!paths) return Done::failure(paths.error());
  // Cancelling when no write runs still answers success.
  if (auto write = running_writes().find(paths->objects_folder)) write->stopper.stop();
  return done();
}

}  // namespace tarn::git
