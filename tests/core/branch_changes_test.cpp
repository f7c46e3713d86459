/*
 * Tests the branch commands at two levels: the argument builders against the exact Git argument
 * lists, and the registered commands, run through test::call, against real repositories that
 * TestRepo makes. A command answers null on success, its own sentence when it refuses a name
 * before Git runs, and Git's error text otherwise. The last test uses a bare TestRepo as the
 * remote.
 */
#include <gtest/gtest.h>

#include "git/branch_changes.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

// In the expected lists, remote checkout adds --track, and creating with checkout uses `switch -c`
// while creating without it uses `branch`. An empty start counts as none, force turns -d into -D,
// and deleting a remote branch pushes --delete on the already split pair.
TEST(BranchChanges, ArgumentLists) {
  struct Case {
    const char* name;
    Args actual;
    Args expected;
  };
  const Case cases[] = {
      {"switch", checkout_branch_args("feature", false), {"switch", "feature"}},
      {"switch remote", checkout_branch_args("origin/feature", true), {"switch", "--track", "origin/feature"}},
      {"detach", checkout_commit_args("abc123"), {"switch", "--detach", "abc123"}},
      {"create and switch", create_branch_args("f", std::nullopt, true), {"switch", "-c", "f"}},
      {"create with empty start", create_branch_args("f", "", false), {"branch", "f"}},
      {"create at start", create_branch_args("f", "v1.0", false), {"branch", "f", "v1.0"}},
      {"create at start and switch", create_branch_args("f", "v1.0", true), {"switch", "-c", "f", "v1.0"}},
      {"rename", rename_branch_args("old", "new"), {"branch", "-m", "old", "new"}},
      {"delete", delete_branch_args("f", false), {"branch", "-d", "f"}},
      {"force delete", delete_branch_args("f", true), {"branch", "-D", "f"}},
      {"delete remote", delete_remote_branch_args({"origin", "feature/x"}), {"push", "origin", "--delete", "feature/x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(BranchChanges, RemoteBranchSplitsAtTheFirstSlash) {
  // The split happens at the first slash only, so the branch keeps its own slashes.
  auto split = split_remote_branch("origin/feature/x");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->remote, "origin");
  EXPECT_EQ(split->branch, "feature/x");
  // No slash, or a part Git would read as an option.
  for (const char* name : {"feature", "--receive-pack=evil/x", "origin/--exec=evil"})
    EXPECT_FALSE(split_remote_branch(name)) << name;
}

TEST(BranchChanges, InvalidNewNamesAreRefusedWithTheNameAsSent) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  // Names with an inner space, outer spaces, a leading dash, two dots, a .lock ending, or nothing
  // at all.
  for (const std::string name : {"bad name", " feature ", "-x", "a..b", "topic.lock", ""}) {
    auto created = call("create_branch", {{"path", repo.path()}, {"name", name}, {"start", nullptr}, {"checkout", true}});
    ASSERT_FALSE(created.ok) << name;
    EXPECT_EQ(created.value, "\"" + name + "\" is not a valid branch name.");
    auto renamed = call("rename_branch", {{"path", repo.path()}, {"old", "main"}, {"new", name}});
    EXPECT_EQ(renamed.value, "\"" + name + "\" is not a valid branch name.");
  }
  // Only main still exists, so no refused name reached Git.
  EXPECT_EQ(repo.git({"branch", "--format=%(refname:short)"}), "main\n");
  // Only the new name is checked: a missing old name reaches Git.
  auto missing = call("rename_branch", {{"path", repo.path()}, {"old", "no such"}, {"new", "fine"}});
  EXPECT_EQ(missing.value, "fatal: Invalid branch name: 'no such'");
}

TEST(BranchChanges, CreateSwitchRenameAndDelete) {
  TestRepo repo;
  const auto first = repo.commit_files({{"a.txt", "one\n"}}, "first");
  const auto second = repo.commit_files({{"a.txt", "two\n"}}, "second");

  // old-work starts at the first commit while HEAD stays on main.
  auto created = call("create_branch", {{"path", repo.path()}, {"name", "old-work"}, {"start", first}, {"checkout", false}});
  ASSERT_TRUE(created.ok) << describe(created);
  EXPECT_EQ(created.value, nullptr);
  EXPECT_EQ(repo.rev("old-work"), first);
  EXPECT_EQ(repo.branch(), "main");

  // An empty start branches from HEAD, here the second commit.
  ASSERT_TRUE(call("create_branch", {{"path", repo.path()}, {"name", "topic"}, {"start", ""}, {"checkout", true}}).ok);
  EXPECT_EQ(repo.branch(), "topic");
  EXPECT_EQ(repo.rev("topic"), second);

  ASSERT_TRUE(call("rename_branch", {{"path", repo.path()}, {"old", "topic"}, {"new", "feature/topic"}}).ok);
  EXPECT_EQ(repo.branch(), "feature/topic");
  ASSERT_TRUE(call("checkout_branch", {{"path", repo.path()}, {"name", "old-work"}, {"remote", false}}).ok);
  EXPECT_EQ(repo.branch(), "old-work");
  // Switching to a commit detaches HEAD, for which repo.branch() gives the empty string.
  ASSERT_TRUE(call("checkout_commit", {{"path", repo.path()}, {"hash", second}}).ok);
  EXPECT_EQ(repo.branch(), "");
  EXPECT_EQ(repo.rev("HEAD"), second);

  // A branch merged into HEAD goes without force; one that is not needs it.
  auto merged = call("delete_branch", {{"path", repo.path()}, {"name", "feature/topic"}, {"force", false}});
  ASSERT_TRUE(merged.ok) << describe(merged);
  ASSERT_TRUE(call("checkout_branch", {{"path", repo.path()}, {"name", "old-work"}, {"remote", false}}).ok);
  // With HEAD back on old-work at the first commit, main's second commit is not in HEAD, so
  // deleting main without force fails.
  auto unmerged = call("delete_branch", {{"path", repo.path()}, {"name", "main"}, {"force", false}});
  ASSERT_FALSE(unmerged.ok);
  // rfind from position 0 checks that Git's text starts with this line.
  EXPECT_EQ(unmerged.value.get<std::string>().rfind("error: The branch 'main' is not fully merged.", 0), 0u)
      << describe(unmerged);
  ASSERT_TRUE(call("delete_branch", {{"path", repo.path()}, {"name", "main"}, {"force", true}}).ok);
  EXPECT_EQ(repo.git({"branch", "--format=%(refname:short)"}), "old-work\n");
}

TEST(BranchChanges, RemoteBranchesAgainstALocalBareRemote) {
  TestRepo remote(true);
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  repo.git({"remote", "add", "origin", remote.path()});
  // One push makes main and feature/x on the remote, and the fetch gives the clone
  // origin/feature/x.
  repo.git({"push", "-q", "origin", "main", "main:feature/x"});
  repo.git({"fetch", "-q", "origin"});

  // A remote checkout creates feature/x with origin/feature/x as its upstream.
  auto tracked = call("checkout_branch", {{"path", repo.path()}, {"name", "origin/feature/x"}, {"remote", true}});
  ASSERT_TRUE(tracked.ok) << describe(tracked);
  EXPECT_EQ(repo.branch(), "feature/x");
  EXPECT_EQ(repo.git({"rev-parse", "--abbrev-ref", "feature/x@{u}"}), "origin/feature/x\n");
  // The local namesake exists now: Git refuses to create it again.
  auto again = call("checkout_branch", {{"path", repo.path()}, {"name", "origin/feature/x"}, {"remote", true}});
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value, "fatal: a branch named 'feature/x' already exists");

  auto deleted = call("delete_remote_branch", {{"path", repo.path()}, {"name", "origin/feature/x"}});
  ASSERT_TRUE(deleted.ok) << describe(deleted);
  // The command split origin/feature/x and removed feature/x from the remote, leaving only main.
  EXPECT_EQ(remote.git({"for-each-ref", "--format=%(refname)"}), "refs/heads/main\n");

  auto no_slash = call("delete_remote_branch", {{"path", repo.path()}, {"name", "feature"}});
  ASSERT_FALSE(no_slash.ok);
  // A name without a slash is refused before Git runs.
  EXPECT_EQ(no_slash.value, "\"feature\" is not a remote branch.");
  auto missing = call("delete_remote_branch", {{"path", repo.path()}, {"name", "origin/gone"}});
  ASSERT_FALSE(missing.ok);
  // Git's refusal is searched for rather than matched whole, as it is part of a longer text.
  EXPECT_NE(missing.value.get<std::string>().find("unable to delete 'gone': remote ref does not exist"),
            std::string::npos)
      << describe(missing);
}

}  // namespace
}  // namespace tarn::git
