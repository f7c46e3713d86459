/*
 * Checks that each repository-changing command is registered and runs a merge conflict to its
 * resolution through tarn_call. Only with TARN_STRESS set, it also puts 200 calls at once on one
 * repository through Dispatcher::dispatch. Every refusal there must be one that contention
 * explains, and afterwards git fsck must pass and no index lock may remain.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <variant>

#include "bridge/dispatcher.h"
#include "platform/child_process.h"
#include "support/commands.h"
#include "support/tarn_call.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

using test::TestRepo;

TEST(ChangeCommands, AllAreRegistered) {
  Dispatcher d;
  register_all_commands(d);
  for (const char* name : {"stage_files", "unstage_files", "discard_files", "commit", "checkout_branch",
                           "checkout_commit", "create_branch", "rename_branch", "delete_branch",
                           "delete_remote_branch", "create_tag", "delete_tag", "stash_save", "stash_pop",
                           "merge_branch", "merge_into", "rebase_onto", "continue_operation", "abort_operation",
                           "get_conflict_info", "resolve_conflict"})
    EXPECT_TRUE(d.has(name)) << name;
}

using test::tarn_call;

TEST(ChangeCommands, AnswerThroughTarnCall) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  const nlohmann::json at = {{"path", repo.path()}};
  // Adds the repository path to a step's own arguments.
  auto with = [&](nlohmann::json more) {
    more.update(at);
    return more;
  };
  struct Step {
    const char* command;
    nlohmann::json args;
    int code;
    std::string out;
  };
  // The steps share one repository in this order: a conflicting merge, the conflict's sides and
  // labels, and a side name in the wrong case refused with exit code 1. Then come the resolution,
  // the continued merge, and an abort with nothing left to abort.
  const Step steps[] = {
      {"merge_into", with({{"source", "side"}, {"target", "main"}}), 0, "\"conflicts\"\n"},
      {"get_conflict_info", with({{"file", "a.txt"}}), 0,
       R"({"base":true,"ours":true,"theirs":true,"oursLabel":"main","theirsLabel":")" + repo.one_line("side") +
           "\"}\n"},
      {"resolve_conflict", with({{"file", "a.txt"}, {"side", "Theirs"}}), 1, "\"Unknown side: Theirs\"\n"},
      {"resolve_conflict", with({{"file", "a.txt"}, {"side", "theirs"}}), 0, "null\n"},
      {"continue_operation", at, 0, "null\n"},
      {"abort_operation", at, 1, "\"There is nothing to abort.\"\n"},
  };
  for (const auto& step : steps) {
    auto run = tarn_call(step.command, step.args);
    EXPECT_EQ(run.code, step.code) << step.command;
    EXPECT_EQ(run.out, step.out) << step.command;
  }
  repo.write("b.txt", "b\n");
  EXPECT_EQ(tarn_call("stage_files", with({{"files", {"b.txt"}}})).out, "null\n");
  auto committed = tarn_call("commit", with({{"message", "Add b"}, {"amend", false}}));
  // commit answers with a short hash, which is compared with the first seven characters of Git's.
  EXPECT_EQ(committed.out, "\"" + repo.git({"rev-parse", "--short", "HEAD"}).substr(0, 7) + "\"\n");
}

// A refusal a call may meet when others change the same repository at the same moment: one of
// Git's lock messages, a commit that found nothing staged because another commit took it, or a
// commit whose message another commit emptied (every commit writes its message to the same
// `.git/COMMIT_EDITMSG` and reads it back).
bool is_contention_text(const std::string& text) {
  for (const char* mark : {".lock", "cannot lock ref", "nothing to commit", "nothing added to commit",
                           "no changes added to commit", "empty commit message"}) {
    // A mark is matched anywhere in the text.
    if (text.find(mark) != std::string::npos) return true;
  }
  return false;
}

// Runs only when TARN_STRESS is set: CTest runs it as its own test with the label `slow`.
TEST(Stress, TwoHundredCallsInFlightOnOneRepository) {
  if (!std::getenv("TARN_STRESS")) GTEST_SKIP() << "set TARN_STRESS=1 to run";
  TestRepo repo;
  repo.commit_files({{"base.txt", "base\n"}}, "base");
  constexpr int kCalls = 200;
  for (int i = 0; i < kCalls; ++i) repo.write("f" + std::to_string(i) + ".txt", std::to_string(i) + "\n");

  Dispatcher d;
  register_all_commands(d);
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<std::pair<std::string, Outcome>> outcomes;
  for (int i = 0; i < kCalls; ++i) {
    std::string name;
    nlohmann::json args = {{"path", repo.path()}};
    // i % 5 spreads the 200 calls as 40 each of status, log, staging one file, staging it with
    // base.txt, and commit.
    switch (i % 5) {
      case 0: name = "get_status"; break;
      case 1: name = "get_log", args["limit"] = 100; break;
      case 2: name = "stage_files", args["files"] = {"f" + std::to_string(i) + ".txt"}; break;
      case 3: name = "stage_files", args["files"] = {"f" + std::to_string(i) + ".txt", "base.txt"}; break;
      default: name = "commit", args["message"] = "commit " + std::to_string(i), args["amend"] = false; break;
    }
    // Answers may come on other threads, so outcomes is filled under the mutex. name is copied
    // because the loop's variable ends with each iteration.
    d.dispatch(name, args, [&, name](Outcome outcome) {
      std::lock_guard lock(mutex);
      outcomes.emplace_back(name, std::move(outcome));
      answered.notify_one();
    });
  }
  {
    std::unique_lock lock(mutex);
    // Waits up to five minutes for all 200 answers, checking the count under the lock at each
    // notification.
    const bool all = answered.wait_for(lock, std::chrono::minutes(5), [&] { return outcomes.size() == kCalls; });
    ASSERT_TRUE(all) << outcomes.size() << " of " << kCalls << " calls answered";
  }
  // Refusals are counted and printed, but their number is not limited.
  int refused = 0;
  for (const auto& [name, outcome] : outcomes) {
    if (outcome.ok) continue;
    ++refused;
    ASSERT_TRUE(outcome.value.is_string()) << name;
    EXPECT_TRUE(is_contention_text(outcome.value.get<std::string>())) << name << ": " << outcome.value;
  }
  std::printf("%d of %d calls refused by Git's locks or an empty index\n", refused, kCalls);
  // Git's own check must find the repository whole; on failure, the stderr of a second run is
  // shown.
  EXPECT_EQ(repo.try_git({"fsck", "--no-progress"}).code, 0) << repo.try_git({"fsck"}).err;
  EXPECT_FALSE(repo.exists(".git/index.lock"));
}

}  // namespace
}  // namespace tarn
