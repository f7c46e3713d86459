#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "git/log.h"
#include "git/reading_commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TestRepo;
using Strings = std::vector<std::string>;

std::vector<CommitInfo> log_of(const TestRepo& repo, std::uint32_t limit = 2000) {
  auto commits = read_log(repo.path(), limit);
  EXPECT_TRUE(commits.ok()) << commits.error();
  return commits.ok() ? *commits : std::vector<CommitInfo>{};
}

TEST(Log, ArgumentsInOrder) {
  EXPECT_EQ(log_args(2000), (Strings{"log", "--exclude=refs/stash", "--all", "--date-order", "-n2000",
                                     "--format=%H%x1f%P%x1f%an%x1f%ae%x1f%at%x1f%s%x1f%D%x1e"}));
}

TEST(Log, OneCommitWithBranchAndTag) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  const auto hash = repo.commit_all("First commit: été");
  repo.git({"tag", "v1"});
  const auto commits = log_of(repo);
  ASSERT_EQ(commits.size(), 1u);
  const auto& c = commits[0];
  EXPECT_EQ(c.hash, hash);
  EXPECT_EQ(c.short_hash, hash.substr(0, 7));
  EXPECT_TRUE(c.parents.empty());
  EXPECT_EQ(c.author, "Ada Tester");
  EXPECT_EQ(c.email, "ada@example.com");
  EXPECT_EQ(c.timestamp, std::stoll(repo.git({"log", "-1", "--format=%at"})));
  EXPECT_EQ(c.subject, "First commit: été");
  EXPECT_EQ(c.refs, (Strings{"HEAD -> main", "tag: v1"}));
}

TEST(Log, MergeParentsDetachedHeadStashAndLimits) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  const auto root = repo.commit_all("root");
  repo.git({"switch", "-q", "-c", "side"});
  repo.write("side.txt", "s\n");
  const auto side = repo.commit_all("on side");
  repo.git({"switch", "-q", "main"});
  repo.write("main.txt", "m\n");
  const auto main_tip = repo.commit_all("on main");
  repo.git({"merge", "-q", "--no-ff", "-m", "merge side", "side"});
  const auto merge = repo.rev("HEAD");
  // A stash and a commit only the stash reaches stay out of the list.
  repo.write("a.txt", "dirty\n");
  repo.git({"stash", "-q"});
  // HEAD detached on a commit no branch points at.
  repo.git({"switch", "-q", "--detach"});
  repo.write("b.txt", "b\n");
  const auto detached = repo.commit_all("detached work");

  const auto commits = log_of(repo);
  Strings hashes;
  for (const auto& c : commits) hashes.push_back(c.hash);
  EXPECT_EQ(hashes, (Strings{detached, merge, main_tip, side, root}));
  EXPECT_EQ(commits[0].refs, Strings{"HEAD"});
  EXPECT_EQ(commits[1].parents, (Strings{main_tip, side}));
  EXPECT_EQ(commits[1].refs, Strings{"main"});
  EXPECT_EQ(commits[3].refs, Strings{"side"});

  EXPECT_EQ(log_of(repo, 1).size(), 1u);
  EXPECT_EQ(log_of(repo, 1)[0].hash, detached);
  EXPECT_TRUE(log_of(repo, 0).empty());
  EXPECT_EQ(get_log_command(repo.path(), 0).dump(), "[]");
}

TEST(Log, RepositoryWithoutCommitsIsAnEmptyList) {
  TestRepo repo;
  auto answer = get_log_command(repo.path(), 2000);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.dump(), "[]");
}

TEST(Log, FailureIsGitsText) {
  test::TempFolder plain;
  auto answer = get_log_command(plain.path(), 10);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.dump().rfind("\"fatal: not a git repository", 0), 0u) << answer.dump();
}

TEST(Log, InvalidUtf8InASubjectBecomesReplacementCharacters) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  // `git commit` would re-encode the message, so the commit object is written as it is.
  const std::string tree = repo.rev("HEAD^{tree}");
  repo.write("raw-commit", "tree " + tree + "\nauthor A <a@x> 1700000000 +0000\ncommitter A <a@x> 1700000000 +0000\n\ncaf\xE9 au lait\n");
  const auto hash = repo.git({"hash-object", "-t", "commit", "-w", "raw-commit"}).substr(0, 40);
  repo.git({"update-ref", "refs/heads/main", hash});
  EXPECT_EQ(log_of(repo)[0].subject, "caf\xEF\xBF\xBD au lait");
}

// Output shapes Git does not print, written as captured text.
TEST(Log, ParserEdgeCases) {
  const std::string h1(40, '1'), h2(40, '2');
  struct Case {
    const char* name;
    std::string output;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"only line breaks", "\n\r\n", 0},
      {"too few fields", h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "1\x1f" + "s\x1e", 0},
      {"two records with a line break between", h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "1\x1f" + "s\x1f\x1e\n" + h2 +
                                                     "\x1f" + h1 + "\x1f" + "b\x1f" + "f\x1f" + "x\x1f" + "t\x1f" + "\x1e\n",
       2},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_log(c.output).size(), c.count) << c.name;

  const std::string odd = h2 + "\x1f " + h1 + "  " + h2 + " \x1f" + "Ann \"Q\"\x1f" + "a@x\x1f" + " +17 \x1f" +
                          "tab\there\x1f" + " HEAD -> main, , tag: v1 \x1e";
  const auto parsed = parse_log(odd);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].parents, (Strings{h1, h2}));
  EXPECT_EQ(parsed[0].timestamp, 17);
  EXPECT_EQ(parsed[0].refs, (Strings{"HEAD -> main", "tag: v1"}));
  EXPECT_EQ(parse_log(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "soon\x1f" + "s\x1f\x1e")[0].timestamp, 0);
  EXPECT_EQ(parse_log(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "99999999999999999999\x1f" + "s\x1f\x1e")[0].timestamp, 0);
  EXPECT_EQ(parse_log(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "-5\x1f" + "s\x1f\x1e")[0].timestamp, -5);
  EXPECT_EQ(parse_log("abc\x1f\x1f" "a\x1f" "e\x1f" "1\x1f" "s\x1f\x1e")[0].short_hash, "abc");

  // The JSON text written straight from the output says the same, keys in order.
  EXPECT_EQ(log_json_text(odd), R"([{"hash":")" + h2 + R"(","shortHash":"2222222","parents":[")" + h1 + R"(",")" + h2 +
                                    R"("],"author":"Ann \"Q\"","email":"a@x","timestamp":17,"subject":"tab\there",)"
                                    R"("refs":["HEAD -> main","tag: v1"]}])");
}

TEST(Log, JsonTextMatchesTheParsedRecords) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first \"quoted\" \\ subject");
  repo.write("b.txt", "b\n");
  repo.commit_all("second");
  repo.git({"tag", "-a", "-m", "annotated", "v2"});
  const auto output = repo.git(log_args(100));
  const auto json = nlohmann::ordered_json::parse(log_json_text(output));
  const auto commits = parse_log(output);
  ASSERT_EQ(json.size(), commits.size());
  for (std::size_t i = 0; i < commits.size(); ++i) {
    const auto& c = commits[i];
    const nlohmann::ordered_json expected = {{"hash", c.hash},       {"shortHash", c.short_hash}, {"parents", c.parents},
                                             {"author", c.author},   {"email", c.email},          {"timestamp", c.timestamp},
                                             {"subject", c.subject}, {"refs", c.refs}};
    EXPECT_EQ(json[i], expected);
  }
}

}  // namespace
}  // namespace tarn::git
