#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "git/patches.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;

// ---- A file and an edit of it, line by line, with the changes a user may pick ----------

// One line of an edit: kept as it was, deleted, or inserted.
struct EditLine {
  enum Kind { kept, deleted, inserted } kind;
  std::string text;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The file with only the changes `picked` says made.
std::string content(const std::vector<EditLine>& edit, const std::vector<bool>& picked) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < edit.size(); i++) {
    const auto& line = edit[i];
    if (line.kind == EditLine::kept || (line.kind == EditLine::deleted && !picked[i]) ||
        (line.kind == EditLine::inserted && picked[i]))
      lines.push_back(line.text);
  }
  return joined(lines);
}

std::vector<bool> none(const std::vector<EditLine>& edit) { return std::vector<bool>(edit.size(), false); }
std::vector<bool> all(const std::vector<EditLine>& edit) { return std::vector<bool>(edit.size(), true); }

// A patch of the picked changes as one hunk over the whole file, written independently of the
// interface's patch builder. Forward (to apply): changes not picked stay as they were before,
// so an unpicked deletion is context and an unpicked insertion is left out. Reverse (to take
// back from a file that has every change): an unpicked insertion is context and an unpicked
// deletion is left out.
std::string whole_file_patch(const std::string& file, const std::vector<EditLine>& edit, const std::vector<bool>& picked,
                             bool reverse) {
  std::string body;
  int old_count = 0, new_count = 0;
  for (std::size_t i = 0; i < edit.size(); i++) {
    const auto& line = edit[i];
    char mark = ' ';
    if (line.kind == EditLine::deleted) {
      if (!picked[i] && reverse) continue;
      mark = picked[i] ? '-' : ' ';
    } else if (line.kind == EditLine::inserted) {
      if (!picked[i] && !reverse) continue;
      mark = picked[i] ? '+' : ' ';
    }
    if (mark != '+') old_count++;
    if (mark != '-') new_count++;
    body += mark + line.text + "\n";
  }
  return "diff --git a/" + file + " b/" + file + "\n--- a/" + file + "\n+++ b/" + file + "\n@@ -1," +
         std::to_string(old_count) + " +1," + std::to_string(new_count) + " @@\n" + body;
}

// A random file of up to 12 lines and a random edit of it: each line deleted now and then,
// and up to two new lines before and after each.
std::vector<EditLine> random_edit(std::mt19937& random) {
  std::uniform_int_distribution<int> length(1, 12), coin(0, 9), word(0, 5);
  const char* words[] = {"alpha", "beta", "gamma", "delta", "alpha", ""};
  std::vector<EditLine> edit;
  const int lines = length(random);
  auto insert_some = [&] {
    for (int n = coin(random) < 6 ? 0 : 1 + coin(random) % 2; n > 0; n--)
      edit.push_back({EditLine::inserted, std::string("new ") + words[word(random)]});
  };
  for (int i = 0; i < lines; i++) {
    insert_some();
    edit.push_back({coin(random) < 3 ? EditLine::deleted : EditLine::kept, std::string(words[word(random)]) + " " + std::to_string(i)});
  }
  insert_some();
  return edit;
}

std::vector<bool> random_pick(const std::vector<EditLine>& edit, std::mt19937& random) {
  std::bernoulli_distribution pick(0.5);
  std::vector<bool> picked(edit.size());
  for (std::size_t i = 0; i < edit.size(); i++) picked[i] = edit[i].kind != EditLine::kept && pick(random);
  return picked;
}

std::vector<bool> both(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::vector<bool> out(a.size());
  for (std::size_t i = 0; i < a.size(); i++) out[i] = a[i] && b[i];
  return out;
}

std::vector<bool> but(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::vector<bool> out(a.size());
  for (std::size_t i = 0; i < a.size(); i++) out[i] = a[i] && !b[i];
  return out;
}

Outcome apply(const char* command, const TestRepo& repo, const std::string& patch) {
  return call(command, {{"path", repo.path()}, {"patch", patch}});
}

bool any(const std::vector<bool>& picked) {
  for (bool p : picked)
    if (p) return true;
  return false;
}

// Applies a picked part of an edit as the interface does, which offers nothing to apply when
// no changed line is picked.
Outcome apply_picked(const char* command, const TestRepo& repo, const std::vector<EditLine>& edit,
                     const std::vector<bool>& picked, bool reverse) {
  if (!any(picked)) return Outcome{};
  return apply(command, repo, whole_file_patch("f.txt", edit, picked, reverse));
}

// Stages a random pick, unstages a random part of it, then throws away a random part of what
// is left unstaged; after each step the index and the working tree hold exactly what the picks
// say, computed from the edit alone.
void run_random_cases(int cases, unsigned seed) {
  std::mt19937 random(seed);
  TestRepo repo;
  repo.write("f.txt", "start\n");
  repo.commit_all("start");
  for (int n = 0; n < cases; n++) {
    const auto edit = random_edit(random);
    repo.write("f.txt", content(edit, none(edit)));
    repo.commit_all("case " + std::to_string(n));
    repo.write("f.txt", content(edit, all(edit)));
    const auto context = "case " + std::to_string(n) + " of seed " + std::to_string(seed) + "\n" +
                         whole_file_patch("f.txt", edit, all(edit), false);

    const auto staged = random_pick(edit, random);
    auto outcome = apply_picked("stage_patch", repo, edit, staged, false);
    ASSERT_TRUE(outcome.ok) << describe(outcome) << "\n" << context;
    ASSERT_EQ(repo.git({"show", ":f.txt"}), content(edit, staged)) << context;

    // Unstaging works on the staged diff, whose changes are the staged ones: a deletion not
    // staged is still in the index (context), an insertion not staged is in neither.
    const auto taken_back = random_pick(edit, random);
    std::vector<EditLine> staged_edit;
    std::vector<bool> staged_pick;
    for (std::size_t i = 0; i < edit.size(); i++) {
      const bool change = edit[i].kind != EditLine::kept;
      if (change && !staged[i]) {
        if (edit[i].kind == EditLine::deleted) staged_edit.push_back({EditLine::kept, edit[i].text}), staged_pick.push_back(false);
        continue;
      }
      staged_edit.push_back(edit[i]);
      staged_pick.push_back(change && taken_back[i]);
    }
    outcome = apply_picked("unstage_patch", repo, staged_edit, staged_pick, true);
    ASSERT_TRUE(outcome.ok) << describe(outcome) << "\n" << context;
    const auto still_staged = but(staged, taken_back);
    ASSERT_EQ(repo.git({"show", ":f.txt"}), content(edit, still_staged)) << context;

    // Discarding works on the unstaged diff: from the index to the working tree.
    std::vector<EditLine> unstaged_edit;
    const auto thrown = random_pick(edit, random);
    std::vector<bool> unstaged_pick;
    for (std::size_t i = 0; i < edit.size(); i++) {
      const bool change = edit[i].kind != EditLine::kept;
      if (change && still_staged[i]) {
        // Already in the index: the same on both sides of the unstaged diff.
        if (edit[i].kind == EditLine::inserted) unstaged_edit.push_back({EditLine::kept, edit[i].text}), unstaged_pick.push_back(false);
        continue;
      }
      unstaged_edit.push_back(edit[i]);
      unstaged_pick.push_back(change && thrown[i]);
    }
    outcome = apply_picked("discard_patch", repo, unstaged_edit, unstaged_pick, true);
    ASSERT_TRUE(outcome.ok) << describe(outcome) << "\n" << context;
    ASSERT_EQ(repo.git({"show", ":f.txt"}), content(edit, still_staged)) << context;
    std::vector<bool> kept_in_tree(edit.size());
    for (std::size_t i = 0; i < edit.size(); i++) kept_in_tree[i] = still_staged[i] || (edit[i].kind != EditLine::kept && !thrown[i]);
    ASSERT_EQ(repo.read("f.txt"), content(edit, kept_in_tree)) << context;
    repo.git({"reset", "-q", "--hard"});
  }
}

TEST(Patches, StageUnstageAndDiscardExactlyThePickedLines) { run_random_cases(60, 20261214); }

// Runs only when TARN_STRESS is set: CTest runs it as its own test with the label `slow`.
TEST(Stress, PatchesOnThousandsOfRandomEdits) {
  if (!std::getenv("TARN_STRESS")) GTEST_SKIP() << "set TARN_STRESS=1 to run";
  for (unsigned seed = 1; seed <= 4; seed++) run_random_cases(500, seed);
}

TEST(Patches, AStalePatchChangesNothing) {
  TestRepo repo;
  repo.write("f.txt", "one\ntwo\nthree\n");
  repo.commit_all("first");
  repo.write("f.txt", "one\nTWO\nthree\n");
  const std::vector<EditLine> read = {
      {EditLine::kept, "one"}, {EditLine::deleted, "two"}, {EditLine::inserted, "TWO"}, {EditLine::kept, "three"}};
  const std::vector<EditLine> never = {
      {EditLine::kept, "one"}, {EditLine::deleted, "zwei"}, {EditLine::inserted, "ZWEI"}, {EditLine::kept, "three"}};
  // The change was read, then staged elsewhere and edited again.
  repo.git({"add", "f.txt"});
  repo.write("f.txt", "one\nTwo\nthree\n");
  const struct {
    const char* command;
    std::string patch;
  } cases[] = {
      {"stage_patch", whole_file_patch("f.txt", read, all(read), false)},
      {"unstage_patch", whole_file_patch("f.txt", never, all(never), true)},
      {"discard_patch", whole_file_patch("f.txt", never, all(never), true)},
  };
  for (const auto& c : cases) {
    const auto outcome = apply(c.command, repo, c.patch);
    EXPECT_FALSE(outcome.ok) << c.command;
    EXPECT_EQ(outcome.value, kPatchIsStale) << c.command;
  }
  EXPECT_EQ(repo.git({"show", ":f.txt"}), "one\nTWO\nthree\n");
  EXPECT_EQ(repo.read("f.txt"), "one\nTwo\nthree\n");
}

TEST(Patches, APatchNamingAPathOutsideTheRepositoryIsRefusedBeforeGitRuns) {
  TestRepo repo;
  repo.write("f.txt", "one\n");
  repo.commit_all("first");
  const auto patch_for = [](const std::string& name) {
    return "diff --git a/" + name + " b/" + name + "\nnew file mode 100644\n--- /dev/null\n+++ b/" + name +
           "\n@@ -0,0 +1 @@\n+planted\n";
  };
  struct Case {
    const char* name;
    std::string patch;
  };
  const Case cases[] = {
      {"climbing out", patch_for("../outside.txt")},
      {"into the repository's own folder", patch_for("sub/../../outside.txt")},
      {"quoted and climbing out", "diff --git \"a/\\056\\056/q.txt\" \"b/\\056\\056/q.txt\"\nnew file mode 100644\n--- /dev/null\n+++ \"b/\\056\\056/q.txt\"\n@@ -0,0 +1 @@\n+planted\n"},
      {"renamed out", "diff --git a/f.txt b/f.txt\nsimilarity index 100%\nrename from f.txt\nrename to ../f.txt\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = apply("stage_patch", repo, c.patch);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.value, "Paths must stay inside the repository.") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(repo.path()).parent_path() / "outside.txt"));
  EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
  // No file named at all: nothing to apply.
  EXPECT_EQ(apply("stage_patch", repo, "@@ -1 +1 @@\n-one\n+two\n").value, kPatchIsStale);
}

TEST(Patches, NamesComeFromEveryHeaderUnquoted) {
  const auto names = patch_paths(
      "diff --git a/same name.txt b/same name.txt\nindex 1..2\n--- a/same name.txt\n+++ b/same name.txt\n"
      "diff --git a/old name.txt b/new name.txt\nsimilarity index 90%\nrename from old name.txt\nrename to new name.txt\n"
      "--- a/old name.txt\t2024-01-01\n+++ b/new name.txt\n@@ -1 +1 @@\n-a\n+b\n"
      "diff --git \"a/t\\303\\251\\\"st.txt\" \"b/t\\303\\251\\\"st.txt\"\r\nnew file mode 100644\r\n--- /dev/null\r\n+++ \"b/t\\303\\251\\\"st.txt\"\r\n");
  // The rename's `diff --git` line is ambiguous with spaces in its names: its own lines say them.
  const std::vector<std::string> expected = {"same name.txt", "same name.txt", "same name.txt", "old name.txt",   "new name.txt",   "old name.txt",   "new name.txt",
                                             "t\xc3\xa9\"st.txt", "t\xc3\xa9\"st.txt", "t\xc3\xa9\"st.txt"};
  EXPECT_EQ(names, expected);
}

TEST(Patches, PartOfANewFileIsStaged) {
  TestRepo repo;
  repo.write("f.txt", "one\n");
  repo.commit_all("first");
  repo.write("new.txt", "keep\ndrop\n");
  const auto outcome = apply("stage_patch", repo,
                             "diff --git a/new.txt b/new.txt\nnew file mode 100644\n--- /dev/null\n+++ b/new.txt\n@@ -0,0 +1 @@\n+keep\n");
  ASSERT_TRUE(outcome.ok) << describe(outcome);
  EXPECT_EQ(repo.git({"show", ":new.txt"}), "keep\n");
  EXPECT_EQ(repo.read("new.txt"), "keep\ndrop\n");
}

}  // namespace
}  // namespace tarn::git
