/*
 * Tests that file commands refuse any path that would reach outside the repository, whether
 * through a symbolic link, "..", or an embedded NUL. ClonedWithOutwardLinks builds a clone whose
 * committed links point both outward and inward, and outside_state snapshots every file next to
 * the clone so each test can show that nothing outside changed. The last test calls real_location,
 * resolve_contained_path and lies_within directly, showing how links are followed and how
 * containment is decided component by component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/contained_path.h"
#include "support/commands.h"
#include "support/temp_folder.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::describe;

// Every outward-reaching command must fail with exactly this message, whatever operation it tried.
constexpr const char* kStayInside = "Paths must stay inside the repository.";

// A repository whose history holds links that lead out of it, cloned beside the files they
// point at: what anyone gets by cloning a stranger's repository.
struct ClonedWithOutwardLinks {
  // All fixtures live in this one folder: the outside targets, the source repository and its
  // clone, so links written as ".." from the clone reach these outside files.
  test::TempFolder place{"links"};
  std::string clone;

  // The links are committed in source and then cloned, so they arrive in the clone through Git
  // checkout, the same way they would from any repository someone else made. victim.txt and
  // outside/secret.txt are the outside targets. inner.md and innerdir point inside, and
  // dangling.md points at a file that does not exist.
  ClonedWithOutwardLinks() {
    test::write_file(place / "victim.txt", "secret\n");
    test::write_file(place / "outside/secret.txt", "outside\n");
    const std::string source = place / "source";
    fs::create_directories(source);
    test::run_git_in(source, {"init", "-q", "-b", "main"});
    test::write_file(source + "/docs/readme.md", "inside\n");
    fs::create_symlink("../victim.txt", source + "/notes.md");
    fs::create_symlink("..", source + "/up");
    fs::create_symlink("../outside", source + "/linkdir");
    fs::create_symlink("/proc/self/environ", source + "/env");
    fs::create_symlink("docs/readme.md", source + "/inner.md");
    fs::create_symlink("docs", source + "/innerdir");
    fs::create_symlink("../nowhere.txt", source + "/dangling.md");
    test::run_git_in(source, {"add", "-A"});
    test::run_git_in(source, {"commit", "-q", "-m", "links"});
    clone = place / "clone";
    test::run_git_in(place.path(), {"clone", "-q", "source", "clone"});
  }

  // Everything outside the clone that a call could reach through its links.
  std::string outside_state() const {
    std::string state;
    for (const auto& entry : fs::recursive_directory_iterator(place.path())) {
      const auto relative = entry.path().lexically_relative(place.path()).string();
      // A prefix test: anything whose relative path starts with "clone" or "source" is skipped.
      if (relative.rfind("clone", 0) == 0 || relative.rfind("source", 0) == 0) continue;
      const bool file = entry.is_regular_file() && !entry.is_symlink();
      state += relative + (file ? "=" + test::read_file(entry.path().string()) : "") + "\n";
    }
    return state;
  }
};

TEST(HostilePaths, LinksLeadingOutOfTheRepositoryAreRefused) {
  ClonedWithOutwardLinks repo;
  // Makes sure the checkout really produced links; otherwise the refusals below would prove
  // nothing.
  ASSERT_TRUE(fs::is_symlink(repo.clone + "/up"));
  const auto before = repo.outside_state();

  struct Case {
    const char* name;
    const char* command;
    nlohmann::json args;
  };
  // The cases cover reading, writing, creating, moving both ways, trashing and diffing, each
  // routed through a link or "..": a link to a file, a link to a folder, a link whose target does
  // not exist, and a direct parent path.
  const Case cases[] = {
      {"read through a file link", "read_file", {{"file", "notes.md"}}},
      {"read through a folder link", "read_file", {{"file", "up/victim.txt"}}},
      {"read a link to the program's environment", "read_file_base64", {{"file", "env"}}},
      {"read bytes through a file link", "read_file_base64", {{"file", "notes.md"}}},
      {"read through a link that points at nothing outside", "read_file", {{"file", "dangling.md"}}},
      {"overwrite through a file link", "write_file", {{"file", "notes.md"}, {"content", "pwned"}}},
      {"write through a folder link", "write_file", {{"file", "linkdir/secret.txt"}, {"content", "pwned"}}},
      {"create a file through a link that points at nothing",
       "write_file", {{"file", "dangling.md"}, {"content", "planted"}}},
      {"create a file beside the clone", "create_file", {{"file", "up/planted.txt"}}},
      {"create a folder beside the clone", "create_folder", {{"folder", "up/planted"}}},
      {"move a file out", "rename_path", {{"from", "docs/readme.md"}, {"to", "linkdir/moved.txt"}}},
      {"move an outside file in", "rename_path", {{"from", "linkdir/secret.txt"}, {"to", "stolen.txt"}}},
      {"trash an outside file", "delete_path", {{"target", "linkdir/secret.txt"}}},
      {"trash the folder above", "delete_path", {{"target", "up/clone"}}},
      {"diff an outside file as untracked", "get_file_diff",
       {{"file", "up/victim.txt"}, {"staged", false}, {"untracked", true}, {"ignoreWhitespace", false}}},
      {"diff a parent path as untracked", "get_file_diff",
       {{"file", "../victim.txt"}, {"staged", false}, {"untracked", true}, {"ignoreWhitespace", false}}},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args["path"] = repo.clone;
    const auto outcome = call(c.command, args);
    EXPECT_FALSE(outcome.ok) << c.name << ": " << describe(outcome);
    EXPECT_EQ(outcome.value, kStayInside) << c.name;
  }
  // With the snapshot unchanged, no refused case wrote, created or removed anything outside. The
  // two checks that follow show that neither direction of move happened inside the clone either.
  EXPECT_EQ(repo.outside_state(), before);
  EXPECT_FALSE(fs::exists(repo.clone + "/stolen.txt"));
  EXPECT_TRUE(fs::exists(repo.clone + "/docs/readme.md"));
}

// Links that stay inside keep working, and renaming or trashing a link moves the link itself.
TEST(HostilePaths, LinksStayingInsideWorkAndNamesActOnTheLinkItself) {
  // A fresh clone, so the earlier test's calls cannot affect this one.
  ClonedWithOutwardLinks repo;
  const auto before = repo.outside_state();
  const nlohmann::json at = {{"path", repo.clone}};
  auto with = [&](nlohmann::json args) {
    args["path"] = repo.clone;
    return args;
  };

  // inner.md leads to docs/readme.md inside the clone, so reading it follows the link and returns
  // that file's text.
  auto read = call("read_file", with({{"file", "inner.md"}}));
  ASSERT_TRUE(read.ok) << describe(read);
  EXPECT_EQ(read.value["text"], "inside\n");
  // Writing through the innerdir link to a folder lands in docs/readme.md, as the next check
  // confirms.
  EXPECT_TRUE(call("write_file", with({{"file", "innerdir/readme.md"}, {"content", "changed\n"}})).ok);
  EXPECT_EQ(test::read_file(repo.clone + "/docs/readme.md"), "changed\n");

  // Git shows an untracked link as the text of the link, never what it points at.
  const auto diff = call("get_file_diff", with({{"file", "notes.md"}, {"staged", false}, {"untracked", true},
                                                {"ignoreWhitespace", false}}));
  ASSERT_TRUE(diff.ok) << describe(diff);
  // Turns the diff result back into a plain string so its text can be searched.
  const auto diff_text = nlohmann::json::parse(diff.dump()).get<std::string>();
  EXPECT_NE(diff_text.find("+../victim.txt"), std::string::npos) << diff_text;
  EXPECT_EQ(diff_text.find("secret"), std::string::npos) << diff_text;

  // Renaming notes.md moves the link itself: the new name is still a link, and victim.txt outside
  // stays where it was.
  EXPECT_TRUE(call("rename_path", with({{"from", "notes.md"}, {"to", "renamed.md"}})).ok);
  EXPECT_TRUE(fs::is_symlink(repo.clone + "/renamed.md"));
  const auto trashed = call("delete_path", with({{"target", "renamed.md"}}));
  EXPECT_TRUE(trashed.ok) << describe(trashed);
  // Trashing "up" removes the link, not the parent folder it points to, which would contain the
  // clone itself.
  const auto trashed_up = call("delete_path", with({{"target", "up"}}));
  EXPECT_TRUE(trashed_up.ok) << describe(trashed_up);
  // symlink_status looks at the link and not its target; a plain exists call would follow "up" to
  // the parent folder and always be true.
  EXPECT_FALSE(fs::exists(fs::symlink_status(repo.clone + "/up")));
  EXPECT_TRUE(fs::exists(repo.clone + "/docs/readme.md"));
  EXPECT_EQ(repo.outside_state(), before);

  // The walk lists links as entries and never enters one.
  const auto tree = call("list_tree", at);
  ASSERT_TRUE(tree.ok) << describe(tree);
  bool saw_linkdir = false;
  for (const auto& entry : nlohmann::json::parse(tree.dump())) {
    const auto path = entry["path"].get<std::string>();
    // No listed path begins inside a linked folder, whether its target is outside the clone
    // (linkdir) or inside it (innerdir).
    EXPECT_NE(path.rfind("linkdir/", 0), 0u) << path;
    EXPECT_NE(path.rfind("innerdir/", 0), 0u) << path;
    if (path == "linkdir") {
      saw_linkdir = true;
      // A link to a folder is listed as a non-folder entry, which is why the walk never descends
      // into it.
      EXPECT_EQ(entry["dir"], false);
    }
  }
  EXPECT_TRUE(saw_linkdir);
}

// The system reads a path only up to a NUL, so a path argument holding one would act on another
// file than every check saw: it is refused before anything runs.
TEST(HostilePaths, NulInAnyPathArgumentIsRefused) {
  test::TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("one");
  repo.write("a.txt", "changed\n");
  // A one-character string made of a single NUL, built with an explicit length because a literal
  // would end before it.
  const std::string nul("\0", 1);

  struct Case {
    const char* command;
    nlohmann::json args;
    const char* key;
  };
  // Each row puts the NUL in a different kind of argument: the repository path, a file, a list
  // element and a rename target. In every case the text before the NUL names a real or harmful
  // target.
  const Case cases[] = {
      {"write_file", {{"path", repo.path() + "/a.txt" + nul}, {"file", "b.txt"}, {"content", "pwned"}}, "path"},
      {"read_file", {{"path", repo.path()}, {"file", "/etc/passwd" + nul}}, "file"},
      {"open_repo", {{"path", repo.path() + nul + "x"}}, "path"},
      {"stage_files", {{"path", repo.path()}, {"files", {"a.txt" + nul + "b"}}}, "files"},
      {"rename_path", {{"path", repo.path()}, {"from", "a.txt"}, {"to", "b.txt" + nul}}, "to"},
  };
  for (const auto& c : cases) {
    const auto outcome = call(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command << ": " << describe(outcome);
    // The refusal names the argument key and the command, so the check runs on each argument
    // before the command does anything.
    EXPECT_EQ(outcome.value, std::string("Invalid argument `") + c.key + "` for command `" + c.command +
                                 "`: invalid value: a path holding a NUL character, expected a path");
  }
  // Nothing changed: a.txt keeps its unstaged edit, b.txt was never created, and nothing was
  // staged.
  EXPECT_EQ(repo.read("a.txt"), "changed\n");
  EXPECT_FALSE(repo.exists("b.txt"));
  EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "");
}

TEST(HostilePaths, RealLocationFollowsLinksAsTheSystemDoes) {
  test::TempFolder place("real");
  fs::create_directories(place / "repo/sub");
  // The target "sub/.." is resolved from where the link sits: repo/sub, then up one level, which
  // is repo itself.
  fs::create_symlink("sub/..", place / "repo/back");
  fs::create_symlink("loop2", place / "repo/loop1");
  fs::create_symlink("loop1", place / "repo/loop2");
  // The expected paths are built from the fully resolved repository folder, so they can equal
  // real_location's results, which have every link resolved.
  const fs::path repo = fs::canonical(place / "repo");

  // back/x resolves to repo/x; the last argument true means a link in the final component is
  // followed too.
  EXPECT_EQ(*files::real_location(repo / "back/x", true), repo / "x");
  // With false the final link is left alone, so loop1 resolves to itself despite the cycle.
  EXPECT_EQ(*files::real_location(repo / "loop1", false), repo / "loop1");
  EXPECT_FALSE(files::real_location(repo / "loop1", true));
  // loop1 is not the final component here, so it is followed, and the cycle ends in the system's
  // link-loop error text.
  EXPECT_EQ(files::resolve_contained_path(repo.string(), "loop1/x", files::FinalLink::acted_on).error(),
            "Too many levels of symbolic links");

  // Containment is decided by whole path components: a folder contains itself, "/repo2" is not
  // inside "/repo" despite the shared prefix, a parent is never inside its child, and the root
  // contains every path.
  EXPECT_TRUE(files::lies_within("/repo", "/repo"));
  EXPECT_TRUE(files::lies_within("/repo", "/repo/a/b"));
  EXPECT_FALSE(files::lies_within("/repo", "/repo2"));
  EXPECT_FALSE(files::lies_within("/repo/a", "/repo"));
  EXPECT_TRUE(files::lies_within("/", "/anything"));
}

}  // namespace
}  // namespace tarn
