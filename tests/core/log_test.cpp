/*
 * Checks the commit list read from Git: log_args builds the git log arguments, read_log_json_text
 * runs them in a repository and returns JSON text, and log_json_text turns captured output into
 * that same text. The output is records ended by 0x1E with seven fields split by 0x1F, and each
 * record becomes an object with keys in a fixed order. Real repositories check branches, tags,
 * merges, stash and limits, while hand-written output checks malformed fields the parser must
 * tolerate.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "git/log.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TestRepo;
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// The list as the interface receives it.
Json log_of(const TestRepo& repo, std::uint32_t limit = 2000) {
  // On failure the error is reported and an empty array returned, so later size checks fail
  // instead of error text being parsed.
  auto text = read_log_json_text(repo.path(), limit);
  EXPECT_TRUE(text.ok()) << text.error();
  return text.ok() ? Json::parse(*text) : Json::array();
}

// The records written from captured output.
Json records_of(std::string_view output) { return Json::parse(log_json_text(output)); }

TEST(Log, ArgumentsInOrder) {
  // --exclude must come before --all to keep the stash ref out; the format asks for hash, parents,
  // author name, email, author time, subject and decorations.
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
  EXPECT_EQ(c["hash"], hash);
  // shortHash is the first 7 characters of the hash.
  EXPECT_EQ(c["shortHash"], hash.substr(0, 7));
  // A root commit has an empty parents array, not null.
  EXPECT_EQ(c["parents"], Json::array());
  EXPECT_EQ(c["author"], "Ada Tester");
  EXPECT_EQ(c["email"], "ada@example.com");
  EXPECT_EQ(c["timestamp"], std::stoll(repo.git({"log", "-1", "--format=%at"})));
  EXPECT_EQ(c["subject"], "First commit: été");
  // Decorations arrive as one comma-separated field and are split into separate entries.
  EXPECT_EQ(c["refs"].get<Strings>(), (Strings{"HEAD -> main", "tag: v1"}));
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
  for (const auto& c : commits) hashes.push_back(c["hash"].get<std::string>());
  // Newest first by date; the stash commit is absent despite --all.
  EXPECT_EQ(hashes, (Strings{detached, merge, main_tip, side, root}));
  // A detached HEAD decorates as plain HEAD, with no arrow.
  EXPECT_EQ(commits[0]["refs"].get<Strings>(), Strings{"HEAD"});
  // A merge lists its parents in order: the branch merged into first, then side.
  EXPECT_EQ(commits[1]["parents"].get<Strings>(), (Strings{main_tip, side}));
  EXPECT_EQ(commits[1]["refs"].get<Strings>(), Strings{"main"});
  EXPECT_EQ(commits[3]["refs"].get<Strings>(), Strings{"side"});

  EXPECT_EQ(log_of(repo, 1).size(), 1u);
  EXPECT_EQ(log_of(repo, 1)[0]["hash"], detached);
  // A limit of 0 gives no commits, not an unlimited list.
  EXPECT_TRUE(log_of(repo, 0).empty());
  EXPECT_EQ(test::call("get_log", {{"path", repo.path()}, {"limit", 0}}).dump(), "[]");
}

TEST(Log, RepositoryWithoutCommitsIsAnEmptyList) {
  TestRepo repo;
  auto answer = test::call("get_log", {{"path", repo.path()}, {"limit", 2000}});
  // A repository with no commits answers ok with an empty list, not an error.
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.dump(), "[]");
}

TEST(Log, FailureIsGitsText) {
  test::TempFolder plain;
  auto answer = test::call("get_log", {{"path", plain.path()}, {"limit", 10}});
  EXPECT_FALSE(answer.ok);
  // The error value is Git's own text, beginning with its fatal line.
  EXPECT_EQ(answer.dump().rfind("\"fatal: not a git repository", 0), 0u) << answer.dump();
}

TEST(Log, InvalidUtf8InASubjectBecomesReplacementCharacters) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  // `git commit` would re-encode the message, so the commit object is written as it is.
  const std::string tree = repo.rev("HEAD^{tree}");
  // The message holds the byte E9 alone, which is not valid UTF-8.
  repo.write("raw-commit", "tree " + tree + "\nauthor A <a@x> 1700000000 +0000\ncommitter A <a@x> 1700000000 +0000\n\ncaf\xE9 au lait\n");
  // hash-object prints the hash and a line feed; the first 40 characters are the hash.
  const auto hash = repo.git({"hash-object", "-t", "commit", "-w", "raw-commit"}).substr(0, 40);
  // Moving main onto the raw commit makes it the newest commit the log reads.
  repo.git({"update-ref", "refs/heads/main", hash});
  // The lone byte becomes the three bytes of U+FFFD, keeping the JSON valid UTF-8.
  EXPECT_EQ(log_of(repo)[0]["subject"], "caf\xEF\xBF\xBD au lait");
}

// Output shapes Git does not print, written as captured text.
TEST(Log, ParserEdgeCases) {
  const std::string h1(40, '1'), h2(40, '2');
  struct Case {
    const char* name;
    std::string output;
    std::size_t count;
  };
  // A record with only six fields is dropped; a line break before the next record is skipped, so
  // both seven-field records count.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"only line breaks", "\n\r\n", 0},
      {"too few fields", h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "1\x1f" + "s\x1e", 0},
      {"two records with a line break between", h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "1\x1f" + "s\x1f\x1e\n" + h2 +
                                                     "\x1f" + h1 + "\x1f" + "b\x1f" + "f\x1f" + "x\x1f" + "t\x1f" + "\x1e\n",
       2},
  };
  for (const auto& c : cases) EXPECT_EQ(records_of(c.output).size(), c.count) << c.name;

  // Parents split by runs of spaces, a timestamp with spaces and a plus sign, a tab in the
  // subject, and an empty entry between commas in the refs.
  const std::string odd = h2 + "\x1f " + h1 + "  " + h2 + " \x1f" + "Ann \"Q\"\x1f" + "a@x\x1f" + " +17 \x1f" +
                          "tab\there\x1f" + " HEAD -> main, , tag: v1 \x1e";
  const auto parsed = records_of(odd);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0]["parents"].get<Strings>(), (Strings{h1, h2}));
  EXPECT_EQ(parsed[0]["timestamp"], 17);
  // Refs are trimmed and the empty entry dropped.
  EXPECT_EQ(parsed[0]["refs"].get<Strings>(), (Strings{"HEAD -> main", "tag: v1"}));
  // A timestamp that is not a number, or does not fit, reads as 0, while a negative one is kept.
  EXPECT_EQ(records_of(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "soon\x1f" + "s\x1f\x1e")[0]["timestamp"], 0);
  EXPECT_EQ(records_of(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "99999999999999999999\x1f" + "s\x1f\x1e")[0]["timestamp"], 0);
  EXPECT_EQ(records_of(h1 + "\x1f\x1f" + "a\x1f" + "e\x1f" + "-5\x1f" + "s\x1f\x1e")[0]["timestamp"], -5);
  // The short hash takes at most 7 characters, so a 3-character hash stays whole.
  EXPECT_EQ(records_of("abc\x1f\x1f" "a\x1f" "e\x1f" "1\x1f" "s\x1f\x1e")[0]["shortHash"], "abc");

  // The whole text, keys in order.
  EXPECT_EQ(log_json_text(odd), R"([{"hash":")" + h2 + R"(","shortHash":"2222222","parents":[")" + h1 + R"(",")" + h2 +
                                    R"("],"author":"Ann \"Q\"","email":"a@x","timestamp":17,"subject":"tab\there",)"
                                    R"("refs":["HEAD -> main","tag: v1"]}])");
}

TEST(Log, JsonTextKeepsQuotesBackslashesAndAnnotatedTags) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  const auto first = repo.commit_all("first \"quoted\" \\ subject");
  repo.write("b.txt", "b\n");
  const auto second = repo.commit_all("second");
  repo.git({"tag", "-a", "-m", "annotated", "v2"});
  // Git run directly with log_args, parsed by log_json_text: an annotated tag shows as "tag: v2",
  // and quotes and a backslash survive.
  const auto json = records_of(repo.git(log_args(100)));
  const auto at = [&](const std::string& hash) { return std::stoll(repo.git({"log", "-1", "--format=%at", hash})); };
  const Json expected = Json::array({
      {{"hash", second}, {"shortHash", second.substr(0, 7)}, {"parents", {first}}, {"author", "Ada Tester"},
       {"email", "ada@example.com"}, {"timestamp", at(second)}, {"subject", "second"},
       {"refs", {"HEAD -> main", "tag: v2"}}},
      {{"hash", first}, {"shortHash", first.substr(0, 7)}, {"parents", Json::array()}, {"author", "Ada Tester"},
       {"email", "ada@example.com"}, {"timestamp", at(first)}, {"subject", "first \"quoted\" \\ subject"},
       {"refs", Json::array()}},
  });
  EXPECT_EQ(json, expected);
}

}  // namespace
}  // namespace tarn::git
