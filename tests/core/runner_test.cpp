/*
 * Tests the git runner through real repositories, so git must be installed. The first test checks
 * the fixed leading options and environment that `plain_git` and `direct_git` put on every
 * command. The others run commands and check what `run_git` keeps: untrimmed output on success,
 * and on failure one trimmed error text taken from standard error, then standard output, then an
 * exit-code sentence. The rest cover the sentence given when git cannot start, large output on
 * both streams, and invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "git/runner.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::TempFolder;
using test::TestRepo;

TEST(Runner, PreparedCommandCarriesTheFixedOptionsAndEnvironment) {
  // Both constructors must give the same `-C` folder and the same two `-c` settings in this order;
  // the loop runs the same checks on each.
  for (const auto& command : {plain_git("/src/app"), direct_git("/src/app")}) {
    EXPECT_EQ(command.leading_args,
              (std::vector<std::string>{"-C", "/src/app", "-c", "core.quotepath=false", "-c", "color.ui=false"}));
    // `has` matches name and value together, so a variable present with any other value fails the
    // check.
    auto has = [&](const char* name, const char* value) {
      for (const auto& [k, v] : command.env)
        if (k == name && v == value) return true;
      return false;
    };
    EXPECT_TRUE(has("GIT_TERMINAL_PROMPT", "0"));
    EXPECT_TRUE(has("GIT_OPTIONAL_LOCKS", "0"));
  }
}

TEST(Runner, SuccessKeepsStandardOutputUntrimmed) {
  TestRepo repo;
  auto out = run_git(direct_git(repo.path()), {"rev-parse", "--show-toplevel"});
  ASSERT_TRUE(out.ok()) << out.error();
  // The expected text keeps git's trailing newline, which shows that successful output is not
  // trimmed.
  EXPECT_EQ(*out, repo.path() + "\n");
}

TEST(Runner, FailureTexts) {
  TestRepo repo;
  // Standard error, trimmed.
  auto bad = run_git(plain_git(repo.path()), {"rev-parse", "--verify", "nope"});
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "fatal: Needed a single revision");
  // Nothing on standard error: standard output, trimmed.
  repo.write("a.txt", "one\n");
  repo.commit_all("first");
  repo.write("a.txt", "two\n");
  // `--exit-code` makes diff exit 1 when there are changes, and `--stat` writes only to standard
  // output. Trimming removes the space before "a.txt" and the final newline, but keeps the space
  // inside " 1 file changed".
  auto diff = run_git(plain_git(repo.path()), {"diff", "--exit-code", "--stat"});
  EXPECT_FALSE(diff.ok());
  EXPECT_EQ(diff.error(), "a.txt | 2 +-\n 1 file changed, 1 insertion(+), 1 deletion(-)");
  // Neither stream: the exit code sentence.
  auto silent = run_git(plain_git(repo.path()), {"diff", "--quiet"});
  EXPECT_EQ(silent.error(), "git diff failed (exit code 1)");
  // The same exit accepted by the caller is a success.
  EXPECT_TRUE(run_git(plain_git(repo.path()), {"diff", "--quiet"}, {0, 1}).ok());
}

TEST(Runner, MissingGitGivesTheStartFailureSentence) {
  TempFolder empty;
  GitCommand command = plain_git(empty.path());
  // An empty folder as the search path leaves nowhere to find git, so the child never starts and
  // the text carries the system error.
  command.search_path = empty.path();
  auto out = run_git(command, {"status"});
  EXPECT_EQ(out.error(), "Could not run git (No such file or directory). Is Git installed and on your PATH?");
}

TEST(Runner, ReadsLargeOutputOnBothStreamsWithoutDeadlock) {
  TestRepo repo;
  // An alias that writes 1.5 MiB to each stream, interleaved in 64 KiB pieces, then fails.
  const std::string alias =
      "alias.big=!i=0; while [ $i -lt 24 ]; do head -c 65536 /dev/zero | tr '\\0' o; "
      "head -c 65536 /dev/zero | tr '\\0' e >&2; i=$((i+1)); done; exit 3";
  // `std::get` throws if the variant holds anything but `ChildExit`, which fails the test.
  auto raw = run_git_raw(plain_git(repo.path()), {"-c", alias, "big"});
  auto& exit = std::get<platform::ChildExit>(raw);
  EXPECT_EQ(exit.code, 3);
  // 24 pieces of 65536 bytes gives 1,572,864 bytes on each stream.
  EXPECT_EQ(exit.out.size(), 24u * 65536u);
  EXPECT_EQ(exit.err.size(), 24u * 65536u);
  EXPECT_EQ(exit.out.find_first_not_of('o'), std::string::npos);
  auto judged = run_git(plain_git(repo.path()), {"-c", alias, "big"});
  // The alias exits 3 and standard error is not empty, so the error is that stream. It is all 'e'
  // with no whitespace, so trimming keeps every byte.
  EXPECT_EQ(judged.error(), std::string(24u * 65536u, 'e'));
}

TEST(Runner, InvalidUtf8BecomesReplacementCharacters) {
  TestRepo repo;
  repo.write("f.txt", "caf\xE9\n");
  repo.commit_all("latin-1 file");
  auto out = run_git(direct_git(repo.path()), {"show", "HEAD:f.txt"});
  // 0xE9 on its own is not valid UTF-8, so it comes back as U+FFFD (bytes EF BF BD), and the
  // newline is kept.
  EXPECT_EQ(*out, "caf\xEF\xBF\xBD\n");
}

}  // namespace
}  // namespace tarn::git
