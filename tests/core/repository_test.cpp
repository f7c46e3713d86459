/*
 * Tests how a repository is inspected: classifying HEAD text, splitting `rev-parse`-style output
 * into top folder and Git directory, open_repo on real and non-repository folders, current_branch,
 * and detect_operation over marker entries in the Git directory. Most tests build a fresh TestRepo
 * per case so HEAD edits and markers stay within one case. The repo_operation command is checked
 * through test::call, including after a real merge and cherry-pick conflict. The last test shows
 * that after open_repo has run, deleting .git still makes detect_operation fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "git/repository.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TempFolder;
using test::TestRepo;
namespace fs = std::filesystem;

// Classification is by text alone: "ref: refs/heads/" plus a name is a branch, with an empty name
// giving no branch; any other ref is unknown; exactly 40 hex digits in either case are detached;
// anything else is unknown.
TEST(HeadFile, ReadingsByContent) {
  using Kind = HeadFileReading::Kind;
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    std::optional<std::string> branch;
  };
  const std::vector<Case> cases = {
      {"branch", "ref: refs/heads/main", Kind::branch, "main"},
      {"nested branch", "ref: refs/heads/feature/login", Kind::branch, "feature/login"},
      {"empty branch name", "ref: refs/heads/", Kind::branch, std::nullopt},
      {"outside refs/heads", "ref: refs/remotes/origin/main", Kind::unknown, std::nullopt},
      {"detached", std::string(40, 'a'), Kind::detached, std::nullopt},
      {"detached, upper case", std::string(40, 'F'), Kind::detached, std::nullopt},
      {"too short for a hash", std::string(39, 'a'), Kind::unknown, std::nullopt},
      {"not hexadecimal", std::string(39, 'a') + "g", Kind::unknown, std::nullopt},
      {"empty", "", Kind::unknown, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto reading = read_head_file_text(c.text);
    EXPECT_EQ(reading.kind, c.kind) << c.name;
    EXPECT_EQ(reading.branch, c.branch) << c.name;
  }
}

TEST(OpenRepo, TopFolderAndNameOfPathAndLastComponent) {
  EXPECT_EQ(last_path_component("/src/app"), "app");
  EXPECT_EQ(last_path_component("/"), "/");
  // The first line is the top folder and the second the Git directory; an empty first line or
  // empty text gives nothing.
  auto both = parse_top_and_git_dir("/src/app\n/src/app/.git\n");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->top, "/src/app");
  EXPECT_EQ(both->git_dir, "/src/app/.git");
  EXPECT_FALSE(parse_top_and_git_dir("\n/src/app/.git\n"));
  EXPECT_FALSE(parse_top_and_git_dir(""));
}

// An unborn branch still reports main and a nested name is kept whole; detached HEAD or an empty
// branch name gives no head.
TEST(OpenRepo, HeadOfRealRepositories) {
  struct Case {
    const char* name;
    std::function<void(const TestRepo&)> arrange;
    std::optional<std::string> head;
  };
  const std::vector<Case> cases = {
      {"unborn branch", [](const TestRepo&) {}, "main"},
      {"branch with commits",
       [](const TestRepo& r) {
         r.write("a.txt", "a\n");
         r.commit_all("first");
         r.git({"switch", "-q", "-c", "feature/login"});
       },
       "feature/login"},
      {"detached",
       [](const TestRepo& r) {
         r.write("a.txt", "a\n");
         r.commit_all("first");
         r.git({"switch", "-q", "--detach"});
       },
       std::nullopt},
      {"HEAD names no branch", [](const TestRepo& r) { test::write_file(r.path() + "/.git/HEAD", "ref: refs/heads/\n"); },
       std::nullopt},
      // Not a branch HEAD Git accepts: the symbolic-ref lookup answers.
      {"HEAD outside refs/heads",
       [](const TestRepo& r) {
         r.write("a.txt", "a\n");
         r.commit_all("first");
         // HEAD is pointed outside refs/heads, then the ref is created at main's commit so HEAD
         // resolves.
         r.git({"symbolic-ref", "HEAD", "refs/remotes/origin/main"});
         r.git({"update-ref", "refs/remotes/origin/main", "main"});
       },
       "origin/main"},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    c.arrange(repo);
    auto info = open_repo(repo.path());
    ASSERT_TRUE(info.ok()) << c.name << ": " << info.error();
    EXPECT_EQ(info->path, repo.path()) << c.name;
    // The name is the last folder of the path.
    EXPECT_EQ(info->name, fs::path(repo.path()).filename().string()) << c.name;
    EXPECT_EQ(info->head, c.head) << c.name;
  }
}

TEST(OpenRepo, SubfolderGivesTheTopFolder) {
  TestRepo repo;
  repo.write("deep/er/file.txt", "x\n");
  auto info = open_repo(repo.path() + "/deep/er");
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->path, repo.path());
  // to_json writes path, name and head in that order, with path set to the top folder rather than
  // the subfolder asked for.
  EXPECT_EQ(info->to_json().dump(), R"({"path":")" + repo.path() + R"(","name":")" +
                                        fs::path(repo.path()).filename().string() + R"(","head":"main"})");
}

TEST(OpenRepo, FoldersThatAreNotWorkingTrees) {
  TempFolder plain;
  TestRepo bare(true);
  // A plain folder, a bare repository and a missing folder all get the same sentence.
  for (const auto& folder : {plain.path(), bare.path(), plain.path() + "/missing"}) {
    auto info = open_repo(folder);
    ASSERT_FALSE(info.ok()) << folder;
    EXPECT_EQ(info.error(), "This folder is not a Git repository.") << folder;
  }
}

// current_branch gives "main" on an unborn branch and an empty string, not an error, when
// detached.
TEST(CurrentBranch, BranchOrEmptyWhenDetached) {
  TestRepo repo;
  EXPECT_EQ(*current_branch(repo.path()), "main");
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  repo.git({"switch", "-q", "--detach"});
  auto detached = current_branch(repo.path());
  ASSERT_TRUE(detached.ok()) << detached.error();
  EXPECT_EQ(*detached, "");
}

TEST(RepoOperation, MarkersDecideInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> markers;  // entries created in the Git directory; "/" ends a folder
    std::optional<RepoOperation> expected;
  };
  // The combined cases fix the order: rebase folders win over MERGE_HEAD, and MERGE_HEAD wins over
  // CHERRY_PICK_HEAD.
  const std::vector<Case> cases = {
      {"nothing in progress", {}, std::nullopt},
      {"interactive rebase stopped on a merge", {"rebase-merge/", "MERGE_HEAD"}, RepoOperation::rebase},
      {"am-style rebase", {"rebase-apply/"}, RepoOperation::rebase},
      {"merge", {"MERGE_HEAD"}, RepoOperation::merge},
      {"merge before cherry-pick", {"CHERRY_PICK_HEAD", "MERGE_HEAD"}, RepoOperation::merge},
      {"cherry-pick", {"CHERRY_PICK_HEAD"}, RepoOperation::cherry_pick},
      {"revert", {"REVERT_HEAD"}, RepoOperation::revert},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    for (const auto& m : c.markers) {
      // A trailing "/" makes the marker a folder; other markers are written as files holding one
      // hash-shaped line.
      if (m.back() == '/')
        fs::create_directories(repo.path() + "/.git/" + m);
      else
        test::write_file(repo.path() + "/.git/" + m, "0000000000000000000000000000000000000000\n");
    }
    auto detected = detect_operation(repo.path());
    ASSERT_TRUE(detected.ok()) << c.name << ": " << detected.error();
    EXPECT_EQ(*detected, c.expected) << c.name;
  }
}

// Answers null when nothing is in progress and "merge" during a conflicted merge; the merge is
// then aborted and c.txt is given different content on theirs and main so the cherry-pick
// conflicts.
TEST(RepoOperation, CommandAnswersNameOrNull) {
  TestRepo repo;
  EXPECT_EQ(test::call("repo_operation", {{"path", repo.path()}}).dump(), "null");
  repo.make_every_conflict();
  EXPECT_EQ(test::call("repo_operation", {{"path", repo.path()}}).dump(), R"("merge")");
  repo.git({"merge", "--abort"});
  repo.git({"switch", "-q", "theirs"});
  repo.write("c.txt", "conflicting\n");
  repo.commit_all("touch c");
  repo.git({"switch", "-q", "main"});
  repo.write("c.txt", "ours\n");
  repo.commit_all("add c");
  // A conflicted cherry-pick exits with code 1 and leaves the operation in progress for the
  // command to report.
  EXPECT_EQ(repo.try_git({"cherry-pick", "theirs"}).code, 1);
  EXPECT_EQ(test::call("repo_operation", {{"path", repo.path()}}).dump(), R"("cherry-pick")");
}

TEST(RepoOperation, DeletedGitDirectoryIsLookedUpAgainAndFails) {
  TestRepo repo;
  ASSERT_TRUE(open_repo(repo.path()).ok());  // fills the cache
  ASSERT_TRUE(detect_operation(repo.path()).ok());
  fs::remove_all(repo.path() + "/.git");
  auto detected = detect_operation(repo.path());
  ASSERT_FALSE(detected.ok());
  // rfind from position 0 equal to 0 tests that the error starts with Git's own "fatal: not a git
  // repository" text.
  EXPECT_EQ(detected.error().rfind("fatal: not a git repository", 0), 0u) << detected.error();
  EXPECT_FALSE(test::call("repo_operation", {{"path", repo.path()}}).ok);
}

}  // namespace
}  // namespace tarn::git
