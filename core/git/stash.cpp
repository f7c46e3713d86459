/*
 * Builds and runs `git stash push` and `git stash pop` with plain_git, reporting the outcome
 * through changed_by.
 */
#include "git/stash.h"

namespace tarn::git {

std::vector<std::string> stash_save_args(const std::string& message, bool include_untracked) {
  std::vector<std::string> args = {"stash", "push"};
  // Without --include-untracked, untracked files stay in the working tree and are not saved.
  if (include_untracked) args.emplace_back("--include-untracked");
  if (!is_blank(message)) args.insert(args.end(), {"-m", message});
  return args;
}

Done stash_save(const std::string& repo, const std::string& message, bool include_untracked) {
  return changed_by(run_git(plain_git(repo), stash_save_args(message, include_untracked)));
}

Done stash_pop(const std::string& repo) { return changed_by(run_git(plain_git(repo), {"stash", "pop"})); }

}  // namespace tarn::git
