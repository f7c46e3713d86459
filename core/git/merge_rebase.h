#pragma once

#include <string>
#include <vector>

#include "git/change_common.h"
#include "git/repository.h"

namespace tarn::git {

// Git run with `GIT_EDITOR=true`, so a step that would open an editor takes the prepared text
// at once. Its failure texts differ from the usual runner's: a start failure has no hint, and
// a failing exit gives Git's trimmed standard error, else its trimmed standard output, else
// an empty text.
Result<std::string> run_git_without_editor(const std::string& repo, const std::vector<std::string>& args);
Result<std::string> judge_run_without_editor(RawRun run);

// `merge --no-edit <name>` into the current branch; a stop on conflicts is a failure.
Done merge_branch(const std::string& repo, const std::string& name);

// How a merge or rebase that Git may stop part way ended, when it did not fail.
enum class StopOutcome { finished, conflicts };

// Switches to `target` unless HEAD is already on it, then merges `source`. Conflicts are an
// outcome; any other failure is Git's text.
Result<StopOutcome> merge_into(const std::string& repo, const std::string& source, const std::string& target);
// Replays `branch` onto `onto`; HEAD ends on `branch`.
Result<StopOutcome> rebase_onto(const std::string& repo, const std::string& branch, const std::string& onto);

// What finishes or abandons each operation.
std::vector<std::string> continue_args(RepoOperation operation);
std::vector<std::string> abort_args(RepoOperation operation);

Done continue_operation(const std::string& repo);
Done abort_operation(const std::string& repo);

}  // namespace tarn::git
