/*
 * Tests the Git staging commands in two ways. The argument builders are checked for putting a --
 * separator before every path. stage_files, unstage_files and discard_files are run through the
 * shared command table against throwaway repositories, and their effect is read back from git
 * status. Cases cover paths that begin with a dash or look like pathspec patterns, empty lists,
 * and a discard whose restore fails.
 */
#include <gtest/gtest.h>

#include "git/staging.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

// Short status with every untracked file listed.
std::string status(const TestRepo& repo) { return repo.git({"status", "--porcelain", "--untracked-files=all"}); }

TEST(Staging, ArgumentListsPutEveryPathAfterTheSeparator) {
  // One name begins with a dash and one has a space and a directory, so option parsing and word
  // splitting would both show.
  const Args files = {"-n.txt", "dir/b c.txt"};
  struct Case {
    const char* name;
    Args actual;
    Args expected;
  };
  // Every builder ends its options with --, so -n.txt can only be a path. With no files the
  // separator is still there and nothing follows it.
  const Case cases[] = {
      {"stage", stage_args(files), {"add", "-A", "--", "-n.txt", "dir/b c.txt"}},
      {"unstage", unstage_args(files), {"restore", "--staged", "--", "-n.txt", "dir/b c.txt"}},
      {"restore", restore_worktree_args(files), {"restore", "--worktree", "--", "-n.txt", "dir/b c.txt"}},
      {"clean", clean_args(files), {"clean", "-f", "-q", "--", "-n.txt", "dir/b c.txt"}},
      {"stage nothing", stage_args({}), {"add", "-A", "--"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Staging, PathBeginningWithDashIsAPath) {
  TestRepo repo;
  repo.write("a.txt", "one\n");
  repo.commit_all("first");
  repo.write("-n.txt", "new\n");
  repo.write("a.txt", "two\n");
  // Only -n.txt is named, so the change to a.txt must stay unstaged.
  auto staged = call("stage_files", {{"path", repo.path()}, {"files", {"-n.txt"}}});
  ASSERT_TRUE(staged.ok) << describe(staged);
  // A successful staging answers with a null value.
  EXPECT_EQ(staged.value, nullptr);
  // "A " marks a staged new file, and " M" a working-tree change that is not staged.
  EXPECT_EQ(status(repo), "A  -n.txt\n M a.txt\n");

  ASSERT_TRUE(call("unstage_files", {{"path", repo.path()}, {"files", {"-n.txt"}}}).ok);
  EXPECT_EQ(status(repo), " M a.txt\n?? -n.txt\n");
  // Naming the file as untracked deletes it from disk.
  ASSERT_TRUE(call("discard_files", {{"path", repo.path()}, {"tracked", Args{}}, {"untracked", {"-n.txt"}}}).ok);
  EXPECT_FALSE(repo.exists("-n.txt"));
}

TEST(Staging, EmptyLists) {
  TestRepo repo;
  repo.write("a.txt", "one\n");
  repo.commit_all("first");
  repo.write("a.txt", "two\n");
  repo.write("new.txt", "new\n");

  // Discarding nothing runs nothing and changes nothing.
  auto discarded = call("discard_files", {{"path", repo.path()}, {"tracked", Args{}}, {"untracked", Args{}}});
  EXPECT_TRUE(discarded.ok) << describe(discarded);
  EXPECT_EQ(status(repo), " M a.txt\n?? new.txt\n");

  // Unstaging nothing is Git's refusal, passed on.
  auto unstaged = call("unstage_files", {{"path", repo.path()}, {"files", Args{}}});
  ASSERT_FALSE(unstaged.ok);
  EXPECT_EQ(unstaged.value, "fatal: you must specify path(s) to restore");

  // Staging nothing stages the whole working tree.
  auto staged = call("stage_files", {{"path", repo.path()}, {"files", Args{}}});
  EXPECT_TRUE(staged.ok) << describe(staged);
  EXPECT_EQ(status(repo), "M  a.txt\nA  new.txt\n");
}

TEST(Staging, DiscardRestoresTrackedFromTheIndexAndDeletesOnlyTheNamedUntracked) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}, {"b.txt", "one\n"}}, "first");
  // a.txt ends up with both a staged and an unstaged change, b.txt with only an unstaged one, and
  // two files are untracked.
  repo.write("a.txt", "staged\n");
  repo.git({"add", "a.txt"});
  repo.write("a.txt", "unstaged\n");
  repo.write("b.txt", "unstaged\n");
  repo.write("gone.txt", "x\n");
  repo.write("kept.txt", "x\n");

  // Only the named untracked file is deleted; kept.txt must survive.
  auto only_untracked = call("discard_files", {{"path", repo.path()}, {"tracked", Args{}}, {"untracked", {"gone.txt"}}});
  ASSERT_TRUE(only_untracked.ok) << describe(only_untracked);
  EXPECT_EQ(status(repo), "MM a.txt\n M b.txt\n?? kept.txt\n");

  auto tracked = call("discard_files", {{"path", repo.path()}, {"tracked", {"a.txt", "b.txt"}}, {"untracked", Args{}}});
  ASSERT_TRUE(tracked.ok) << describe(tracked);
  // The tracked restore uses --worktree, so files go back to the index copy, not the committed
  // one.
  EXPECT_EQ(repo.read("a.txt"), "staged\n");  // the staged change survives
  EXPECT_EQ(status(repo), "M  a.txt\n?? kept.txt\n");
}

TEST(Staging, FailedRestoreLeavesUntrackedFilesAlone) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  repo.write("new.txt", "x\n");
  // The restore of tracked files fails on an unknown path.
  auto out = call("discard_files", {{"path", repo.path()}, {"tracked", {"missing.txt"}}, {"untracked", {"new.txt"}}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.value, "error: pathspec 'missing.txt' did not match any file(s) known to git");
  // new.txt still existing shows that the untracked files are not deleted once the restore has
  // failed.
  EXPECT_TRUE(repo.exists("new.txt"));
}

// A file whose name looks like a pattern names that one file, never every file it would match.
TEST(Staging, NamesThatLookLikePatternsAreTakenLiterally) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  // Each name would match more than itself as a glob or as a pathspec with magic.
  for (const char* name : {"*.log", "x.log", ":(top)y.log"}) repo.write(name, "x\n");
  ASSERT_TRUE(call("stage_files", {{"path", repo.path()}, {"files", {"*.log"}}}).ok);
  // Only the literal *.log is staged; x.log and :(top)y.log stay untracked.
  EXPECT_EQ(status(repo), "A  *.log\n?? :(top)y.log\n?? x.log\n");
  ASSERT_TRUE(call("unstage_files", {{"path", repo.path()}, {"files", {"*.log"}}}).ok);
  // Both names are deleted as written, leaving x.log, which neither of them names literally.
  auto out = call("discard_files", {{"path", repo.path()}, {"tracked", Args{}}, {"untracked", {"*.log", ":(top)y.log"}}});
  ASSERT_TRUE(out.ok) << describe(out);
  EXPECT_EQ(status(repo), "?? x.log\n");
}

}  // namespace
}  // namespace tarn::git
