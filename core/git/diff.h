#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tarn::git {

// Object names come from the caller; one that begins with "-" would reach Git as an option
// (`--output=<file>` makes `show` and `diff` write a file), so it is refused before Git runs.
bool looks_like_option(std::string_view name);
inline constexpr const char* kNoSuchCommit = "This commit doesn't exist.";

// The first parent in `rev-list --parents -n 1` output (the commit's own hash comes first).
std::optional<std::string> parse_first_parent(std::string_view output);
// Runs that lookup; none for a root commit, Git's text when the commit is unknown.
Result<std::optional<std::string>> first_parent(const std::string& repo, const std::string& hash);

struct DiffCall {
  std::vector<std::string> args;
  std::vector<int> accepted;
};

// One file of the working tree (against the index) or of the index (against HEAD); an
// untracked file shows whole, as added.
DiffCall file_diff_call(const std::string& file, bool staged, bool untracked, bool ignore_whitespace);
// One file as a commit changed it, against the first parent, or whole for a root commit.
DiffCall commit_file_diff_call(const std::optional<std::string>& parent, const std::string& hash,
                               const std::string& file, const std::optional<std::string>& old_path,
                               bool ignore_whitespace);

// An untracked file's name must pass the repository path rule, links on the way included.
Result<std::string> file_diff(const std::string& repo, const std::string& file, bool staged, bool untracked,
                              bool ignore_whitespace);
Result<std::string> commit_file_diff(const std::string& repo, const std::string& hash, const std::string& file,
                                     const std::optional<std::string>& old_path, bool ignore_whitespace);
// Statistics, then the patch, of everything staged.
Result<std::string> staged_diff(const std::string& repo);
// Everything not committed, then "\nNew untracked files:\n" and their list when there are any.
Result<std::string> working_diff(const std::string& repo);
// The commit's "fuller" header, statistics and patch.
Result<std::string> commit_patch(const std::string& repo, const std::string& hash);

}  // namespace tarn::git
