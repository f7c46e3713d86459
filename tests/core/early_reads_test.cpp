/*
 * Tests EarlyReads, which on construction opens a folder's repository and runs the page's first
 * reads through the dispatcher before the page asks. It then hands each result back once to a
 * matching call. answer returns false when it leaves a call to the dispatcher. Otherwise it
 * reports through the callback, later if the read is still running. Kept results are dropped when
 * the repository stamp changes or another call about the repository arrives. The last test checks
 * that the stamp follows commits, branches and the index but not working-tree files.
 */
#include "bridge/early_reads.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "git/repository.h"
#include "git/repository_stamp.h"
#include "support/test_repo.h"
#include "support/wait_for.h"

namespace tarn {
namespace {

using test::TestRepo;

// Builds the call as the page first sends it: get_log with limit 2000, other reads with only the
// path, and an empty repeated-key list.
CommandCall read_call(const std::string& name, const std::string& folder) {
  nlohmann::json args = {{"path", folder}};
  if (name == "get_log") args["limit"] = 2000;
  return {name, args, {}};
}

// The answer `early` gives for the call, or none when it leaves the call to the dispatcher.
std::optional<Outcome> ask(EarlyReads& early, const CommandCall& call) {
  // Held through a shared_ptr because std::function needs a copyable callable and a promise can
  // only be moved.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto answered = promise->get_future();
  OutcomeCallback done = [promise](Outcome outcome) { promise->set_value(std::move(outcome)); };
  if (!early.answer(call, done)) return std::nullopt;
  return answered.get();
}

std::string top_of(EarlyReads& early) {
  std::promise<std::string> promise;
  // when_opened reports the folder that was opened, which is the repository's top folder when
  // there is one.
  early.when_opened([&](const std::string& folder) { promise.set_value(folder); });
  return promise.get_future().get();
}

class EarlyReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_commands(dispatcher);
    repo.write("a.txt", "a\n");
    repo.commit_all("First");
  }
  Dispatcher dispatcher;
  TestRepo repo;
};

TEST_F(EarlyReadsTest, AnswersEachOfThePagesFirstReadsOnceWithWhatTheyFound) {
  EarlyReads early(dispatcher, repo.path());
  ASSERT_TRUE(test::holds_within([&] { return early.finished(); }));
  // Changed after the reads: a working-tree edit, which the early status does not show.
  repo.write("b.txt", "b\n");

  for (const char* name : {"get_log", "get_branches", "repo_operation", "open_repo"}) {
    const auto answer = ask(early, read_call(name, repo.path()));
    ASSERT_TRUE(answer) << name;
    EXPECT_TRUE(answer->ok) << name;
    // Each kept answer must equal a fresh dispatcher call, since the working-tree edit leaves log,
    // branches, operation and open result unchanged.
    EXPECT_EQ(answer->dump(), dispatcher.call(read_call(name, repo.path())).dump()) << name;
  }
  const auto status = ask(early, read_call("get_status", repo.path()));
  ASSERT_TRUE(status);
  // Status still shows the clean tree from before b.txt was written, so it came from the early
  // read.
  EXPECT_EQ(status->dump(), "[]");

  // Each once: the next identical call reads afresh.
  EXPECT_FALSE(ask(early, read_call("get_status", repo.path())));
  // Other arguments are not the page's first reads.
  EXPECT_FALSE(ask(early, {"get_log", {{"path", repo.path()}, {"limit", 50}}, {}}));
}

TEST_F(EarlyReadsTest, AReadStillRunningAnswersWhenItEnds) {
  EarlyReads early(dispatcher, repo.path());
  // The page reads the folder it was told to open, so after open_repo answered.
  top_of(early);
  const auto log = ask(early, read_call("get_log", repo.path()));
  ASSERT_TRUE(log);
  EXPECT_NE(log->dump().find("\"subject\":\"First\""), std::string::npos) << log->dump();
}

TEST_F(EarlyReadsTest, AChangeGitMadeSinceTheReadsLeavesThemUnused) {
  EarlyReads early(dispatcher, repo.path());
  ASSERT_TRUE(test::holds_within([&] { return early.finished(); }));
  repo.write("a.txt", "changed\n");
  repo.commit_all("Second");
  // The commit changes the repository stamp, so both kept reads are discarded and left to the
  // dispatcher.
  EXPECT_FALSE(ask(early, read_call("get_log", repo.path())));
  EXPECT_FALSE(ask(early, read_call("get_branches", repo.path())));
}

TEST_F(EarlyReadsTest, AnotherCallAboutTheRepositoryDropsWhatIsKept) {
  EarlyReads early(dispatcher, repo.path());
  ASSERT_TRUE(test::holds_within([&] { return early.finished(); }));
  // A call about something else keeps them.
  EXPECT_FALSE(ask(early, {"app_version", nlohmann::json::object(), {}}));
  EXPECT_TRUE(ask(early, read_call("get_branches", repo.path())));
  // stage_files is about this repository, so it clears what was still kept and get_log then goes
  // to the dispatcher.
  EXPECT_FALSE(ask(early, {"stage_files", {{"path", repo.path()}, {"files", {"a.txt"}}}, {}}));
  EXPECT_FALSE(ask(early, read_call("get_log", repo.path())));
}

TEST_F(EarlyReadsTest, AFolderInsideTheRepositoryOpensItsTopFolder) {
  repo.write("sub/c.txt", "c\n");
  repo.commit_all("Sub");
  EarlyReads early(dispatcher, repo.path() + "/sub");
  const std::string top = top_of(early);
  ASSERT_TRUE(test::holds_within([&] { return early.finished(); }));
  // Opening from sub gives the same top folder that open_repo reports for the repository root.
  EXPECT_EQ(top, dispatcher.call(read_call("open_repo", repo.path())).value["path"]);
  // The page opens the top folder it was given, then reads it.
  EXPECT_TRUE(ask(early, read_call("open_repo", top)));
  EXPECT_TRUE(ask(early, read_call("get_log", top)));
}

TEST_F(EarlyReadsTest, AFolderOutsideAnyRepositoryIsOpenedAsGiven) {
  test::TempFolder plain;
  EarlyReads early(dispatcher, plain.path());
  EXPECT_EQ(top_of(early), plain.path());
  const auto open = ask(early, read_call("open_repo", plain.path()));
  ASSERT_TRUE(open);
  // open_repo is answered early, but as a failure, because the folder holds no repository.
  EXPECT_FALSE(open->ok);
}

TEST(RepositoryStamp, ChangesWithCommitsAndBranchesButNotWithTheWorkingTree) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("First");
  const auto git_dir = git::git_dir_of(repo.path());
  ASSERT_TRUE(git_dir);
  const auto before = git::stamp_repository(*git_dir);
  repo.write("a.txt", "edited\n");
  // Editing a tracked file changes only the working tree, so the stamp stays the same.
  EXPECT_EQ(git::stamp_repository(*git_dir), before);
  repo.git({"branch", "topic"});
  const auto with_branch = git::stamp_repository(*git_dir);
  EXPECT_NE(with_branch, before);
  repo.git({"add", "a.txt"});
  // Staging writes the index, which also changes the stamp.
  EXPECT_NE(git::stamp_repository(*git_dir), with_branch);
}

}  // namespace
}  // namespace tarn
