/*
 * Checks the commands that merge, rebase, and resume or abandon a Git operation in progress,
 * against throwaway repositories. judge_run_without_editor turns a child run into success with its
 * standard output or a failure with trimmed text, and run_git_without_editor runs Git with an
 * editor that exits at once. continue_args and abort_args map each RepoOperation to Git's
 * arguments. After a command, repo_operation is read to see whether a merge, rebase or cherry-pick
 * was left in progress.
 */
#include <gtest/gtest.h>

#include "git/merge_rebase.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

// The operation's name as text, or null when none is in progress.
nlohmann::json operation_of(const TestRepo& repo) { return call("repo_operation", {{"path", repo.path()}}).value; }

TEST(MergeRebase, EditorlessRunnerJudgesARunWithItsOwnTexts) {
  struct Case {
    const char* name;
    RawRun run;
    bool ok;
    std::string text;
  };
  // A start error becomes a sentence with the system's reason; exit 0 keeps standard output whole;
  // otherwise trimmed standard error wins when not blank, then trimmed standard output, else empty
  // text.
  const Case cases[] = {
      {"not started", platform::ChildStartError{"No such file or directory"}, false,
       "Could not run git (No such file or directory)."},
      {"success keeps output", platform::ChildExit{0, "done\n", "hint"}, true, "done\n"},
      {"standard error first", platform::ChildExit{1, "out", "  error: stopped \n"}, false, "error: stopped"},
      {"then standard output", platform::ChildExit{1, " CONFLICT\n", " \n"}, false, "CONFLICT"},
      {"else nothing", platform::ChildExit{128, "", ""}, false, ""},
  };
  for (const auto& c : cases) {
    auto result = judge_run_without_editor(c.run);
    ASSERT_EQ(result.ok(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *result : result.error(), c.text) << c.name;
  }
  TestRepo repo;
  // GIT_EDITOR reads "true", so a step that would open an editor accepts its message and goes on.
  EXPECT_EQ(*run_git_without_editor(repo.path(), {"var", "GIT_EDITOR"}), "true\n");
}

TEST(MergeRebase, ContinueAndAbortArguments) {
  struct Case {
    RepoOperation operation;
    Args resume;
    Args abandon;
  };
  // A merge resumes by committing with Git's prepared message; the others resume with their own
  // --continue, and each aborts with --abort.
  const Case cases[] = {
      {RepoOperation::merge, {"commit", "--no-edit"}, {"merge", "--abort"}},
      {RepoOperation::rebase, {"rebase", "--continue"}, {"rebase", "--abort"}},
      {RepoOperation::cherry_pick, {"cherry-pick", "--continue"}, {"cherry-pick", "--abort"}},
      {RepoOperation::revert, {"revert", "--continue"}, {"revert", "--abort"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(continue_args(c.operation), c.resume) << operation_name(c.operation);
    EXPECT_EQ(abort_args(c.operation), c.abandon) << operation_name(c.operation);
  }
}

TEST(MergeRebase, MergeIntoSwitchesOnlyWhenNotOnTheTarget) {
  TestRepo repo;
  repo.diverge("b.txt", std::nullopt, std::nullopt, "from side\n");  // side adds b.txt; no conflict
  // Taken before the merge, to show that exactly one HEAD movement is added.
  const auto reflog_before = repo.git({"reflog", "--format=%gs"});
  auto merged = call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "main"}});
  ASSERT_TRUE(merged.ok) << describe(merged);
  EXPECT_EQ(merged.value, "merged");
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_EQ(repo.read("b.txt"), "from side\n");
  // The merge is the only new HEAD movement: no switch to the branch HEAD was already on.
  EXPECT_EQ(repo.git({"reflog", "--format=%gs"}), "merge side: Merge made by the 'ort' strategy.\n" + reflog_before);

  // From a detached HEAD it always switches, and stays on the target afterwards.
  repo.git({"switch", "-q", "side"});
  repo.commit_files({{"c.txt", "more\n"}}, "side again");
  // Detached one commit behind main, so merge_into must switch to main first.
  repo.git({"switch", "-q", "--detach", "main~1"});
  merged = call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "main"}});
  ASSERT_TRUE(merged.ok) << describe(merged);
  EXPECT_EQ(merged.value, "merged");
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_TRUE(repo.exists("c.txt"));
}

TEST(MergeRebase, MergeIntoReportsConflictsAsAResult) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  // Starting on side makes merge_into switch to main before merging.
  repo.git({"switch", "-q", "side"});
  auto out = call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "main"}});
  ASSERT_TRUE(out.ok) << describe(out);
  // Conflicts are an ok outcome whose value says so, with the merge left in progress on main.
  EXPECT_EQ(out.value, "conflicts");
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_EQ(operation_of(repo), "merge");
}

TEST(MergeRebase, MergeIntoFailingWithoutConflictsGivesGitsText) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "base\n", "theirs\n");
  // Local changes the merge would overwrite: Git refuses before it starts a merge.
  repo.write("a.txt", "local\n");
  auto refused = call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "main"}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value.get<std::string>().rfind(
                "error: Your local changes to the following files would be overwritten by merge:", 0),
            0u)
      << describe(refused);
  // Git refused before starting, so no operation is in progress and the local edit is untouched.
  EXPECT_EQ(operation_of(repo), nullptr);
  EXPECT_EQ(repo.read("a.txt"), "local\n");

  // A switch that fails stops everything; HEAD stays where it was.
  auto no_target = call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "nosuch"}});
  ASSERT_FALSE(no_target.ok);
  EXPECT_EQ(no_target.value, "fatal: invalid reference: nosuch");
  EXPECT_EQ(repo.branch(), "main");
}

TEST(MergeRebase, MergeBranchStoppingOnConflictsIsAFailure) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  // Unlike merge_into, merge_branch treats stopping on conflicts as a failure, with Git's output
  // as its text and the merge still in progress.
  auto out = call("merge_branch", {{"path", repo.path()}, {"name", "side"}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.value,
            "Auto-merging a.txt\nCONFLICT (content): Merge conflict in a.txt\n"
            "Automatic merge failed; fix conflicts and then commit the result.");
  EXPECT_EQ(operation_of(repo), "merge");
}

TEST(MergeRebase, ContinueAMergeOnlyOnceEveryConflictIsStaged) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  ASSERT_EQ(call("merge_into", {{"path", repo.path()}, {"source", "side"}, {"target", "main"}}).value, "conflicts");
  const auto head = repo.rev("HEAD");

  // Before the conflict is staged, continuing fails with Git's refusal and leaves HEAD and the
  // merge as they were.
  auto early = call("continue_operation", {{"path", repo.path()}});
  ASSERT_FALSE(early.ok);
  EXPECT_EQ(early.value.get<std::string>().rfind("error: Committing is not possible because you have unmerged files.", 0),
            0u)
      << describe(early);
  EXPECT_EQ(repo.rev("HEAD"), head);
  EXPECT_EQ(operation_of(repo), "merge");

  repo.write("a.txt", "settled\n");
  ASSERT_TRUE(call("stage_files", {{"path", repo.path()}, {"files", {"a.txt"}}}).ok);
  auto done = call("continue_operation", {{"path", repo.path()}});
  ASSERT_TRUE(done.ok) << describe(done);
  EXPECT_EQ(done.value, nullptr);
  EXPECT_EQ(operation_of(repo), nullptr);
  // The merge commit has the old HEAD and side as parents and Git's default message, committed
  // without an editor.
  EXPECT_EQ(repo.git({"log", "-1", "--format=%P%n%s"}), head + " " + repo.rev("side") + "\nMerge branch 'side'\n");
}

TEST(MergeRebase, RebaseStopsOnConflictsAndContinuesWithoutAnEditor) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  repo.commit_files({{"b.txt", "b\n"}}, "main: add b");
  // Like merge_into, rebase_onto reports stopping on conflicts as an ok result.
  auto stopped = call("rebase_onto", {{"path", repo.path()}, {"branch", "side"}, {"onto", "main"}});
  ASSERT_TRUE(stopped.ok) << describe(stopped);
  EXPECT_EQ(stopped.value, "conflicts");
  EXPECT_EQ(operation_of(repo), "rebase");

  // Continuing with the conflict unstaged fails, and the rebase stays in progress.
  auto early = call("continue_operation", {{"path", repo.path()}});
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(operation_of(repo), "rebase");

  repo.write("a.txt", "settled\n");
  ASSERT_TRUE(call("stage_files", {{"path", repo.path()}, {"files", {"a.txt"}}}).ok);
  auto done = call("continue_operation", {{"path", repo.path()}});
  ASSERT_TRUE(done.ok) << describe(done);
  EXPECT_EQ(operation_of(repo), nullptr);
  // The rebase ends back on side, with side's one commit replayed directly on main.
  EXPECT_EQ(repo.branch(), "side");
  EXPECT_EQ(repo.git({"log", "--format=%s", "main..side"}), "theirs: change a.txt\n");
  EXPECT_EQ(repo.rev("side~1"), repo.rev("main"));

  // Nothing left to replay.
  auto clean = call("rebase_onto", {{"path", repo.path()}, {"branch", "side"}, {"onto", "main"}});
  ASSERT_TRUE(clean.ok) << describe(clean);
  EXPECT_EQ(clean.value, "rebased");
  // A rebase Git refuses to start is a failure, not conflicts.
  auto refused = call("rebase_onto", {{"path", repo.path()}, {"branch", "side"}, {"onto", "nosuch"}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "fatal: invalid upstream 'nosuch'");
}

TEST(MergeRebase, NothingToContinueOrAbort) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  // With nothing in progress, each command answers with a sentence of its own.
  EXPECT_EQ(call("continue_operation", {{"path", repo.path()}}).value, "There is nothing to continue.");
  EXPECT_EQ(call("abort_operation", {{"path", repo.path()}}).value, "There is nothing to abort.");
}

TEST(MergeRebase, CherryPickStartedElsewhereIsDetectedAndAborted) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  const auto head = repo.rev("HEAD");
  // Started with plain git, so repo_operation must find the cherry-pick from the repository's own
  // state.
  EXPECT_NE(repo.try_git({"cherry-pick", "side"}).code, 0);  // as if typed in a terminal
  EXPECT_EQ(operation_of(repo), "cherry-pick");

  auto info = call("get_conflict_info", {{"path", repo.path()}, {"file", "a.txt"}});
  ASSERT_TRUE(info.ok) << describe(info);
  // The theirs label is the picked commit's one-line description.
  EXPECT_EQ(info.value["theirsLabel"], repo.one_line("side"));

  auto aborted = call("abort_operation", {{"path", repo.path()}});
  ASSERT_TRUE(aborted.ok) << describe(aborted);
  EXPECT_EQ(operation_of(repo), nullptr);
  // Aborting restores HEAD and leaves no changes in the working tree.
  EXPECT_EQ(repo.rev("HEAD"), head);
  EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
}

}  // namespace
}  // namespace tarn::git
