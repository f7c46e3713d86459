/*
 * Checks the reading commands from two sides: that register_all_commands puts each name in a
 * Dispatcher, and, through tarn_call, the exit code and exact printed JSON of get_status, get_log
 * and get_file_diff. The repository behind them has one tagged commit, a modified tracked file and
 * an untracked file with a non-ASCII name. It also checks refusals: get_log without `limit` and
 * open_repo on the folder above the test repository both exit with code 1 and print a JSON string.
 */
#include <gtest/gtest.h>

#include <variant>

#include "bridge/dispatcher.h"
#include "platform/child_process.h"
#include "support/tarn_call.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

using test::TestRepo;

using test::tarn_call;

TEST(ReadingCommands, AllRegistered) {
  Dispatcher d;
  register_all_commands(d);
  for (const char* name : {"open_repo", "repo_operation", "get_status", "get_log", "get_branches", "get_file_diff",
                           "get_commit_file_diff", "get_staged_diff", "get_working_diff", "get_commit_patch",
                           "get_commit_files", "get_commit_people", "read_blob_base64"})
    EXPECT_TRUE(d.has(name)) << name;
}

TEST(ReadingCommands, ThroughTarnCall) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  // The subject holds double quotes so the log check also shows they come back escaped inside the
  // JSON string.
  const auto hash = repo.commit_all("First: \"quoted\"");
  repo.git({"tag", "v1"});
  repo.write("a.txt", "changed\n");
  repo.write("ünïcode name.txt", "u\n");

  const auto status = tarn_call("get_status", {{"path", repo.path()}});
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.out, R"([{"path":"a.txt","oldPath":null,"status":"modified","staged":false},)"
                        R"({"path":"ünïcode name.txt","oldPath":null,"status":"untracked","staged":false}])"
                        "\n");

  const auto log = tarn_call("get_log", {{"path", repo.path()}, {"limit", 2000}});
  EXPECT_EQ(log.code, 0);
  // `%at` prints the author time in seconds followed by a newline; the newline is cut before the
  // number is spliced into the expected JSON.
  const auto time = repo.git({"log", "-1", "--format=%at"});
  // The refs list carries the commit's decorations: the branch HEAD points to and the tag made
  // above.
  EXPECT_EQ(log.out, R"([{"hash":")" + hash + R"(","shortHash":")" + hash.substr(0, 7) +
                         R"(","parents":[],"author":"Ada Tester","email":"ada@example.com","timestamp":)" +
                         time.substr(0, time.size() - 1) +
                         R"(,"subject":"First: \"quoted\"","refs":["HEAD -> main","tag: v1"]}])"
                         "\n");

  const auto diff = tarn_call("get_file_diff", {{"path", repo.path()},
                                                {"file", "a.txt"},
                                                {"staged", false},
                                                {"untracked", false},
                                                {"ignoreWhitespace", false}});
  EXPECT_EQ(diff.code, 0);
  // Only the changed lines are searched for, as they appear inside the printed JSON string, where
  // each newline is the two characters backslash and n.
  EXPECT_NE(diff.out.find(R"(-a\n+changed\n)"), std::string::npos) << diff.out;
}

TEST(ReadingCommands, RefusalsThroughTarnCall) {
  TestRepo repo;
  const auto no_limit = tarn_call("get_log", {{"path", repo.path()}});
  EXPECT_EQ(no_limit.code, 1);
  // The refusal names both the command and the missing field, and is printed as a JSON string with
  // code 1.
  EXPECT_EQ(no_limit.out, "\"Invalid argument `limit` for command `get_log`: missing field `limit`\"\n");
  const auto not_repo = tarn_call("open_repo", {{"path", repo.path() + "/../"}});
  EXPECT_EQ(not_repo.code, 1);
  EXPECT_EQ(not_repo.out, "\"This folder is not a Git repository.\"\n");
}

}  // namespace
}  // namespace tarn
