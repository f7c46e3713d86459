/*
 * Builds argument lists for staging, unstaging and discarding paths, and runs each through
 * path_list_git, converting the result with changed_by.
 */
#include "git/staging.h"

namespace tarn::git {

// -A includes deletions and new files along with modifications of the listed paths.
std::vector<std::string> stage_args(const std::vector<std::string>& files) { return with_paths({"add", "-A"}, files); }

std::vector<std::string> unstage_args(const std::vector<std::string>& files) {
  return with_paths({"restore", "--staged"}, files);
}

std::vector<std::string> restore_worktree_args(const std::vector<std::string>& files) {
  return with_paths({"restore", "--worktree"}, files);
}

// -f is needed because Git refuses to clean without force under its default configuration. -q
// keeps the list of removed files out of the output.
std::vector<std::string> clean_args(const std::vector<std::string>& files) {
  return with_paths({"clean", "-f", "-q"}, files);
}

Done stage_files(const std::string& repo, const std::vector<std::string>& files) {
  return changed_by(run_git(path_list_git(repo), stage_args(files)));
}

Done unstage_files(const std::string& repo, const std::vector<std::string>& files) {
  return changed_by(run_git(path_list_git(repo), unstage_args(files)));
}

// Tracked paths are restored first, and the first failure is returned unchanged.
Done discard_files(const std::string& repo, const std::vector<std::string>& tracked,
                   const std::vector<std::string>& untracked) {
  if (!tracked.empty()) {
    auto restored = changed_by(run_git(path_list_git(repo), restore_worktree_args(tracked)));
    if (!restored) return restored;
  }
  // The clean result becomes the overall result once the restore has succeeded or was skipped.
  if (!untracked.empty()) return changed_by(run_git(path_list_git(repo), clean_args(untracked)));
  return done();
}

}  // namespace tarn::git
