/*
 * Tests conflict handling. parse_unmerged_entries reads NUL-separated "mode hash stage<TAB>path"
 * records, and scan_stages flags which of stages 1, 2 and 3 occur. The get_conflict_info call
 * reports those flags with a label for each side, and resolve_conflict takes one side of a
 * conflicted file. Real merges and rebases are stopped on conflicts with TestRepo's diverge before
 * the calls are made. info_of and conflict build the answer received and the answer expected, and
 * stop_on_deletion prepares the delete/modify conflicts the resolve tests use.
 */
#include <gtest/gtest.h>

#include "git/conflicts.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using namespace std::string_literals;
using test::call;
using test::describe;
using test::TestRepo;

TEST(Conflicts, StageScan) {
  struct Case {
    const char* name;
    std::string output;
    bool base, ours, theirs;
  };
  // Stages 1, 2 and 3 set base, ours and theirs. The cases show a stage must be exactly one
  // character, stage 0 sets nothing, the last record needs neither a tab nor a NUL to count, and
  // the path is everything after the tab.
  const Case cases[] = {
      {"all three", "100644 aaa 1\ta.txt\0"s "100644 bbb 2\ta.txt\0"s "100644 ccc 3\ta.txt\0"s, true, true, true},
      {"deleted by them", "100644 aaa 1\ta.txt\0"s "100644 bbb 2\ta.txt\0"s, true, true, false},
      {"added by both", "100644 bbb 2\ta b.txt\0"s "100644 ccc 3\ta b.txt\0"s, false, true, true},
      {"nothing", "", false, false, false},
      {"empty records", "\0\0"s, false, false, false},
      {"no tab, no end", "100644 ccc 3", false, false, true},
      {"stage of two characters", "100644 aaa 12\tx\0"s, false, false, false},
      {"stage 0", "100644 aaa 0\tx\0"s, false, false, false},
      {"path with spaces and digits", "100644 aaa 1\tname 2 3\0"s, true, false, false},
  };
  for (const auto& c : cases) {
    const auto present = scan_stages(parse_unmerged_entries(c.output));
    EXPECT_EQ(present.base, c.base) << c.name;
    EXPECT_EQ(present.ours, c.ours) << c.name;
    EXPECT_EQ(present.theirs, c.theirs) << c.name;
  }
  // A path with a folder and a space comes back whole.
  const auto output = "100644 bbb 2\tdir/a b.txt\0"s;
  const auto entries = parse_unmerged_entries(output);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "dir/a b.txt");
}

nlohmann::json info_of(const TestRepo& repo, const std::string& file) {
  auto out = call("get_conflict_info", {{"path", repo.path()}, {"file", file}});
  EXPECT_TRUE(out.ok) << describe(out);
  return out.value;
}

nlohmann::json conflict(bool base, bool ours, bool theirs, const std::string& ours_label,
                        const std::string& theirs_label) {
  // The result is turned into nlohmann::json on return, whose equality ignores key order. The
  // order itself is checked in a separate test through dump().
  return nlohmann::ordered_json{
      {"base", base}, {"ours", ours}, {"theirs", theirs}, {"oursLabel", ours_label}, {"theirsLabel", theirs_label}};
}

TEST(Conflicts, InfoDuringAMerge) {
  struct Case {
    const char* name;
    std::optional<std::string> base, ours, theirs;
    // Read back by index: 0 is base, 1 is ours, 2 is theirs.
    nlohmann::json stages;  // base, ours, theirs
  };
  const Case cases[] = {
      {"deleted by them", "base\n", "ours\n", std::nullopt, {true, true, false}},
      {"deleted by us", "base\n", std::nullopt, "theirs\n", {true, false, true}},
      {"added by both", std::nullopt, "ours\n", "theirs\n", {false, true, true}},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    repo.diverge("a.txt", c.base, c.ours, c.theirs);
    EXPECT_NE(repo.try_git({"merge", "side"}).code, 0) << c.name;
    // During a merge, ours is labelled with the branch name main and theirs with the one-line
    // description of side's tip.
    const auto incoming = repo.one_line("side");
    EXPECT_EQ(info_of(repo, "a.txt"), conflict(c.stages[0], c.stages[1], c.stages[2], "main", incoming)) << c.name;
    // A file that is not conflicted: no stages, labels still given.
    EXPECT_EQ(info_of(repo, "readme.txt"), conflict(false, false, false, "main", incoming)) << c.name;
  }
}

TEST(Conflicts, InfoKeysComeInOrderAndLabelsAreNeverEmpty) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  auto out = call("get_conflict_info", {{"path", repo.path()}, {"file", "a.txt"}});
  ASSERT_TRUE(out.ok) << describe(out);
  // With no operation under way the labels fall back to the branch name and "Incoming", so neither
  // is empty.
  EXPECT_EQ(out.value.dump(),
            R"({"base":false,"ours":false,"theirs":false,"oursLabel":"main","theirsLabel":"Incoming"})");
  repo.git({"switch", "-q", "--detach"});
  // On a detached HEAD there is no branch name, so ours is HEAD's one-line description.
  EXPECT_EQ(info_of(repo, "a.txt")["oursLabel"], repo.one_line("HEAD"));
}

TEST(Conflicts, InfoDuringARebaseDescribesBothSides) {
  TestRepo repo;
  repo.diverge("a.txt", "base\n", "ours\n", "theirs\n");
  // In "rebase main side" the side commit is replayed onto main, and the expected labels are
  // main's one-line description for ours and side's for theirs.
  EXPECT_NE(repo.try_git({"rebase", "main", "side"}).code, 0);
  EXPECT_EQ(info_of(repo, "a.txt"), conflict(true, true, true, repo.one_line("main"), repo.one_line("side")));
}

// Sets up a merge that stops with `a.txt` deleted on one side and changed on the other.
void stop_on_deletion(const TestRepo& repo, bool deleted_by_them) {
  // A nullopt side is the one that deletes a.txt.
  if (deleted_by_them) {
    repo.diverge("a.txt", "base\n", "ours\n", std::nullopt);
  } else {
    repo.diverge("a.txt", "base\n", std::nullopt, "theirs\n");
  }
  EXPECT_NE(repo.try_git({"merge", "side"}).code, 0);
}

TEST(Conflicts, ResolveEachSideOfADeletion) {
  struct Case {
    const char* name;
    bool deleted_by_them;
    const char* side;
    std::optional<std::string> content;  // none: the file is gone
  };
  // Taking the side that deleted the file removes it from both the working tree and the index.
  // Taking the side that kept it leaves that side's content as a single resolved entry.
  const Case cases[] = {
      {"keep ours against their deletion", true, "ours", "ours\n"},
      {"take their deletion", true, "theirs", std::nullopt},
      {"take our deletion", false, "ours", std::nullopt},
      {"keep theirs against our deletion", false, "theirs", "theirs\n"},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    stop_on_deletion(repo, c.deleted_by_them);
    auto out = call("resolve_conflict", {{"path", repo.path()}, {"file", "a.txt"}, {"side", c.side}});
    ASSERT_TRUE(out.ok) << c.name << ": " << describe(out);
    EXPECT_EQ(out.value, nullptr);
    EXPECT_EQ(repo.git({"ls-files", "-u"}), "") << c.name;
    if (c.content) {
      EXPECT_EQ(repo.read("a.txt"), *c.content) << c.name;
      // " 0\ta.txt\n" in ls-files -s means a.txt has one stage-0 entry, so it is resolved.
      EXPECT_NE(repo.git({"ls-files", "-s", "--", "a.txt"}).find(" 0\ta.txt\n"), std::string::npos) << c.name;
    } else {
      EXPECT_FALSE(repo.exists("a.txt")) << c.name;
      EXPECT_EQ(repo.git({"ls-files", "--", "a.txt"}), "") << c.name;
    }
    // continue_operation succeeding shows the merge can be finished after the resolve.
    ASSERT_TRUE(call("continue_operation", {{"path", repo.path()}}).ok) << c.name;
  }
}

TEST(Conflicts, ResolveRefusesAnUnknownSide) {
  TestRepo repo;
  stop_on_deletion(repo, true);
  auto out = call("resolve_conflict", {{"path", repo.path()}, {"file", "a.txt"}, {"side", "Ours"}});
  ASSERT_FALSE(out.ok);
  // Sides are matched case for case, so "Ours" is refused and the unmerged entries stay.
  EXPECT_EQ(out.value, "Unknown side: Ours");
  EXPECT_NE(repo.git({"ls-files", "-u"}), "");
}

// A file without unmerged entries is refused and left exactly as it is, whatever its name
// matches.
TEST(Conflicts, ResolveLeavesAFileThatIsNotConflictedAlone) {
  TestRepo repo;
  repo.commit_files({{"docs/guide.txt", "guide\n"}}, "docs");
  repo.diverge("docs/a.txt", "base\n", "ours\n", "theirs\n");
  EXPECT_NE(repo.try_git({"merge", "side"}).code, 0);
  repo.write("docs/guide.txt", "unsaved work\n");
  repo.write("notes.txt", "untracked\n");
  const auto status_before = repo.git({"status", "--porcelain"});

  // Each of these is refused for both sides: a tracked file with unsaved edits, an untracked file,
  // the folder holding the conflicted file, and a file that doesn't exist.
  for (const std::string file : {"docs/guide.txt", "notes.txt", "docs", "missing.txt"}) {
    for (const char* side : {"ours", "theirs"}) {
      auto out = call("resolve_conflict", {{"path", repo.path()}, {"file", file}, {"side", side}});
      ASSERT_FALSE(out.ok) << file;
      EXPECT_EQ(out.value, "\"" + file + "\" is not in conflict.");
    }
  }
  EXPECT_EQ(repo.read("docs/guide.txt"), "unsaved work\n");
  EXPECT_EQ(repo.read("notes.txt"), "untracked\n");
  // An unchanged porcelain status shows nothing was staged, checked out or removed.
  EXPECT_EQ(repo.git({"status", "--porcelain"}), status_before);
}

}  // namespace
}  // namespace tarn::git
