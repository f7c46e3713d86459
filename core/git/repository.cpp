/*
 * Finds out about a folder's repository: its top folder, its name, the current branch, the Git
 * directory and any operation left in progress. open_repo runs one rev-parse for the top folder
 * and the Git directory and records the directory in a process-wide cache. It then reads HEAD
 * straight from its file and falls back to `symbolic-ref` only when that text can't be classified.
 * git_dir_of and detect_operation reuse the cache, trusting an entry only while its folder still
 * exists.
 */
#include "git/repository.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "git/runner.h"
#include "platform/file_probe.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

constexpr const char* kNotARepository = "This folder is not a Git repository.";

// Saves one `rev-parse` per operation check. An entry is trusted only while its folder
// exists, so a moved or deleted repository is looked up afresh.
class GitDirCache {
 public:
  // Returns a copy made under the lock, so the caller never holds a reference into a map that
  // another thread may change.
  std::optional<std::string> find(const std::string& repo) {
    std::lock_guard lock(mutex_);
    auto it = dirs_.find(repo);
    if (it == dirs_.end()) return std::nullopt;
    return it->second;
  }
  // A later put for the same folder replaces the earlier directory.
  void put(const std::string& repo, const std::string& git_dir) {
    std::lock_guard lock(mutex_);
    dirs_[repo] = git_dir;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> dirs_;
};

GitDirCache& git_dir_cache() {
  // A function-local static is built once on first use, and C++11 makes that initialisation
  // thread-safe.
  static GitDirCache cache;
  return cache;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

nlohmann::ordered_json RepoInfo::to_json() const {
  nlohmann::ordered_json out;
  out["path"] = path;
  out["name"] = name;
  out["head"] = head ? nlohmann::ordered_json(*head) : nlohmann::ordered_json(nullptr);
  return out;
}

const char* operation_name(RepoOperation operation) {
  switch (operation) {
    case RepoOperation::rebase: return "rebase";
    case RepoOperation::merge: return "merge";
    case RepoOperation::cherry_pick: return "cherry-pick";
    case RepoOperation::revert: return "revert";
  }
  // Reached only for a value outside the four enumerators, since the switch names each of them.
  return "";
}

HeadFileReading read_head_file_text(std::string_view text) {
  constexpr std::string_view kRef = "ref: ";
  constexpr std::string_view kHeads = "refs/heads/";
  HeadFileReading reading;
  // substr clamps its count, so a text shorter than the prefix simply compares unequal.
  if (text.substr(0, kRef.size()) == kRef) {
    // The length test admits exactly "ref: refs/heads/" (16 characters, more than 15), so the name
    // after it may be empty; kind is then branch with no branch name. A ref outside refs/heads
    // leaves kind unknown.
    if (text.size() > kRef.size() + kHeads.size() - 1 && text.substr(kRef.size(), kHeads.size()) == kHeads) {
      reading.kind = HeadFileReading::Kind::branch;
      auto name = text.substr(kRef.size() + kHeads.size());
      if (!name.empty()) reading.branch = std::string(name);
    }
    return reading;
  }
  // A detached HEAD holds an object name of more than 39 characters, all hexadecimal, so both a
  // 40-digit and a 64-digit name qualify; any other text stays unknown.
  if (text.size() > 39) {
    bool all_hex = true;
    for (char c : text) all_hex = all_hex && is_hex_digit(c);
    if (all_hex) reading.kind = HeadFileReading::Kind::detached;
  }
  return reading;
}

std::optional<TopAndGitDir> parse_top_and_git_dir(std::string_view output) {
  const auto first_end = output.find('\n');
  // The first line is the top folder; with no newline, substr(0, npos) takes the whole text and
  // git_dir stays empty.
  const auto top = trim_whitespace(output.substr(0, first_end));
  if (top.empty()) return std::nullopt;
  TopAndGitDir out;
  out.top = std::string(top);
  if (first_end != std::string_view::npos) {
    auto rest = output.substr(first_end + 1);
    out.git_dir = std::string(trim_whitespace(rest.substr(0, rest.find('\n'))));
  }
  return out;
}

std::string last_path_component(std::string_view folder) {
  auto end = folder.size();
  while (end > 0 && folder[end - 1] == '/') --end;
  const auto slash = folder.substr(0, end).rfind('/');
  const auto start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto name = folder.substr(start, end - start);
  // Reached only for an empty path or one made of slashes, which comes back unchanged, e.g. "/".
  if (name.empty()) return std::string(folder);
  return std::string(name);
}

Result<std::string> current_branch(const std::string& repo) {
  // Exit code 1 is accepted along with 0: with `-q`, symbolic-ref exits 1 without text on a
  // detached HEAD, which becomes the empty branch.
  auto out = run_git(direct_git(repo), {"symbolic-ref", "--short", "-q", "HEAD"}, {0, 1});
  if (!out) return Result<std::string>::failure(out.error());
  return Result<std::string>::success(std::string(trim_whitespace(*out)));
}

Result<std::string> git_dir_of(const std::string& repo) {
  // A cached directory counts only while it is still a folder; otherwise Git is asked again and
  // the entry is overwritten.
  if (auto cached = git_dir_cache().find(repo); cached && platform::is_folder(*cached))
    return Result<std::string>::success(*cached);
  auto out = run_git(direct_git(repo), {"rev-parse", "--absolute-git-dir"});
  if (!out) return Result<std::string>::failure(out.error());
  std::string dir(trim_whitespace(*out));
  // Only a directory that exists on disk is cached.
  if (platform::is_folder(dir)) git_dir_cache().put(repo, dir);
  return Result<std::string>::success(std::move(dir));
}

Result<std::optional<RepoOperation>> detect_operation(const std::string& repo) {
  using Detected = Result<std::optional<RepoOperation>>;
  auto dir = git_dir_of(repo);
  if (!dir) return Detected::failure(dir.error());
  // In this order: an interactive rebase that stopped on a merge also leaves MERGE_HEAD.
  static constexpr std::array<std::pair<const char*, RepoOperation>, 5> kMarkers = {{
      {"rebase-merge", RepoOperation::rebase},
      {"rebase-apply", RepoOperation::rebase},
      {"MERGE_HEAD", RepoOperation::merge},
      {"CHERRY_PICK_HEAD", RepoOperation::cherry_pick},
      {"REVERT_HEAD", RepoOperation::revert},
  }};
  // The first marker found wins; entry_exists covers both the rebase folders and the *_HEAD files.
  for (const auto& [entry, operation] : kMarkers)
    if (platform::entry_exists(*dir + "/" + entry)) return Detected::success(operation);
  return Detected::success(std::nullopt);
}

Result<RepoInfo> open_repo(const std::string& folder) {
  auto out = run_git(direct_git(folder), {"rev-parse", "--show-toplevel", "--absolute-git-dir"});
  // Any Git failure, whatever its text, is reported with the one fixed sentence.
  if (!out) return Result<RepoInfo>::failure(kNotARepository);
  auto found = parse_top_and_git_dir(*out);
  if (!found) return Result<RepoInfo>::failure(kNotARepository);
  const bool git_dir_exists = !found->git_dir.empty() && platform::is_folder(found->git_dir);
  // The entry is keyed by the top folder as Git printed it, which may differ from the folder the
  // caller passed.
  if (git_dir_exists) git_dir_cache().put(found->top, found->git_dir);

  RepoInfo info;
  info.path = found->top;
  info.name = last_path_component(found->top);

  std::optional<std::string> head_text;
  if (git_dir_exists) {
    // HEAD is read from disk rather than through Git, and its bytes are made valid UTF-8 before
    // parsing.
    if (auto raw = platform::read_whole_file(found->git_dir + "/HEAD")) head_text = utf8_lossy(std::string_view(*raw));
  }
  const auto reading = head_text ? read_head_file_text(trim_whitespace(*head_text)) : HeadFileReading{};
  switch (reading.kind) {
    case HeadFileReading::Kind::branch:
      info.head = reading.branch;
      break;
    case HeadFileReading::Kind::detached:
      // A detached HEAD leaves `head` empty without running Git.
      break;
    case HeadFileReading::Kind::unknown: {
      // Only an unreadable or unrecognised HEAD file costs a `symbolic-ref` call, and a failure
      // there fails the whole open.
      auto branch = current_branch(folder);
      if (!branch) return Result<RepoInfo>::failure(branch.error());
      if (!branch->empty()) info.head = *branch;
      break;
    }
  }
  return Result<RepoInfo>::success(std::move(info));
}

}  // namespace tarn::git
