/*
 * Tests reading Git status into StatusEntry values. read_status runs git with status_args, and
 * parse_status turns the NUL-separated porcelain v1 output into one entry per staged or unstaged
 * change. Real repositories, built by arrange functions, check how Git's two letters map to names
 * such as modified, renamed or conflicted. Hand-written outputs check records Git does not
 * produce, and get_status is checked through the command table for its JSON key order and its
 * failure text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "git/status.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {

// GoogleTest finds PrintTo by argument-dependent lookup, so it must sit in StatusEntry's
// namespace, outside the anonymous one, for failed comparisons to print readable entries.
void PrintTo(const StatusEntry& e, std::ostream* os) {
  *os << "{" << e.path << ", " << (e.old_path ? *e.old_path : "null") << ", " << e.status << ", "
      << (e.staged ? "staged" : "unstaged") << "}";
}

namespace {

using test::TestRepo;
using Entries = std::vector<StatusEntry>;

// Only staged entries carry an old path, as for renames and copies.
StatusEntry staged(std::string path, const char* status, std::optional<std::string> old_path = std::nullopt) {
  return {std::move(path), std::move(old_path), status, true};
}
StatusEntry unstaged(std::string path, const char* status) { return {std::move(path), std::nullopt, status, false}; }

// On failure a test failure is recorded and an empty list is returned, so the comparison that
// follows fails as well, unless nothing was expected.
Entries status_of(const TestRepo& repo) {
  auto entries = read_status(repo.path());
  EXPECT_TRUE(entries.ok()) << entries.error();
  return entries.ok() ? *entries : Entries{};
}

// A repository with one commit of a.txt and b.txt.
void base(const TestRepo& repo) {
  repo.write("a.txt", "one\ntwo\nthree\nfour\nfive\n");
  repo.write("b.txt", "bee\n");
  repo.commit_all("base");
}

TEST(Status, RealRepositories) {
  struct Case {
    const char* name;
    std::function<void(const TestRepo&)> arrange;
    Entries expected;
  };
  // An XY pair gives up to two entries: the first letter as staged, the second as unstaged. So MM
  // gives two entries, and untracked files come one per file, in path order.
  const std::vector<Case> cases = {
      {"clean tree", base, {}},
      {"modified, staged, modified again (MM)",
       [](const TestRepo& r) {
         base(r);
         r.write("b.txt", "bee 2\n");
         r.git({"add", "b.txt"});
         r.write("b.txt", "bee 3\n");
       },
       {staged("b.txt", "modified"), unstaged("b.txt", "modified")}},
      {"staged rename",
       [](const TestRepo& r) {
         base(r);
         r.git({"mv", "a.txt", "c.txt"});
       },
       {staged("c.txt", "renamed", "a.txt")}},
      {"staged rename edited again (RM)",
       [](const TestRepo& r) {
         base(r);
         r.git({"mv", "a.txt", "c.txt"});
         r.write("c.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
       },
       {staged("c.txt", "renamed", "a.txt"), unstaged("c.txt", "modified")}},
      {"untracked files one by one",
       [](const TestRepo& r) {
         base(r);
         r.write("new/x.txt", "x\n");
         r.write("new/y.txt", "y\n");
         r.write("new/deeper/z.txt", "z\n");
       },
       {unstaged("new/deeper/z.txt", "untracked"), unstaged("new/x.txt", "untracked"),
        unstaged("new/y.txt", "untracked")}},
      {"intent to add",
       [](const TestRepo& r) {
         base(r);
         r.write("later.txt", "later\n");
         // add -N puts A in the working-tree column, so the entry is an unstaged "added".
         r.git({"add", "-N", "later.txt"});
       },
       {unstaged("later.txt", "added")}},
      {"deleted staged, deleted unstaged, typechange",
       [](const TestRepo& r) {
         base(r);
         // git rm stages the deletion; replacing b.txt with a symlink changes its type in the
         // working tree only.
         r.git({"rm", "-q", "a.txt"});
         std::filesystem::remove(r.path() + "/b.txt");
         std::filesystem::create_symlink("elsewhere", r.path() + "/b.txt");
       },
       {staged("a.txt", "deleted"), unstaged("b.txt", "typechange")}},
      {"non-ASCII and space paths, unquoted",
       [](const TestRepo& r) {
         base(r);
         r.write("dossier été/naïve file.txt", "x\n");
         // With -z Git does not quote paths, so spaces and non-ASCII names come back exactly as
         // written.
         r.write("日本語.txt", "y\n");
       },
       {unstaged("dossier été/naïve file.txt", "untracked"), unstaged("日本語.txt", "untracked")}},
      {"every unmerged pair of a real conflict",
       [](const TestRepo& r) { r.make_every_conflict(); },
       {unstaged("aa.txt", "conflicted"), unstaged("b.txt", "conflicted"), unstaged("c.txt", "conflicted"),
        unstaged("du.txt", "conflicted"), unstaged("r.txt", "conflicted"), unstaged("ud.txt", "conflicted"),
        unstaged("uu.txt", "conflicted")}},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    c.arrange(repo);
    EXPECT_EQ(status_of(repo), c.expected) << c.name;
  }
}

TEST(Status, ConflictPairsAreTheOnesGitPrints) {
  TestRepo repo;
  repo.make_every_conflict();
  // Confirms that make_every_conflict yields all seven unmerged pairs, so the conflict case above
  // covers each of them.
  const auto raw = repo.git({"status", "--porcelain=v1", "-z"});
  for (const char* pair : {"AA aa.txt", "AU b.txt", "UA c.txt", "DU du.txt", "DD r.txt", "UD ud.txt", "UU uu.txt"})
    EXPECT_NE(raw.find(std::string(pair) + '\0'), std::string::npos) << pair;
}

// Records Git does not print in practice, and the letter table.
TEST(Status, ParserEdgeCases) {
  struct Case {
    const char* name;
    std::string output;
    Entries expected;
  };
  using namespace std::string_literals;
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"short record skipped", "M \0 M a.txt\0"s, {unstaged("a.txt", "modified")}},
      {"rename at the end without its old path", "R  b.txt\0"s, {staged("b.txt", "renamed")}},
      {"copy with old path", "C  copy.txt\0orig.txt\0"s, {staged("copy.txt", "copied", "orig.txt")}},
      {"unknown letters read as modified", "XY q.txt\0"s, {staged("q.txt", "modified"), unstaged("q.txt", "modified")}},
      {"both spaces give nothing", "   z.txt\0"s, {}},
      {"empty tokens skipped", "\0\0?? n.txt\0\0"s, {unstaged("n.txt", "untracked")}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_status(c.output), c.expected) << c.name;
  EXPECT_EQ(status_args(), (std::vector<std::string>{"status", "--porcelain=v1", "-z", "--untracked-files=all"}));
  EXPECT_STREQ(status_name('T'), "typechange");
  EXPECT_STREQ(status_name('U'), "conflicted");
  EXPECT_STREQ(status_name('?'), "untracked");
}

TEST(Status, CommandAnswerKeepsKeyOrderAndFailsWithGitsText) {
  TestRepo repo;
  base(repo);
  repo.git({"mv", "a.txt", "c.txt"});
  // The JSON keys must come in the order path, oldPath, status, staged.
  EXPECT_EQ(test::call("get_status", {{"path", repo.path()}}).dump(),
            R"([{"path":"c.txt","oldPath":"a.txt","status":"renamed","staged":true}])");
  // Without .git the command fails, and its value starts with Git's fatal text; rfind at position
  // 0 tests only for that prefix.
  std::filesystem::remove_all(repo.path() + "/.git");
  auto failed = test::call("get_status", {{"path", repo.path()}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value.get<std::string>().rfind("fatal: not a git repository", 0), 0u);
}

}  // namespace
}  // namespace tarn::git
