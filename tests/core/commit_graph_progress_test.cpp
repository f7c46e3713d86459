/*
 * Tests two readers of the standard error of git commit-graph write. latest_write_progress picks
 * the newest complete progress report as a phase name with an optional percent.
 * error_output_without_progress strips the reports so only real messages remain. The fixtures show
 * that a report under way ends in "\r" and a finished one in ", done.\n". In a narrow terminal the
 * phase name sits alone on one line, and the percents follow on later ones.
 */
#include <gtest/gtest.h>

#include "git/commit_graph_progress.h"

namespace tarn::git {
namespace {

// Standard error of `git commit-graph write --reachable --changed-paths --progress` on a
// repository of 204 commits, with GIT_PROGRESS_DELAY=0; "split" ones ran with COLUMNS=40.
constexpr std::string_view kCollected = "Collecting referenced commits: 1, done.\n";
constexpr std::string_view kLoaded =
    "Loading known commits in commit graph: 100% (1/1)\rLoading known commits in commit graph: 100% (1/1), done.\n";
constexpr std::string_view kExpanded = "Expanding reachable commits in commit graph: 204, done.\n";
constexpr std::string_view kBloomStart =
    "Computing commit changed paths Bloom filters:   0% (1/204)\rComputing commit changed paths Bloom filters:   1% "
    "(3/204)\r";
constexpr std::string_view kBloomMiddle = "Computing commit changed paths Bloom filters:  45% (92/204)\r";
constexpr std::string_view kWritten =
    "Writing out commit graph in 6 passes:  99% (1212/1224)\rWriting out commit graph in 6 passes: 100% "
    "(1224/1224)\rWriting out commit graph in 6 passes: 100% (1224/1224), done.\n";
constexpr std::string_view kSplitLoaded =
    "Loading known commits in commit graph:  \n  100% (1/1)\r  100% (1/1), done.\n";
constexpr std::string_view kSplitClearing =
    "Clearing commit marks in commit graph:  \n    0% (1/204)\r   52% (107/204)\r";
constexpr std::string_view kLockFailure =
    "fatal: Unable to create '/tmp/r/.git/objects/info/commit-graph.lock': File exists.\n"
    "\n"
    "Another git process seems to be running in this repository, e.g.\n"
    "an editor opened by 'git commit'. Please make sure all processes\n"
    "are terminated then try again. If it still fails, a git process\n"
    "may have crashed in this repository earlier:\n"
    "remove the file manually to continue.\n";

// Concatenates the fixture pieces in the given order.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (auto piece : pieces) out += piece;
  return out;
}

TEST(CommitGraphProgress, LatestReport) {
  struct Case {
    const char* name;
    std::string error_output;
    std::optional<WriteProgress> expected;
  };
  const std::string expanding = "Expanding reachable commits in commit graph";
  const std::string bloom = "Computing commit changed paths Bloom filters";
  // A trailing unfinished piece is ignored, so "Bl" after the 45% report still yields 45. A count
  // with no percent, such as 204 or 123456, gives a phase with no percent. Messages after the
  // reports leave the last report in place, and messages alone give nothing.
  const Case cases[] = {
      {"nothing yet", "", std::nullopt},
      {"a line not finished yet", "Collecting referenced commits: 1", std::nullopt},
      {"a count without a total", joined({kCollected, "Expanding reachable commits in commit graph: 123456\r"}),
       WriteProgress{expanding, std::nullopt}},
      {"a finished count", joined({kCollected, kLoaded, kExpanded}), WriteProgress{expanding, std::nullopt}},
      {"the first percent of a phase", joined({kCollected, kLoaded, kExpanded, kBloomStart}), WriteProgress{bloom, 1}},
      {"the newest of several", joined({kBloomStart, kBloomMiddle}), WriteProgress{bloom, 45}},
      {"the newest finished one, not the piece after it", joined({kBloomMiddle, "Computing commit changed paths Bl"}),
       WriteProgress{bloom, 45}},
      {"a finished phase", joined({kBloomMiddle, kWritten}),
       WriteProgress{"Writing out commit graph in 6 passes", 100}},
      {"a report split over two lines", joined({kCollected, kSplitLoaded}),
       WriteProgress{"Loading known commits in commit graph", 100}},
      {"a split report under way", joined({kSplitLoaded, kExpanded, kSplitClearing}),
       WriteProgress{"Clearing commit marks in commit graph", 52}},
      {"errors after the reports", joined({kExpanded, kLockFailure}), WriteProgress{expanding, std::nullopt}},
      {"errors alone", std::string(kLockFailure), std::nullopt},
  };
  // Within kBloomStart both 0% and 1% are complete, and the newer 1% wins.
  for (const auto& c : cases) EXPECT_EQ(latest_write_progress(c.error_output), c.expected) << c.name;
}

TEST(CommitGraphProgress, ErrorOutputWithoutTheReports) {
  struct Case {
    const char* name;
    std::string error_output;
    std::string expected;
  };
  // Reports, both whole and split, vanish entirely. The blank line inside the lock failure and the
  // final line end are removed. A warning between split reports survives, as does a last line that
  // has no ending.
  const Case cases[] = {
      {"only reports", joined({kCollected, kLoaded, kExpanded, kBloomStart, kWritten}), ""},
      {"split reports", joined({kSplitLoaded, kSplitClearing}), ""},
      {"a failure after reports", joined({kCollected, kLoaded, kExpanded, kLockFailure}),
       "fatal: Unable to create '/tmp/r/.git/objects/info/commit-graph.lock': File exists.\n"
       "Another git process seems to be running in this repository, e.g.\n"
       "an editor opened by 'git commit'. Please make sure all processes\n"
       "are terminated then try again. If it still fails, a git process\n"
       "may have crashed in this repository earlier:\n"
       "remove the file manually to continue."},
      {"a warning between split reports", joined({kSplitLoaded, "warning: something odd\n", kSplitClearing}),
       "warning: something odd"},
      {"a last line without its end", joined({kExpanded, "fatal: out of memory"}), "fatal: out of memory"},
  };
  // An input made only of reports gives an empty string, not a blank line.
  for (const auto& c : cases) EXPECT_EQ(error_output_without_progress(c.error_output), c.expected) << c.name;
}

}  // namespace
}  // namespace tarn::git
