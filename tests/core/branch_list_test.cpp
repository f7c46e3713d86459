/*
 * Tests read_branches and parse_branches against a real clone with upstreams, tags and a pruned
 * upstream, against detached and empty repositories, and against hand-made lines of the
 * for-each-ref output that branches_args asks for. Expected times are read from Git itself, so the
 * test holds whatever clock made the commits.
 */
#include <gtest/gtest.h>

#include "git/branch_list.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TestRepo;

std::int64_t number_of(const TestRepo& repo, const std::vector<std::string>& args) {
  // std::stoll stops at the trailing newline of Git's output.
  return std::stoll(repo.git(args));
}

TEST(BranchList, CloneWithUpstreamsTagsAndAGoneBranch) {
  TestRepo origin;
  origin.write("a.txt", "a\n");
  origin.commit_all("first");
  origin.git({"branch", "short-lived"});
  TestRepo clone(TestRepo::CloneOf{origin.path()});
  // Switching to short-lived gives the clone a local branch tracking origin/short-lived. The
  // origin then deletes it, and the pruning fetch drops origin/short-lived.
  clone.git({"switch", "-q", "short-lived"});
  clone.git({"switch", "-q", "main"});
  // main: two commits of its own, and one of the origin's it has fetched but not merged.
  origin.write("o.txt", "o\n");
  origin.commit_all("on origin");
  origin.git({"branch", "-D", "short-lived"});
  clone.git({"fetch", "-q", "--prune"});
  clone.write("c.txt", "c\n");
  clone.commit_all("local one");
  clone.write("c.txt", "cc\n");
  clone.commit_all("local two");
  clone.git({"tag", "light"});
  clone.git({"tag", "-a", "-m", "release", "v1.0"});

  auto branches = read_branches(clone.path());
  ASSERT_TRUE(branches.ok()) << branches.error();
  const std::string main_date = clone.git({"log", "-1", "--format=%ct", "main"});
  const auto main_time = std::stoll(main_date);
  const auto origin_time = number_of(clone, {"log", "-1", "--format=%ct", "origin/main"});
  const auto first_time = number_of(clone, {"log", "-1", "--format=%ct", "short-lived"});
  const auto tagger_time = number_of(clone, {"for-each-ref", "--format=%(taggerdate:unix)", "refs/tags/v1.0"});
  // The tagger date must be later than the commit's, so the v1.0 entry shows that an annotated tag
  // is dated by its tagger while the lightweight tag takes its commit's date.
  ASSERT_GT(tagger_time, main_time);

  // Entries follow the order of the three ref prefixes. short-lived keeps its upstream name, with
  // zero counts, after that upstream is gone.
  EXPECT_EQ(to_json_text(*branches),
            R"([{"name":"main","kind":"local","isHead":true,"upstream":"origin/main","ahead":2,"behind":1,"updated":)" +
                std::to_string(main_time) +
                R"(},{"name":"short-lived","kind":"local","isHead":false,"upstream":"origin/short-lived","ahead":0,"behind":0,"updated":)" +
                std::to_string(first_time) +
                R"(},{"name":"origin/main","kind":"remote","isHead":false,"upstream":null,"ahead":0,"behind":0,"updated":)" +
                std::to_string(origin_time) +
                R"(},{"name":"light","kind":"tag","isHead":false,"upstream":null,"ahead":0,"behind":0,"updated":)" +
                std::to_string(main_time) +
                R"(},{"name":"v1.0","kind":"tag","isHead":false,"upstream":null,"ahead":0,"behind":0,"updated":)" +
                std::to_string(tagger_time) + "}]");
  // The clone's origin/HEAD exists but is not listed.
  EXPECT_EQ(clone.git({"symbolic-ref", "refs/remotes/origin/HEAD"}), "refs/remotes/origin/main\n");
}

TEST(BranchList, DetachedHeadAndEmptyRepository) {
  TestRepo repo;
  // With no commits there are no refs, and the answer is an empty list.
  EXPECT_EQ(test::call("get_branches", {{"path", repo.path()}}).dump(), "[]");
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  repo.git({"switch", "-q", "--detach"});
  auto branches = read_branches(repo.path());
  ASSERT_TRUE(branches.ok());
  ASSERT_EQ(branches->size(), 1u);
  // Only main is listed, and not as HEAD, since HEAD is detached.
  EXPECT_FALSE((*branches)[0].is_head);
}

TEST(BranchList, ParserEdgeCases) {
  EXPECT_EQ(branches_args(),
            (std::vector<std::string>{"for-each-ref",
                                      "--format=%(refname)%1f%(refname:short)%1f%(HEAD)%1f%(upstream:short)%1f%(upstream:"
                                      "track,nobracket)%1f%(creatordate:unix)",
                                      "refs/heads", "refs/remotes", "refs/tags"}));
  struct Case {
    const char* name;
    std::string line;
    std::uint32_t ahead, behind;
    std::int64_t updated;
  };
  // Builds a local branch line that is not HEAD, with upstream origin/x and the given track and
  // date fields.
  const auto line = [](const std::string& track, const std::string& date) {
    return "refs/heads/x\x1fx\x1f \x1forigin/x\x1f" + track + "\x1f" + date + "\n";
  };
  // A plus sign and spaces around the date are accepted, and a negative date is kept. A count past
  // 32 bits reads as 0 while 4294967295 is kept, and unreadable counts and dates read as 0.
  const std::vector<Case> cases = {
      {"ahead and behind", line("ahead 12, behind 3", "5"), 12, 3, 5},
      {"behind alone", line("behind 3", " 7 "), 0, 3, 7},
      {"ahead with a plus", line("ahead +4", "+8"), 4, 0, 8},
      {"gone", line("gone", "-9"), 0, 0, -9},
      {"count too large for 32 bits", line("ahead 4294967296, behind 4294967295", "x"), 0, 4294967295u, 0},
      {"unreadable count", line("ahead many", ""), 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_branches(c.line);
    ASSERT_EQ(parsed.size(), 1u) << c.name;
    EXPECT_EQ(parsed[0].ahead, c.ahead) << c.name;
    EXPECT_EQ(parsed[0].behind, c.behind) << c.name;
    EXPECT_EQ(parsed[0].updated, c.updated) << c.name;
    EXPECT_FALSE(parsed[0].is_head) << c.name;
  }
  EXPECT_TRUE(parse_branches("refs/heads/x\x1fx\x1f*\x1f\x1f\n").empty());  // five fields
  // A remote's HEAD line is skipped.
  EXPECT_TRUE(parse_branches("refs/remotes/up/HEAD\x1fup\x1f \x1f\x1f\x1f" "1\n").empty());
  // A ref outside heads and remotes is listed with kind tag and no upstream.
  const auto other = parse_branches("refs/notes/n\x1fnotes/n\x1f \x1f\x1f\x1f" "1\n");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_STREQ(other[0].kind, "tag");
  EXPECT_FALSE(other[0].upstream);
}

}  // namespace
}  // namespace tarn::git
