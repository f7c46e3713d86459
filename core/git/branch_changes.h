#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/change_common.h"

namespace tarn::git {

// `switch <name>`, or `switch --track <name>` for a remote-tracking name.
std::vector<std::string> checkout_branch_args(const std::string& name, bool remote);
std::vector<std::string> checkout_commit_args(const std::string& hash);
// `switch -c <name> [<start>]` or `branch <name> [<start>]`; an empty start is no start.
std::vector<std::string> create_branch_args(const std::string& name, const std::optional<std::string>& start,
                                            bool checkout);
std::vector<std::string> rename_branch_args(const std::string& old_name, const std::string& new_name);
std::vector<std::string> delete_branch_args(const std::string& name, bool force);

// `<remote>/<branch>` split at the first "/"; none when the name is not of that shape.
struct RemoteBranch {
  std::string remote;
  std::string branch;
};
std::optional<RemoteBranch> split_remote_branch(const std::string& name);
std::vector<std::string> delete_remote_branch_args(const RemoteBranch& target);

std::string invalid_branch_name_message(const std::string& name);
std::string not_a_remote_branch_message(const std::string& name);

// Asks Git whether the name may be a new branch; the system's sentence when it may not.
Done check_branch_name(const std::string& repo, const std::string& name);

Done checkout_branch(const std::string& repo, const std::string& name, bool remote);
Done checkout_commit(const std::string& repo, const std::string& hash);
Done create_branch(const std::string& repo, const std::string& name, const std::optional<std::string>& start,
                   bool checkout);
Done rename_branch(const std::string& repo, const std::string& old_name, const std::string& new_name);
Done delete_branch(const std::string& repo, const std::string& name, bool force);
// Deletes the branch on its remote (`push <remote> --delete <branch>`); the failure is Git's
// text, unclassified.
Done delete_remote_branch(const std::string& repo, const std::string& name);

}  // namespace tarn::git
