/*
 * Tests walk_project_tree, which lists a project folder as paths with a folder flag, against the
 * rules Git uses to pick untracked and ignored files. Fixed cases cover ignore files at each
 * level, global excludes from HOME and the XDG folder, linked worktrees, walk order, the entry
 * limit and the JSON form. OutsideFile keeps configuration outside the repository only for the
 * length of a scope. The last test builds 32 random trees with random ignore files and compares
 * the files listed with those from git ls-files, logging each generated ignore file on a mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/exclude_sources.h"
#include "files/tree_walk.h"
#include "platform/child_process.h"
#include "support/test_repo.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;
using test::TestRepo;

// Maps each path to its folder flag. A path emitted twice fails the test, since the map would
// otherwise hide the duplicate. On a walk error the map comes back empty.
std::map<std::string, bool> listing(const std::string& root) {
  auto entries = walk_project_tree(root);
  EXPECT_TRUE(entries.ok()) << entries.error();
  std::map<std::string, bool> out;
  if (!entries.ok()) return out;
  for (const auto& e : entries.value()) EXPECT_TRUE(out.emplace(e.path, e.dir).second) << "listed twice: " << e.path;
  return out;
}

bool lists_anything_under(const std::map<std::string, bool>& entries, const std::string& folder) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const auto& e) { return e.first == folder || e.first.starts_with(folder + "/"); });
}

// A file outside the repository (global configuration, excludes), removed afterwards so that
// later tests in the same process do not see it.
class OutsideFile {
 public:
  OutsideFile(std::string path, const std::string& content) : path_(std::move(path)) { test::write_file(path_, content); }
  ~OutsideFile() { fs::remove(path_); }

 private:
  std::string path_;
};

std::string home() { return platform::get_env("HOME").value(); }
std::string xdg_config() { return platform::get_env("XDG_CONFIG_HOME").value(); }

TEST(TreeWalk, ListsWhatGitWouldTrack) {
  TestRepo repo;
  repo.write(".gitignore", "node_modules/\nbuild/\n!build/keep.txt\n");
  repo.write("node_modules/left-pad/index.js", "x");
  repo.write("build/keep.txt", "x");
  repo.write(".env", "SECRET=1");
  repo.write("src/main.c", "int main;");
  repo.write("nested/.git/HEAD", "ref: refs/heads/main\n");
  repo.write("nested/lib.c", "x");
  fs::create_directories(repo.path() + "/empty");
  fs::create_directory_symlink(repo.path() + "/src", repo.path() + "/src-link");

  // .env is listed because no rule hides it. The nested repository's files appear but its .git
  // does not. The empty folder appears as a folder. The link to src is one non-folder entry and is
  // not followed, so nothing appears under src-link.
  const auto entries = listing(repo.path());
  EXPECT_FALSE(lists_anything_under(entries, "node_modules"));
  EXPECT_FALSE(lists_anything_under(entries, "build")) << "a file cannot be re-included inside an excluded folder";
  EXPECT_FALSE(lists_anything_under(entries, ".git"));
  EXPECT_FALSE(lists_anything_under(entries, "nested/.git"));
  const std::map<std::string, bool> expected = {
      {".gitignore", false}, {".env", false},       {"src", true},         {"src/main.c", false},
      {"nested", true},      {"nested/lib.c", false}, {"empty", true},     {"src-link", false},
  };
  EXPECT_EQ(entries, expected);
}

TEST(TreeWalk, WalkOrderIsDepthFirst) {
  TestRepo repo;
  repo.write("a/b/c.txt", "x");
  repo.write("a/d.txt", "x");
  auto entries = walk_project_tree(repo.path());
  ASSERT_TRUE(entries.ok());
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < entries.value().size(); ++i) position[entries.value()[i].path] = i;
  // A folder comes before its contents, and its first child follows it directly: c.txt is the very
  // next entry after a/b.
  EXPECT_LT(position.at("a"), position.at("a/b"));
  EXPECT_EQ(position.at("a/b") + 1, position.at("a/b/c.txt"));
}

TEST(TreeWalk, HonoursEveryIgnoreSource) {
  TestRepo repo;
  for (const char* name : {"global.tmp", "xdg.bak", "info.out", "dot-ignore.cache", "sub/inner.log", "sub/keep.log", "kept.txt"})
    repo.write(name, "x");
  repo.write(".git/info/exclude", "*.out\n");
  repo.write(".ignore", "*.cache\n");
  repo.write(".gitignore", "*.log\n");
  repo.write("sub/.gitignore", "!keep.log\n");

  {
    // The XDG default applies while core.excludesFile is not set.
    OutsideFile xdg(xdg_config() + "/git/ignore", "*.bak\n");
    // With core.excludesFile unset, the XDG ignore file hides *.bak, and nothing hides *.tmp.
    const auto entries = listing(repo.path());
    EXPECT_FALSE(entries.count("xdg.bak"));
    EXPECT_TRUE(entries.count("global.tmp"));
  }
  {
    OutsideFile global(home() + "/my-excludes", "*.tmp\n");
    // The configured path starts with ~, so it must be expanded against HOME to reach my-excludes.
    OutsideFile config(home() + "/.gitconfig", "[core]\n\texcludesFile = ~/my-excludes\n");
    OutsideFile xdg(xdg_config() + "/git/ignore", "*.bak\n");
    const auto entries = listing(repo.path());
    EXPECT_FALSE(entries.count("global.tmp"));
    EXPECT_TRUE(entries.count("xdg.bak")) << "core.excludesFile replaces the XDG default";
    EXPECT_FALSE(entries.count("info.out"));
    EXPECT_FALSE(entries.count("dot-ignore.cache"));
    EXPECT_FALSE(entries.count("sub/inner.log"));
    // The negation in sub/.gitignore re-includes a file that the parent's *.log hid, because only
    // the file was excluded, not its folder.
    EXPECT_TRUE(entries.count("sub/keep.log"));
    EXPECT_TRUE(entries.count("kept.txt"));
    // .ignore is read as an ignore source, yet it is still listed itself.
    EXPECT_TRUE(entries.count(".ignore"));
  }
}

TEST(TreeWalk, FindsTheExcludesOfALinkedWorktree) {
  TestRepo repo;
  repo.write("a.txt", "x");
  repo.commit_all("first");
  repo.write(".git/info/exclude", "*.out\n");
  // The linked worktree reads its configuration from the shared .git, where include.path pulls in
  // config-extra. Its quoted excludesfile contains a space and is relative, and it resolves
  // against the worktree.
  repo.write(".git/config-extra", "[core]\n  excludesfile = \"extra ignore\"\n");
  repo.git({"config", "include.path", "config-extra"});
  test::TempFolder place("wt");
  const std::string worktree = place.path() + "/linked";
  repo.git({"worktree", "add", "-q", worktree});
  test::write_file(worktree + "/b.out", "x");
  test::write_file(worktree + "/c.skip", "x");
  test::write_file(worktree + "/extra ignore", "*.skip\n");

  const auto folders = find_git_folders(worktree);
  ASSERT_TRUE(folders);
  // Canonical paths keep a symlinked temporary folder from failing the comparison of the shared
  // folder.
  EXPECT_EQ(fs::canonical(folders->common_dir), fs::canonical(repo.path() + "/.git"));
  EXPECT_EQ(configured_excludes_file(worktree), worktree + "/extra ignore");
  const auto entries = listing(worktree);
  EXPECT_FALSE(entries.count("b.out"));
  EXPECT_FALSE(entries.count("c.skip"));
  EXPECT_TRUE(entries.count("a.txt"));
  EXPECT_FALSE(entries.count(".git"));
}

TEST(TreeWalk, StopsAtTheLimitAndFailsOnlyForTheStartingFolder) {
  TestRepo repo;
  for (int i = 0; i < 10; ++i) repo.write("f" + std::to_string(i), "x");
  // The second argument caps the entries: ten files give four, and the result still counts as
  // success.
  auto capped = walk_project_tree(repo.path(), 4);
  ASSERT_TRUE(capped.ok());
  EXPECT_EQ(capped.value().size(), 4u);

  auto missing = walk_project_tree(repo.path() + "/nowhere");
  ASSERT_FALSE(missing.ok());
  // A missing starting folder is an error carrying the system's message.
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(TreeWalk, EntryJsonKeysInOrder) {
  TreeEntry entry{"a/b", true};
  EXPECT_EQ(std::move(entry).to_json().dump(), R"({"path":"a/b","dir":true})");
}

// ---- Differential test against Git on random trees and ignore files ----

class RandomProject {
 public:
  explicit RandomProject(unsigned seed) : rng_(seed) {}

  // Names chosen so that patterns hit them often, with characters that need escaping.
  const std::vector<std::string> names = {"a",    "b",   "ab",   "x.txt", "y.log", "z.o",  "build", "doc",
                                          "Foo",  "#h",  "!b",   "sp ace", "t ",   "a*b",  "[x]",  ".hidden"};

  // n must be at least 1, since the range drawn is 0 to n - 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  // pick(100) is 0 to 99, so chance(25) holds for 25 of the 100 possible draws.
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }

  std::string component() {
    static const std::vector<std::string> globs = {"?",  "*.txt", "*.log", "[a-c]", "[!a]*", "a?",   "*b",
                                                   "\\#h", "\\!b",  "t\\ ",  "a\\*b", "\\[x]", "[[:alpha:]]?*", "F*",
                                                   "*o*", "b*",    "[xyz].*", "a[*]b"};
    // A lone "*" or "**" hides most of a small tree, so they come up rarely.
    if (chance(6)) return chance(50) ? "*" : "**";
    return chance(50) ? names[pick(names.size())] : globs[pick(globs.size())];
  }

  std::string pattern_line() {
    std::string p;
    const std::size_t parts = 1 + pick(3);
    for (std::size_t i = 0; i < parts; ++i) p += (i ? "/" : "") + component();
    if (chance(15)) p = "/" + p;
    if (chance(10)) p = "**/" + p;
    if (chance(10)) p += "/**";
    if (chance(25)) p += "/";
    if (chance(25)) p = "!" + p;
    // Trailing spaces, which Git drops unless escaped, and CRLF endings exercise line cleanup.
    if (chance(5)) p += "  ";
    if (chance(5)) p = "# " + p;
    return p + (chance(5) ? "\r\n" : "\n");
  }

  std::string ignore_text() {
    std::string text;
    const std::size_t lines = 1 + pick(5);
    for (std::size_t i = 0; i < lines; ++i) text += pattern_line();
    return text;
  }

  // Files, folders, links and ignore files under `folder`; returns a description for failures.
  void fill(const std::string& root, const std::string& rel, int depth, std::ostringstream& log) {
    // Each folder, the top one included, gets its own .gitignore 40% of the time, and the file is
    // logged.
    if (chance(40)) write(root, rel + ".gitignore", ignore_text(), log);
    // The top folder gets 6 to 13 tries and deeper folders 1 to 6. Names repeat, so fewer entries
    // may result.
    const std::size_t count = depth == 0 ? 6 + pick(8) : 1 + pick(6);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = names[pick(names.size())];
      const std::string path = rel + name;
      // symlink_status also sees dangling links, so a name already used by a link, file or folder
      // is skipped, not overwritten.
      if (fs::exists(fs::symlink_status(root + "/" + path))) continue;
      if (depth < 3 && chance(35)) {
        fs::create_directories(root + "/" + path);
        fill(root, path + "/", depth + 1, log);
      } else if (chance(8)) {
        // The target is relative to the link's folder. "." loops back to that folder, and a name
        // may point at an entry that is never made.
        fs::create_symlink(chance(50) ? "." : names[pick(names.size())], root + "/" + path);
      } else {
        test::write_file(root + "/" + path, "x");
      }
    }
  }

  void write(const std::string& root, const std::string& rel, const std::string& text, std::ostringstream& log) {
    test::write_file(root + "/" + rel, text);
    log << "--- " << rel << "\n" << text;
  }

 private:
  std::mt19937 rng_;
};

std::set<std::string> git_file_listing(const std::string& folder) {
  // --cached with --others and --exclude-standard lists tracked files plus the untracked files
  // that no standard ignore source hides. Under -z, each name ends with a NUL.
  const auto run = test::run_git_in(folder, {"ls-files", "-z", "--cached", "--others", "--exclude-standard"});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string& out = run.out;
  std::set<std::string> files;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\0', start);
    files.insert(out.substr(start, end - start));
    start = end + 1;
  }
  return files;
}

TEST(TreeWalk, AgreesWithGitOnRandomTrees) {
  // Fixed seeds make each tree reproducible from the seed printed on failure.
  for (unsigned seed = 1; seed <= 32; ++seed) {
    RandomProject gen(seed);
    test::TempFolder repo("diff");
    ASSERT_EQ(test::run_git_in(repo.path(), {"init", "-q"}).code, 0);
    std::ostringstream log;
    gen.fill(repo.path(), "", 0, log);
    if (gen.chance(30)) gen.write(repo.path(), ".git/info/exclude", gen.ignore_text(), log);
    std::optional<OutsideFile> global;
    if (gen.chance(30)) {
      const std::string text = gen.ignore_text();
      // The XDG file applies because core.excludesFile is unset. The optional removes the file
      // when the iteration ends.
      global.emplace(xdg_config() + "/git/ignore", text);
      log << "--- (global)\n" << text;
    }
    // Tracked files come from `git add -A`, which applies the same rules.
    if (gen.chance(50)) {
      ASSERT_EQ(test::run_git_in(repo.path(), {"add", "-A"}).code, 0);
    }

    auto entries = walk_project_tree(repo.path());
    ASSERT_TRUE(entries.ok());
    std::set<std::string> ours;
    for (const auto& e : entries.value())
      if (!e.dir) ours.insert(e.path);
    const auto git = git_file_listing(repo.path());
    if (ours != git) {
      std::ostringstream diff;
      for (const auto& p : ours)
        if (!git.count(p)) diff << "  only listed here: " << p << "\n";
      for (const auto& p : git)
        if (!ours.count(p)) diff << "  only Git lists: " << p << "\n";
      ADD_FAILURE() << "seed " << seed << "\n" << diff.str() << log.str();
    }
  }
}

}  // namespace
}  // namespace tarn::files
