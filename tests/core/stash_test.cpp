/*
 * Tests the stash commands. stash_save_args is checked for how the message and the untracked flag
 * shape the git stash push arguments. stash_save and stash_pop are run through the command table
 * on temporary repositories, covering saves with and without untracked files, a pop with no stash
 * entries, and a pop that conflicts.
 */
#include <gtest/gtest.h>

#include "git/stash.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

TEST(Stash, ArgumentLists) {
  // An empty message adds no -m.
  EXPECT_EQ(stash_save_args("", false), (Args{"stash", "push"}));
  // A message of only whitespace also adds no -m, while the untracked flag still adds its option.
  EXPECT_EQ(stash_save_args(" \n", true), (Args{"stash", "push", "--include-untracked"}));
  // A message with content is passed unchanged, surrounding spaces included.
  EXPECT_EQ(stash_save_args(" wip ", true), (Args{"stash", "push", "--include-untracked", "-m", " wip "}));
}

TEST(Stash, SaveWithAndWithoutUntrackedFilesThenPop) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  repo.write("a.txt", "changed\n");
  repo.write("new.txt", "new\n");

  // Without untracked files, only the change to a.txt is stashed and new.txt stays on disk.
  auto tracked_only = call("stash_save", {{"path", repo.path()}, {"message", ""}, {"includeUntracked", false}});
  ASSERT_TRUE(tracked_only.ok) << describe(tracked_only);
  EXPECT_EQ(tracked_only.value, nullptr);
  EXPECT_EQ(repo.read("a.txt"), "one\n");
  EXPECT_TRUE(repo.exists("new.txt"));
  ASSERT_TRUE(call("stash_pop", {{"path", repo.path()}}).ok);
  EXPECT_EQ(repo.read("a.txt"), "changed\n");

  auto everything = call("stash_save", {{"path", repo.path()}, {"message", "with new"}, {"includeUntracked", true}});
  ASSERT_TRUE(everything.ok) << describe(everything);
  EXPECT_FALSE(repo.exists("new.txt"));
  // The subject is "On <branch>: <message>", and this repository's branch is main.
  EXPECT_EQ(repo.git({"stash", "list", "--format=%s"}), "On main: with new\n");
  ASSERT_TRUE(call("stash_pop", {{"path", repo.path()}}).ok);
  EXPECT_EQ(repo.read("new.txt"), "new\n");
  EXPECT_EQ(repo.git({"stash", "list"}), "");

  // With no stash entries, the failure carries Git's own text.
  auto pop_nothing = call("stash_pop", {{"path", repo.path()}});
  ASSERT_FALSE(pop_nothing.ok);
  EXPECT_EQ(pop_nothing.value, "No stash entries found.");
}

TEST(Stash, PopThatConflictsKeepsTheStashAndLeavesTheFileConflicted) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  repo.write("a.txt", "stashed\n");
  ASSERT_TRUE(call("stash_save", {{"path", repo.path()}, {"message", ""}, {"includeUntracked", false}}).ok);
  // The new commit changes the same line the stash changed, so the pop must conflict.
  repo.commit_files({{"a.txt", "committed\n"}}, "second");

  auto popped = call("stash_pop", {{"path", repo.path()}});
  ASSERT_FALSE(popped.ok);
  EXPECT_NE(popped.value.get<std::string>().find("CONFLICT (content): Merge conflict in a.txt"), std::string::npos)
      << describe(popped);
  EXPECT_EQ(repo.git({"status", "--porcelain"}), "UU a.txt\n");
  // On a conflict the entry stays at stash@{0} rather than being dropped.
  EXPECT_EQ(repo.git({"stash", "list", "--format=%gd"}), "stash@{0}\n");
}

}  // namespace
}  // namespace tarn::git
