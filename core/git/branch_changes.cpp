#include "git/branch_changes.h"

#include <algorithm>

#include "git/diff.h"
#include "git/remote_ops.h"

namespace tarn::git {

std::vector<std::string> checkout_branch_args(const std::string& name, bool remote) {
  if (remote) return {"switch", "--track", name};
  return {"switch", name};
}

std::vector<std::string> checkout_commit_args(const std::string& hash) { return {"switch", "--detach", hash}; }

std::vector<std::string> create_branch_args(const std::string& name, const std::optional<std::string>& start,
                                            bool checkout) {
  std::vector<std::string> args = checkout ? std::vector<std::string>{"switch", "-c", name}
                                           : std::vector<std::string>{"branch", name};
  if (start && !start->empty()) args.push_back(*start);
  return args;
}

std::vector<std::string> rename_branch_args(const std::string& old_name, const std::string& new_name) {
  return {"branch", "-m", old_name, new_name};
}

std::vector<std::string> delete_branch_args(const std::string& name, bool force) {
  return {"branch", force ? "-D" : "-d", name};
}

std::optional<RemoteBranch> split_remote_branch(const std::string& name) {
  const auto slash = name.find('/');
  if (slash == std::string::npos) return std::nullopt;
  RemoteBranch target{name.substr(0, slash), name.substr(slash + 1)};
  // `push` reads an argument that begins with "-" as an option (`--receive-pack=…` names a
  // program to run), and neither Git's remote nor its branch names begin with one.
  if (target.remote.starts_with('-') || target.branch.starts_with('-')) return std::nullopt;
  return target;
}

std::vector<std::string> delete_remote_branch_args(const RemoteBranch& target) {
  return {"push", target.remote, "--delete", target.branch};
}

std::string invalid_branch_name_message(const std::string& name) {
  return quoted_name_message(name, " is not a valid branch name.");
}

std::string not_a_remote_branch_message(const std::string& name) {
  return quoted_name_message(name, " is not a remote branch.");
}

Done check_branch_name(const std::string& repo, const std::string& name) {
  // Git's own complaint is dropped, whether it refused the name or could not be started.
  if (!run_git(plain_git(repo), {"check-ref-format", "--branch", name})) {
    return Done::failure(invalid_branch_name_message(name));
  }
  return done();
}

// Names and revisions below come from the caller and reach Git as plain arguments, where one
// that begins with "-" would be read as an option (`branch <name> -D` deletes <name>). No
// branch name or revision begins with one, so such a value is refused before Git sees it.

Done checkout_branch(const std::string& repo, const std::string& name, bool remote) {
  if (looks_like_option(name)) return Done::failure(invalid_branch_name_message(name));
  return changed_by(run_git(plain_git(repo), checkout_branch_args(name, remote)));
}

Done checkout_commit(const std::string& repo, const std::string& hash) {
  if (looks_like_option(hash)) return Done::failure(kNoSuchCommit);
  return changed_by(run_git(plain_git(repo), checkout_commit_args(hash)));
}

Done create_branch(const std::string& repo, const std::string& name, const std::optional<std::string>& start,
                   bool checkout) {
  if (auto valid = check_branch_name(repo, name); !valid) return valid;
  if (start && looks_like_option(*start)) return Done::failure(kNoSuchCommit);
  return changed_by(run_git(plain_git(repo), create_branch_args(name, start, checkout)));
}

Done rename_branch(const std::string& repo, const std::string& old_name, const std::string& new_name) {
  if (looks_like_option(old_name)) return Done::failure(invalid_branch_name_message(old_name));
  if (auto valid = check_branch_name(repo, new_name); !valid) return valid;
  return changed_by(run_git(plain_git(repo), rename_branch_args(old_name, new_name)));
}

Done delete_branch(const std::string& repo, const std::string& name, bool force) {
  if (looks_like_option(name)) return Done::failure(invalid_branch_name_message(name));
  return changed_by(run_git(plain_git(repo), delete_branch_args(name, force)));
}

Done delete_remote_branch(const std::string& repo, const std::string& name) {
  const auto target = split_remote_branch(name);
  if (!target) return Done::failure(not_a_remote_branch_message(name));
  // `push` reads a name that no remote has as a path or an address: `../x` names the
  // repository of the folder above and `./x` this one.
  const auto remotes = remote_names(repo);
  if (std::ranges::find(remotes, target->remote) == remotes.end())
    return Done::failure(not_a_remote_branch_message(name));
  return changed_by(run_git(plain_git(repo), delete_remote_branch_args(*target)));
}

}  // namespace tarn::git
