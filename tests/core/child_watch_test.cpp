/*
 * Checks run_child when a ChildWatch is passed: standard error reaches on_error_output while the
 * child still runs, and a shared ChildStopper can end the child from inside that callback or keep
 * it from starting at all. A watch that nobody stops ends exactly as a run without one.
 */
#include <gtest/gtest.h>

#include <variant>

#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace tarn::platform {
namespace {

// Runs the script through sh -c, so each test states the child's behaviour as one shell line.
ChildSpec shell(const std::string& script) {
  ChildSpec spec;
  spec.program = "sh";
  spec.args = {"-c", script};
  return spec;
}

TEST(ChildWatch, ReportsStandardErrorWhileTheChildRunsAndEndsIt) {
  ChildStopper stopper;
  std::string seen;
  ChildWatch watch;
  watch.stopper = &stopper;
  // The child waits for ever (no time limit of its own); what it wrote first is what ends it.
  watch.on_error_output = [&](std::string_view piece) {
    seen.append(piece);
    if (seen.find("ready\n") != std::string::npos) stopper.stop();
  };
  auto run = run_child(shell("echo out; echo ready >&2; exec tail -f /dev/null"), watch);
  auto& exit = std::get<ChildExit>(run);
  // A stopped child reports code -1, yet everything it wrote before the stop is still collected in
  // out and err.
  EXPECT_EQ(exit.code, -1);
  EXPECT_EQ(exit.out, "out\n");
  EXPECT_EQ(exit.err, "ready\n");
  EXPECT_EQ(seen, "ready\n");
  EXPECT_TRUE(stopper.stop_requested());
}

TEST(ChildWatch, AStopBeforeTheStartStartsNothing) {
  test::TempFolder folder;
  ChildStopper stopper;
  stopper.stop();
  ChildWatch watch;
  watch.stopper = &stopper;
  // The stopper was set before the call, so the child is never started and the file is never
  // created.
  auto run = run_child(shell("touch '" + folder / "ran" + "'"), watch);
  EXPECT_EQ(std::get<ChildExit>(run).code, -1);
  auto probe = run_child(shell("test -e '" + folder / "ran" + "'"));
  // test -e exits 1 only when the file is absent, which shows that the stopped run never executed
  // its script.
  EXPECT_EQ(std::get<ChildExit>(probe).code, 1);
}

TEST(ChildWatch, ARunNobodyStopsEndsAsAPlainRunDoes) {
  ChildStopper stopper;
  ChildWatch watch;
  watch.stopper = &stopper;
  auto watched = run_child(shell("echo out; echo err >&2; exit 3"), watch);
  auto plain = run_child(shell("echo out; echo err >&2; exit 3"));
  const auto& a = std::get<ChildExit>(watched);
  const auto& b = std::get<ChildExit>(plain);
  EXPECT_EQ(std::tie(a.code, a.out, a.err), std::tie(b.code, b.out, b.err));
  EXPECT_EQ(a.code, 3);
  EXPECT_FALSE(stopper.stop_requested());
}

}  // namespace
}  // namespace tarn::platform
