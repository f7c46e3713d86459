#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace tarn::git {

// What `open_repo` tells the interface about a working tree.
struct RepoInfo {
  std::string path;                 // the top folder, as Git printed it
  std::string name;                 // its last component
  std::optional<std::string> head;  // the current branch; none when detached or unknown

  nlohmann::ordered_json to_json() const;
};

// An operation that stopped part way and waits for the user to continue or abort it.
enum class RepoOperation { rebase, merge, cherry_pick, revert };
const char* operation_name(RepoOperation operation);

// What the text of a Git directory's HEAD file says, read without running Git.
struct HeadFileReading {
  enum class Kind { branch, detached, unknown };
  Kind kind = Kind::unknown;
  std::optional<std::string> branch;  // for `branch`: the short name, none when it is empty
};
HeadFileReading read_head_file_text(std::string_view text);

// The output of `rev-parse --show-toplevel --absolute-git-dir`: none when the top folder is
// missing.
struct TopAndGitDir {
  std::string top;
  std::string git_dir;
};
std::optional<TopAndGitDir> parse_top_and_git_dir(std::string_view output);

// The last component of a folder path, or the whole path when it has none ("/").
std::string last_path_component(std::string_view folder);

// The branch HEAD points at (short name), empty when HEAD is detached; Git's text when
// `symbolic-ref` fails otherwise.
Result<std::string> current_branch(const std::string& repo);

// The repository's Git directory, from the process-wide cache when it still exists there.
Result<std::string> git_dir_of(const std::string& repo);

// The operation in progress, none when there is none; Git's text when the folder is not a
// repository.
Result<std::optional<RepoOperation>> detect_operation(const std::string& repo);

// Checks the folder belongs to a working tree and tells its top folder and branch; fails with
// the sentence the interface shows.
Result<RepoInfo> open_repo(const std::string& folder);

}  // namespace tarn::git
