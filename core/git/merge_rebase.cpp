/*
 * Runs merges and rebases and the continue or abort of whichever one is in progress, refusing
 * branch names that Git would read as options before anything runs. merge_into and rebase_onto
 * report conflicts only when detect_operation, asked after the failure, finds the expected
 * operation in progress; otherwise Git's text is the error. Steps that may ask for a message go
 * through run_git_without_editor, whose GIT_EDITOR=true ends the editor at once so the prepared
 * text is used.
 */
#include "git/merge_rebase.h"

#include <initializer_list>
#include <optional>

#include "git/branch_changes.h"
#include "git/diff.h"

#include "text/utf8.h"

namespace tarn::git {

// A start failure reads "Could not run git (<description>)."; success returns the whole standard
// output without trimming.
Result<std::string> judge_run_without_editor(RawRun run) {
  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) {
    return Result<std::string>::failure("Could not run git (" + failed->description + ").");
  }
  auto& exit = std::get<platform::ChildExit>(run);
  if (exit.code == 0) return Result<std::string>::success(utf8_lossy(std::move(exit.out)));
  const auto err = utf8_lossy(std::string_view(exit.err));
  if (auto trimmed = trim_whitespace(err); !trimmed.empty()) return Result<std::string>::failure(std::string(trimmed));
  const auto out = utf8_lossy(std::string_view(exit.out));
  return Result<std::string>::failure(std::string(trim_whitespace(out)));
}

Result<std::string> run_git_without_editor(const std::string& repo, const std::vector<std::string>& args) {
  return judge_run_without_editor(run_git_raw(plain_git(repo).with_env("GIT_EDITOR", "true"), args));
}

namespace {

// Branch names reach Git as plain arguments, where one that begins with "-" would be read as
// an option (`rebase --exec=<command>` runs a program); no branch name begins with one.
std::optional<std::string> option_like(std::initializer_list<const std::string*> names) {
  for (const auto* name : names) {
    if (looks_like_option(*name)) return invalid_branch_name_message(*name);
  }
  return std::nullopt;
}

}  // namespace

Done merge_branch(const std::string& repo, const std::string& name) {
  if (auto refused = option_like({&name})) return Done::failure(*refused);
  return changed_by(run_git(plain_git(repo), {"merge", "--no-edit", name}));
}

namespace {

// After Git refused to finish: conflicts when `expected` is now in progress, else Git's text.
Result<StopOutcome> stopped_or_failed(const std::string& repo, const std::string& git_text, RepoOperation expected) {
  // A failure to read the state is returned in place of Git's text; no operation, or a different
  // one, means the run failed for another reason.
  auto operation = detect_operation(repo);
  if (!operation) return Result<StopOutcome>::failure(operation.error());
  if (*operation == expected) return Result<StopOutcome>::success(StopOutcome::conflicts);
  return Result<StopOutcome>::failure(git_text);
}

}  // namespace

Result<StopOutcome> merge_into(const std::string& repo, const std::string& source, const std::string& target) {
  if (auto refused = option_like({&source, &target})) return Result<StopOutcome>::failure(*refused);
  auto branch = current_branch(repo);
  if (!branch) return Result<StopOutcome>::failure(branch.error());
  // Merge always writes into HEAD, so target has to be the current branch first; a failed switch
  // returns before any merge runs.
  if (*branch != target) {
    auto switched = run_git(plain_git(repo), {"switch", target});
    if (!switched) return Result<StopOutcome>::failure(switched.error());
  }
  auto merged = run_git(plain_git(repo), {"merge", "--no-edit", source});
  if (merged) return Result<StopOutcome>::success(StopOutcome::finished);
  return stopped_or_failed(repo, merged.error(), RepoOperation::merge);
}

Result<StopOutcome> rebase_onto(const std::string& repo, const std::string& branch, const std::string& onto) {
  if (auto refused = option_like({&branch, &onto})) return Result<StopOutcome>::failure(*refused);
  // With both names given, Git checks out branch before replaying it, which is why HEAD ends
  // there.
  auto rebased = run_git_without_editor(repo, {"rebase", onto, branch});
  if (rebased) return Result<StopOutcome>::success(StopOutcome::finished);
  return stopped_or_failed(repo, rebased.error(), RepoOperation::rebase);
}

std::vector<std::string> continue_args(RepoOperation operation) {
  // Committing concludes a merge with the message Git prepared in MERGE_MSG.
  if (operation == RepoOperation::merge) return {"commit", "--no-edit"};
  // Example: for a rebase this is the operation's name followed by "--continue".
  return {operation_name(operation), "--continue"};
}

std::vector<std::string> abort_args(RepoOperation operation) { return {operation_name(operation), "--abort"}; }

// detect_operation gives an optional operation inside a Result: a read error fails, and an empty
// optional means nothing is in progress.
Done continue_operation(const std::string& repo) {
  auto operation = detect_operation(repo);
  if (!operation) return Done::failure(operation.error());
  if (!*operation) return Done::failure("There is nothing to continue.");
  // Continuing may need a commit message, hence the editor-less runner; abort below asks for none
  // and uses the plain one.
  return changed_by(run_git_without_editor(repo, continue_args(**operation)));
}

Done abort_operation(const std::string& repo) {
  auto operation = detect_operation(repo);
  if (!operation) return Done::failure(operation.error());
  if (!*operation) return Done::failure("There is nothing to abort.");
  return changed_by(run_git(plain_git(repo), abort_args(**operation)));
}

}  // namespace tarn::git
