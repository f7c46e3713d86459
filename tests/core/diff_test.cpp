/*
 * Tests the diff functions. file_diff_call and commit_file_diff_call build Git's argument lists
 * and the exit codes that count as success, and parse_first_parent picks a commit's first parent.
 * file_diff, commit_file_diff, staged_diff, working_diff and commit_patch run Git in real
 * repositories. The checks cover ignoring whitespace, untracked files compared with /dev/null,
 * renames, merges compared with their first parent, fixed a/ and b/ prefixes whatever the user's
 * settings, names that look like options or pathspec patterns, and the layout of the combined
 * texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "git/diff.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TestRepo;
using Strings = std::vector<std::string>;

// On failure the test is marked failed and "<failed>" is returned, so later comparisons still run
// without reading an empty Result.
std::string ok_text(const Result<std::string>& r) {
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : std::string("<failed>");
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every call fixes the prefixes and turns off external diff tools, -M finds renames, and -w
// ignores whitespace. An untracked file is compared with /dev/null using --no-index, where Git
// exits with 1 when they differ, so 0 and 1 are both accepted. That form drops -M, -w and
// --cached, as the last case shows.
TEST(Diff, FileDiffArguments) {
  struct Case {
    bool staged, untracked, ignore_whitespace;
    Strings args;
    std::vector<int> accepted;
  };
  const std::vector<Case> cases = {
      {false, false, false, {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "--", "f.txt"}, {0}},
      {true, false, false, {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "--cached", "--", "f.txt"}, {0}},
      {true, false, true, {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "-w", "--cached", "--", "f.txt"}, {0}},
      {false, false, true, {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "-w", "--", "f.txt"}, {0}},
      {true, true, true, {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "--no-index", "--", "/dev/null", "f.txt"}, {0, 1}},
  };
  for (const auto& c : cases) {
    const auto call = file_diff_call("f.txt", c.staged, c.untracked, c.ignore_whitespace);
    EXPECT_EQ(call.args, c.args);
    EXPECT_EQ(call.accepted, c.accepted);
  }
}

TEST(Diff, CommitFileDiffArguments) {
  // With a parent, the commit is diffed against it, with the new name and, for a rename, the old
  // name after "--". Without a parent, show with an empty --format prints only the patch.
  EXPECT_EQ(commit_file_diff_call(std::string("p1"), "c1", "b.txt", std::string("a.txt"), true).args,
            (Strings{"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-w", "-M", "p1", "c1", "--", "b.txt", "a.txt"}));
  EXPECT_EQ(commit_file_diff_call(std::string("p1"), "c1", "b.txt", std::nullopt, false).args,
            (Strings{"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "p1", "c1", "--", "b.txt"}));
  EXPECT_EQ(commit_file_diff_call(std::nullopt, "c1", "b.txt", std::nullopt, true).args,
            (Strings{"show", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-w", "--format=", "c1", "--", "b.txt"}));
  // The line is "commit parent1 parent2 ...", so "c1 p1 p2\n" gives p1. A root commit's line, or
  // an empty line, gives nullopt.
  EXPECT_EQ(parse_first_parent("c1 p1 p2\n"), "p1");
  EXPECT_EQ(parse_first_parent("c1\n"), std::nullopt);
  EXPECT_EQ(parse_first_parent(""), std::nullopt);
}

TEST(Diff, WorkingTreeIndexAndUntrackedFiles) {
  TestRepo repo;
  repo.write("a.txt", "one\ntwo\n");
  repo.commit_all("first");
  // The second line only gains indentation, so its diff with -w is empty.
  repo.write("a.txt", "one\n  two\n");
  repo.write("new file.txt", "fresh\nlines\n");

  const auto unstaged = ok_text(file_diff(repo.path(), "a.txt", false, false, false));
  EXPECT_TRUE(contains(unstaged, "-two\n+  two\n")) << unstaged;
  EXPECT_EQ(ok_text(file_diff(repo.path(), "a.txt", false, false, true)), "");  // only white space changed
  EXPECT_EQ(ok_text(file_diff(repo.path(), "a.txt", true, false, false)), "");  // nothing staged

  // Git exits with 1 here, which counts as success.
  const auto untracked = ok_text(file_diff(repo.path(), "new file.txt", false, true, false));
  EXPECT_TRUE(contains(untracked, "new file mode")) << untracked;
  // Git ends a name with a space by a tab on the ---/+++ lines.
  EXPECT_TRUE(contains(untracked, "--- /dev/null\n+++ b/new file.txt\t\n@@ -0,0 +1,2 @@\n+fresh\n+lines\n")) << untracked;
  repo.write("empty.txt", "");
  // An empty untracked file still shows as a new file.
  EXPECT_TRUE(contains(ok_text(file_diff(repo.path(), "empty.txt", false, true, false)), "new file mode"));

  // Git exits with 1 for this too, but prints no diff: it is a failure, with Git's text.
  const auto missing = file_diff(repo.path(), "missing.txt", false, true, false);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "error: Could not access 'missing.txt'");
}

TEST(Diff, CommitFileDiffs) {
  TestRepo repo;
  repo.write("a.txt", "one\ntwo\nthree\nfour\nfive\n");
  const auto root = repo.commit_all("root");
  repo.git({"mv", "a.txt", "b.txt"});
  repo.write("b.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
  const auto renamed = repo.commit_all("rename and edit");

  // The root commit has no parent, so the show form gives the whole file as new.
  const auto whole = ok_text(commit_file_diff(repo.path(), root, "a.txt", std::nullopt, false));
  EXPECT_EQ(whole.rfind("diff --git a/a.txt b/a.txt\nnew file mode 100644\n", 0), 0u) << whole;
  EXPECT_TRUE(contains(whole, "+five\n"));

  // Passing the old name lets rename detection pair a.txt with b.txt.
  const auto rename = ok_text(commit_file_diff(repo.path(), renamed, "b.txt", std::string("a.txt"), false));
  EXPECT_TRUE(contains(rename, "rename from a.txt\nrename to b.txt\n")) << rename;
  EXPECT_TRUE(contains(rename, "+six\n")) << rename;

  // A merge is compared with its first parent only.
  repo.merge_side_branch();
  // Against its first parent, the merge shows side.txt as added and main.txt as unchanged.
  EXPECT_TRUE(contains(ok_text(commit_file_diff(repo.path(), "HEAD", "side.txt", std::nullopt, false)), "+side\n"));
  EXPECT_EQ(ok_text(commit_file_diff(repo.path(), "HEAD", "main.txt", std::nullopt, false)), "");

  // A well-formed hash naming no object fails with Git's "bad object" text.
  const auto unknown = commit_file_diff(repo.path(), "0123456789abcdef0123456789abcdef01234567", "a.txt", std::nullopt, false);
  EXPECT_FALSE(unknown.ok());
  EXPECT_TRUE(contains(unknown.error(), "fatal: bad object")) << unknown.error();
}

// The interface reads file names from the headers and builds patches from them: a user's
// settings for other prefixes must not change what every diff here prints.
TEST(Diff, FilesAreNamedWithTheUsualPrefixesWhateverTheUsersSettings) {
  // Each setting would change the prefixes Git prints, and each gets a fresh repository.
  for (const char* setting : {"diff.noprefix", "diff.mnemonicPrefix"}) {
    TestRepo repo;
    repo.git({"config", setting, "true"});
    repo.write("a.txt", "one\n");
    const auto root = repo.commit_all("root");
    repo.write("a.txt", "two\n");
    repo.write("new.txt", "fresh\n");
    const std::string header = "diff --git a/a.txt b/a.txt\n";
    EXPECT_EQ(ok_text(file_diff(repo.path(), "a.txt", false, false, false)).rfind(header, 0), 0u) << setting;
    EXPECT_TRUE(contains(ok_text(file_diff(repo.path(), "new.txt", false, true, false)), "+++ b/new.txt\n")) << setting;
    repo.git({"add", "a.txt"});
    EXPECT_EQ(ok_text(file_diff(repo.path(), "a.txt", true, false, false)).rfind(header, 0), 0u) << setting;
    EXPECT_TRUE(contains(ok_text(staged_diff(repo.path())), header)) << setting;
    EXPECT_TRUE(contains(ok_text(working_diff(repo.path())), header)) << setting;
    const auto next = repo.commit_all("next");
    EXPECT_EQ(ok_text(commit_file_diff(repo.path(), next, "a.txt", std::nullopt, false)).rfind(header, 0), 0u) << setting;
    EXPECT_EQ(ok_text(commit_file_diff(repo.path(), root, "a.txt", std::nullopt, false)).rfind(header, 0), 0u) << setting;
    EXPECT_TRUE(contains(ok_text(commit_patch(repo.path(), next)), header)) << setting;
  }
}

TEST(Diff, ObjectNamesThatLookLikeOptionsAreRefused) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  const std::string trap = "--output=" + repo.path() + "/written.txt";
  EXPECT_EQ(commit_patch(repo.path(), trap).error(), "This commit doesn't exist.");
  EXPECT_EQ(commit_file_diff(repo.path(), trap, "a.txt", std::nullopt, false).error(), "This commit doesn't exist.");
  EXPECT_FALSE(std::filesystem::exists(repo.path() + "/written.txt"));
}

// A file name is the one file it names: as a pattern `*` would match every file, `[ab].txt`
// a.txt and b.txt, and `:(top)a.txt` a.txt.
TEST(Diff, FileNamesAreNotPatterns) {
  // These names are created as real files alongside a.txt, b.txt and HEAD.
  const std::vector<std::string> patterns = {"*", "[ab].txt", ":(top)a.txt"};
  // A file named HEAD makes a bare `HEAD` on Git's command line ambiguous.
  std::vector<std::string> files = {"a.txt", "b.txt", "HEAD"};
  files.insert(files.end(), patterns.begin(), patterns.end());
  TestRepo repo;
  const auto write_all = [&](const std::string& content) {
    for (const auto& file : files) repo.write(file, content);
  };
  // Four rounds of content give a difference at every level: root to second commit, HEAD to index
  // ("three"), and index to working tree ("four").
  write_all("one\n");
  const auto root = repo.commit_all("root");
  write_all("two\n");
  repo.commit_all("second");
  write_all("three\n");
  repo.git({"add", "-A"});
  write_all("four\n");

  struct Case {
    const char* name;
    std::function<Result<std::string>(const std::string&)> diff;
  };
  const Case cases[] = {
      {"working tree", [&](const std::string& f) { return file_diff(repo.path(), f, false, false, false); }},
      {"index", [&](const std::string& f) { return file_diff(repo.path(), f, true, false, false); }},
      {"commit", [&](const std::string& f) { return commit_file_diff(repo.path(), "HEAD", f, std::nullopt, false); }},
      {"root commit", [&](const std::string& f) { return commit_file_diff(repo.path(), root, f, std::nullopt, true); }},
  };
  for (const auto& c : cases) {
    for (const auto& file : patterns) {
      const auto text = ok_text(c.diff(file));
      // The text must start with exactly this file's header and hold no second "diff --git", so
      // the name matched only itself.
      EXPECT_EQ(text.find("diff --git a/" + file + " b/" + file + "\n"), 0u) << c.name << " " << file << "\n" << text;
      EXPECT_EQ(text.find("diff --git", 1), std::string::npos) << c.name << " " << file << "\n" << text;
    }
  }
}

TEST(Diff, StagedDiffHasStatisticsThenPatch) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("first");
  repo.write("a.txt", "b\n");
  repo.git({"add", "a.txt"});
  const auto text = ok_text(staged_diff(repo.path()));
  // Statistics come first, then a blank line, then the patch.
  EXPECT_EQ(text.rfind(" a.txt | 2 +-\n 1 file changed, 1 insertion(+), 1 deletion(-)\n\ndiff --git a/a.txt b/a.txt\n", 0),
            0u)
      << text;
}

TEST(Diff, WorkingDiff) {
  struct Case {
    const char* name;
    bool with_commit, staged_file, untracked_file;
    std::vector<std::string> expected_parts;  // in order
    bool starts_with_tail;
  };
  const std::vector<Case> cases = {
      {"no commits, staged file", false, true, false, {" s.txt ", "\n\ndiff --git", "+staged\n"}, false},
      {"no commits, staged and untracked", false, true, true,
       {" s.txt ", "+staged\n", "\nNew untracked files:\nu.txt\n"}, false},
      {"only untracked files", true, false, true, {"\nNew untracked files:\nu.txt\n"}, true},
      {"commit, staged and untracked", true, true, true, {" s.txt ", "+staged\n", "\nNew untracked files:\nu.txt\n"}, false},
      {"clean", true, false, false, {}, false},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    // The ignored debug.log must never be listed by any case.
    repo.write(".gitignore", "*.log\n");
    repo.write("debug.log", "never listed\n");
    if (c.with_commit) repo.commit_all("first");
    // Without a commit, .gitignore is staged so it doesn't show up as untracked.
    if (!c.with_commit) repo.git({"add", ".gitignore"});
    if (c.staged_file) {
      repo.write("s.txt", "staged\n");
      repo.git({"add", "s.txt"});
    }
    if (c.untracked_file) repo.write("u.txt", "untracked\n");
    const auto text = ok_text(working_diff(repo.path()));
    // Parts are searched in order, each from the end of the previous match.
    std::size_t at = 0;
    for (const auto& part : c.expected_parts) {
      const auto found = text.find(part, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": " << part << " in\n" << text;
      at = found + part.size();
    }
    const std::string tail = "\nNew untracked files:\nu.txt\n";
    if (c.untracked_file) {
      // The untracked listing must be the last thing in the text.
      EXPECT_EQ(at, text.size()) << c.name;  // the listing ends the text
    }
    if (c.starts_with_tail) {
      EXPECT_EQ(text, tail) << c.name;
    }
    if (c.expected_parts.empty()) {
      EXPECT_EQ(text, "") << c.name;
    }
    EXPECT_FALSE(contains(text, "debug.log")) << c.name;
  }
}

TEST(Diff, CommitPatchHasTheFullerHeader) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  const auto hash = repo.commit_all("Subject line\n\nBody text.");
  const auto text = ok_text(commit_patch(repo.path(), hash));
  // The patch starts with the fuller header: author and date, then committer and date, then the
  // indented message, "---", the statistics and the diff.
  EXPECT_EQ(text.rfind("commit " + hash + "\nAuthor:     Ada Tester <ada@example.com>\nAuthorDate: ", 0), 0u) << text;
  EXPECT_TRUE(contains(text, "\nCommit:     Ada Tester <ada@example.com>\nCommitDate: ")) << text;
  EXPECT_TRUE(contains(text, "\n    Subject line\n    \n    Body text.\n---\n a.txt | 1 +\n")) << text;
  EXPECT_TRUE(contains(text, "diff --git a/a.txt b/a.txt\n")) << text;
}

}  // namespace
}  // namespace tarn::git
