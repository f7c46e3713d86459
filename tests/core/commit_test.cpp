/*
 * Tests the commit command. commit_args builds Git's argument list, and the "commit" call takes
 * path, message and amend, runs Git, and answers with the bare short hash of the commit that run
 * made. The cases check that the hash is the one the commit's own Git run printed, not wherever
 * HEAD stands afterwards. They include branch names and subjects holding brackets and hex-like
 * words, and a post-commit hook that commits again. Git's refusals come back unchanged as the
 * failure text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "git/commit.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

TEST(Commit, ArgumentList) {
  // The message goes in as a single -m argument exactly as given, spaces and line breaks kept.
  // --amend is appended last.
  EXPECT_EQ(commit_args(" two\nlines ", false), (Args{"commit", "-m", " two\nlines "}));
  EXPECT_EQ(commit_args("fix", true), (Args{"commit", "-m", "fix", "--amend"}));
}

TEST(Commit, RecordsAMultiLineMessageWholeAndReturnsTheBareShortHash) {
  TestRepo repo;
  repo.write("a.txt", "one\n");
  repo.git({"add", "a.txt"});
  const std::string message = "Add a\n\nFirst paragraph.\nSecond line.";
  auto out = call("commit", {{"path", repo.path()}, {"message", message}, {"amend", false}});
  ASSERT_TRUE(out.ok) << describe(out);
  // The answer carries no line end, while git's output does, hence the added "\n".
  EXPECT_EQ(out.value.get<std::string>() + "\n", repo.git({"rev-parse", "--short", "HEAD"}));
  // The whole message, paragraphs included, is read back with %B, followed by the two line breaks
  // this git log output adds.
  EXPECT_EQ(repo.git({"log", "-1", "--format=%B"}), message + "\n\n");

  auto amended = call("commit", {{"path", repo.path()}, {"message", "Add a, amended"}, {"amend", true}});
  ASSERT_TRUE(amended.ok) << describe(amended);
  // Amending replaces the only commit rather than adding one, so the count stays at 1.
  EXPECT_EQ(repo.git({"rev-list", "--count", "HEAD"}), "1\n");
  EXPECT_EQ(amended.value.get<std::string>() + "\n", repo.git({"rev-parse", "--short", "HEAD"}));
}

// The answer is the hash the commit's own Git run printed, wherever HEAD stood.
TEST(Commit, AnswersTheHashOfTheCommitItMade) {
  struct Case {
    const char* name;
    std::vector<Args> before;  // run in a repository holding a.txt, nothing committed
    std::string message;
    bool amend;
  };
  // Git's summary line after a commit looks like "[branch hash] subject". The bracketed branch
  // names and subjects holding "]" and hex-like words check that the hash is not read from the
  // wrong part of that line.
  const Case cases[] = {
      {"root commit", {}, "first", false},
      {"on a branch", {{"commit", "-q", "-m", "base"}}, "second", false},
      {"amended", {{"commit", "-q", "-m", "base"}}, "base, amended", true},
      {"detached HEAD", {{"commit", "-q", "-m", "base"}, {"checkout", "-q", "--detach"}}, "second", false},
      {"root commit of a bracketed branch", {{"commit", "-q", "-m", "base"}, {"checkout", "-q", "--orphan", "beef]"}}, "first",
       false},
      {"hash-like branch name", {{"commit", "-q", "-m", "base"}, {"checkout", "-q", "-b", "fix]1234]"}}, "second", false},
      {"hash-like subject", {{"commit", "-q", "-m", "base"}}, "abcd] [main 1234] x", false},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    repo.write("a.txt", "one\n");
    repo.git({"add", "a.txt"});
    // The before steps run in order. a.txt is then changed and staged again, so every case has
    // something to commit, even after "base".
    for (const auto& args : c.before) repo.git(args);
    repo.write("a.txt", "two\n");
    repo.git({"add", "a.txt"});
    auto out = call("commit", {{"path", repo.path()}, {"message", c.message}, {"amend", c.amend}});
    ASSERT_TRUE(out.ok) << c.name << ": " << describe(out);
    EXPECT_EQ(out.value.get<std::string>() + "\n", repo.git({"rev-parse", "--short", "HEAD"})) << c.name;
    EXPECT_EQ(repo.git({"log", "-1", "--format=%s"}), c.message + "\n") << c.name;
  }
}

// A post-commit hook makes a second commit before the commit's Git run returns. HEAD then moves
// past this commit, so the answer must match HEAD~1.
TEST(Commit, AnswersItsOwnCommitWhenAnotherLandsBeforeItIsDone) {
  TestRepo repo;
  repo.write("a.txt", "one\n");
  repo.git({"add", "a.txt"});
  // Another commit, made after this one and before its Git run ends.
  repo.write(".git/hooks/post-commit", "#!/bin/sh\nexec git -c core.hooksPath=/dev/null commit -q --allow-empty -m other\n");
  // Git runs only hooks it can execute, so the owner gets all permissions.
  std::filesystem::permissions(repo.path() + "/.git/hooks/post-commit", std::filesystem::perms::owner_all);
  auto out = call("commit", {{"path", repo.path()}, {"message", "mine"}, {"amend", false}});
  ASSERT_TRUE(out.ok) << describe(out);
  ASSERT_EQ(repo.git({"log", "-1", "--format=%s"}), "other\n");
  EXPECT_EQ(out.value.get<std::string>() + "\n", repo.git({"rev-parse", "--short", "HEAD~1"}));
}

TEST(Commit, GitRefusalsArePassedOn) {
  TestRepo repo;
  repo.write("a.txt", "one\n");
  repo.git({"add", "a.txt"});
  // Amending with no commit to amend.
  auto amend = call("commit", {{"path", repo.path()}, {"message", "x"}, {"amend", true}});
  ASSERT_FALSE(amend.ok);
  EXPECT_EQ(amend.value, "fatal: You have nothing to amend.");
  // Exit code 1 from rev-parse --verify -q means HEAD still names no commit, so the failed amend
  // made nothing.
  EXPECT_EQ(repo.try_git({"rev-parse", "--verify", "-q", "HEAD"}).code, 1);

  // An empty message and an empty index are Git's to refuse.
  auto empty = call("commit", {{"path", repo.path()}, {"message", ""}, {"amend", false}});
  ASSERT_FALSE(empty.ok);
  EXPECT_EQ(empty.value, "Aborting commit due to empty commit message.");
  // This commit records the staged a.txt, so the next commit finds nothing new in the index.
  ASSERT_TRUE(call("commit", {{"path", repo.path()}, {"message", "first"}, {"amend", false}}).ok);
  auto nothing = call("commit", {{"path", repo.path()}, {"message", "again"}, {"amend", false}});
  ASSERT_FALSE(nothing.ok);
  // Only the start of Git's status-like text is checked.
  EXPECT_EQ(nothing.value.get<std::string>().rfind("On branch main", 0), 0u) << describe(nothing);
}

}  // namespace
}  // namespace tarn::git
