/*
 * Tests the commit-graph feature at two levels. First come the plain helpers: one decides from the
 * entries under objects/info whether a finished graph is there, and one parses the two paths Git
 * prints. Then come the commands write_commit_graph, commit_graph_state, commit_graph_progress and
 * cancel_commit_graph, run against real repositories through call, which takes a command name and
 * JSON arguments and returns an Outcome with ok and value. state_of wraps the state query, and
 * kNoGraph and kGraph are its two idle answers. The cancel test runs the write on its own thread,
 * holds it still with a FIFO, and uses an Ending guard so the thread is cancelled and joined on
 * every way out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "git/commit_graph.h"
#include "support/commands.h"
#include "support/test_repo.h"
#include "support/wait_for.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TempFolder;
using test::TestRepo;

// A finished single file or a chain file counts as a graph. Lock files, temporary graphs and graph
// files without their chain file do not.
TEST(CommitGraph, WhichEntriesHoldOne) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    bool holds;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"other information only", {"packs", "alternates", "exclude"}, false},
      {"the single file", {"packs", "commit-graph"}, true},
      {"a chain", {"commit-graphs/commit-graph-chain", "commit-graphs/graph-0123abcd.graph"}, true},
      {"a lock left by a write", {"commit-graph.lock"}, false},
      {"a chain still being written",
       {"commit-graphs/commit-graph-chain.lock", "commit-graphs/tmp_graph_a1B2c3"},
       false},
      {"graphs without their chain", {"commit-graphs/graph-0123abcd.graph"}, false},
  };
  // Entries are names relative to objects/info, as info_entries lists them, so a
  // "commit-graphs/..." entry stands for a file in the chain folder.
  for (const auto& c : cases) EXPECT_EQ(holds_commit_graph(c.entries), c.holds) << c.name;
}

// Relative paths Git prints are joined to the given folder without being normalised, so
// "../.git/objects" with "/r" becomes "/r/../.git/objects". Absolute paths, as a linked worktree
// prints, are kept as they are. Output with fewer than two lines gives nullopt.
TEST(CommitGraph, PathsGitGives) {
  struct Case {
    const char* name;
    std::string output;
    std::optional<std::string> objects, index_lock;
  };
  const Case cases[] = {
      {"relative to the folder", ".git/objects\n.git/index.lock\n", "/r/.git/objects", "/r/.git/index.lock"},
      {"from a subfolder", "../.git/objects\n../.git/index.lock\n", "/r/../.git/objects", "/r/../.git/index.lock"},
      {"a linked worktree", "/m/.git/objects\n/m/.git/worktrees/w/index.lock\n", "/m/.git/objects",
       "/m/.git/worktrees/w/index.lock"},
      {"no line end at the end", ".git/objects\n.git/index.lock", "/r/.git/objects", "/r/.git/index.lock"},
      {"one line", ".git/objects\n", std::nullopt, std::nullopt},
      {"nothing", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // "/r" plays the folder Git was run in.
    const auto paths = parse_graph_paths(c.output, "/r");
    ASSERT_EQ(paths.has_value(), c.objects.has_value()) << c.name;
    if (!paths) continue;
    EXPECT_EQ(paths->objects_folder, *c.objects) << c.name;
    EXPECT_EQ(paths->index_lock, *c.index_lock) << c.name;
  }
}

// Everything below objects/info, as paths relative to it.
std::vector<std::string> info_entries(const TestRepo& repo) {
  std::vector<std::string> out;
  // A linked worktree reads this same objects folder of the main repository, which is why the
  // worktree sees the graph later in the test.
  const std::filesystem::path info = repo.path() + "/.git/objects/info";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(info))
    out.push_back(std::filesystem::relative(entry.path(), info).string());
  return out;
}

nlohmann::json state_of(const std::string& path) {
  // A failed query is reported as a test failure, but its value is still returned so the caller's
  // comparison also shows what came back.
  auto outcome = call("commit_graph_state", {{"path", path}});
  EXPECT_TRUE(outcome.ok) << describe(outcome);
  return outcome.value;
}

const nlohmann::json kNoGraph = {{"exists", false}, {"writing", false}};
const nlohmann::json kGraph = {{"exists", true}, {"writing", false}};

// Commit i adds a new file stepi.txt, so count commits go on top of whatever HEAD already holds.
void commit_steps(const TestRepo& repo, int count) {
  for (int i = 1; i <= count; ++i) repo.commit_files({{"step" + std::to_string(i) + ".txt", "step\n"}}, "Step");
}

// The linked worktree is made before the write so the state can be checked from a worktree as well
// as from the main folder.
TEST(CommitGraph, WriteLeavesAGraphGitAccepts) {
  TestRepo repo;
  commit_steps(repo, 3);
  TempFolder linked("linked");
  repo.git({"worktree", "add", "-q", "-b", "other", linked / "w"});
  EXPECT_EQ(state_of(repo.path()), kNoGraph);

  const auto written = call("write_commit_graph", {{"path", repo.path()}});
  ASSERT_TRUE(written.ok) << describe(written);
  // A successful write answers with null.
  EXPECT_EQ(written.value, nullptr);

  // A single entry shows the write made one graph file, not a chain, and left no lock or temporary
  // file behind.
  EXPECT_EQ(info_entries(repo), std::vector<std::string>{"commit-graph"});
  // Git's own verify exiting with 0 shows Git accepts the file that was written.
  EXPECT_EQ(repo.try_git({"commit-graph", "verify"}).code, 0);
  EXPECT_EQ(state_of(repo.path()), kGraph);
  EXPECT_EQ(state_of(linked / "w"), kGraph);
  // Progress is null when no write is running.
  EXPECT_EQ(call("commit_graph_progress", {{"path", repo.path()}}).value, nullptr);
}

// Each arrange puts a fresh repository into a state the write must refuse. The refusal text comes
// back as the Outcome's value, and no graph may be left behind.
TEST(CommitGraph, RefusesWhileAnotherOperationIsUnderWay) {
  struct Case {
    const char* name;
    void (*arrange)(const TestRepo&);
    const char* refusal;
  };
  const Case cases[] = {
      {"another program holds the index lock",
       [](const TestRepo& r) {
         commit_steps(r, 1);
         // An empty index.lock file is enough to stand for another Git program at work.
         r.write(".git/index.lock", "");
       },
       "Another Git program is working in this repository. Try again when it has finished."},
      {"a merge stopped on a conflict",
       [](const TestRepo& r) {
         r.diverge("a.txt", "base\n", "ours\n", "theirs\n");
         // The merge of side is expected to stop, leaving the in-progress merge the write must
         // refuse.
         EXPECT_NE(r.try_git({"merge", "side"}).code, 0);
       },
       "A merge is in progress in this repository. Finish or abort it first."},
  };
  for (const auto& c : cases) {
    TestRepo repo;
    c.arrange(repo);
    const auto written = call("write_commit_graph", {{"path", repo.path()}});
    EXPECT_FALSE(written.ok) << c.name;
    EXPECT_EQ(written.value, c.refusal) << c.name;
    EXPECT_EQ(state_of(repo.path()), kNoGraph) << c.name;
  }
}

// The tree of the newest commit on `held` is replaced by a FIFO where its loose object was. Git
// computes the changed paths of the five commits below it and reports them, then waits to open
// that tree until it is ended: the write is certainly under way when the test cancels it.
void hold_the_write_in_its_last_commit(const TestRepo& repo) {
  commit_steps(repo, 5);
  repo.git({"checkout", "-q", "-b", "held"});
  repo.commit_files({{"held.txt", "held\n"}}, "Held");
  repo.git({"checkout", "-q", "main"});
  const auto tree = repo.rev("held^{tree}");
  // A loose object is stored at objects/<first two hex characters>/<the rest>. If the tree were
  // packed, the remove would fail and the assertion would stop the test.
  const auto object = repo.path() + "/.git/objects/" + tree.substr(0, 2) + "/" + tree.substr(2);
  ASSERT_TRUE(std::filesystem::remove(object));
  // Reading a FIFO blocks until a writer opens it, and none ever does, so Git stalls when it
  // reaches this tree.
  ASSERT_EQ(::mkfifo(object.c_str(), 0600), 0);
}

TEST(CommitGraph, CancelEndsARunningWriteAndLeavesNothingBehind) {
  TestRepo repo;
  hold_the_write_in_its_last_commit(repo);
  const nlohmann::json path = {{"path", repo.path()}};

  std::optional<Outcome> written;
  // written is set only by the writer thread and read only after join, which orders the two
  // accesses.
  std::thread writer([&] { written = call("write_commit_graph", path); });
  // Whatever fails below, the writer is ended before the repository goes.
  struct Ending {
    std::thread& writer;
    const nlohmann::json& path;
    // The destructor runs on every way out, including an ASSERT returning early. It cancels first
    // because the Git blocked on the FIFO would otherwise never end and join would hang.
    ~Ending() {
      if (!writer.joinable()) return;
      call("cancel_commit_graph", path);
      writer.join();
    }
  } ending{writer, path};

  const nlohmann::json held_at = {{"phase", "Computing commit changed paths Bloom filters"}, {"percent", 83}};
  // The test waits up to 60 seconds for progress to report exactly the held phase and percent,
  // which the stalled Git keeps steady.
  ASSERT_TRUE(test::holds_within([&] { return nlohmann::json(call("commit_graph_progress", path).value) == held_at; },
                                 std::chrono::seconds(60)));
  // Mid-write there is no graph yet, but writing is true.
  EXPECT_EQ(state_of(repo.path()), (nlohmann::json{{"exists", false}, {"writing", true}}));
  // A second write on the same repository is refused while the first is running.
  const auto second = call("write_commit_graph", path);
  EXPECT_EQ(describe(second), R"(error "Tarn is already speeding up this repository's history.")");

  // The cancel call itself answers ok with null. The cancelled write's own answer is the error
  // checked below.
  const auto cancelled = call("cancel_commit_graph", path);
  EXPECT_EQ(describe(cancelled), "ok null");
  // After this join the thread is no longer joinable, so the Ending guard does nothing.
  writer.join();
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(describe(*written), R"(error "Speeding up the history was cancelled.")");
  // An empty objects/info shows the cancel removed every lock and temporary file the write had
  // made.
  EXPECT_EQ(info_entries(repo), std::vector<std::string>{});
  EXPECT_EQ(state_of(repo.path()), kNoGraph);
  EXPECT_EQ(call("commit_graph_progress", path).value, nullptr);
}

}  // namespace
}  // namespace tarn::git
