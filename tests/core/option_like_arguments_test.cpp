#include <gtest/gtest.h>

#include <filesystem>

#include "support/commands.h"
#include "support/temp_folder.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

using test::call;
using test::describe;
using test::TestRepo;

// A name or revision that begins with "-" never reaches Git, where it would be read as an
// option: each command is refused with its own text, and the repository is left as it was.
TEST(OptionLikeArguments, AreRefusedBeforeGitRuns) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit_all("one");
  repo.git({"branch", "other"});
  repo.git({"commit", "--allow-empty", "-q", "-m", "two"});
  repo.git({"tag", "v1"});
  test::TempFolder marks;
  const auto mark = (std::filesystem::path(marks.path()) / "ran").string();

  struct Case {
    const char* command;
    nlohmann::json args;
    std::string error;
  };
  const Case cases[] = {
      // `rebase --exec=<program>` would run the program for every replayed commit.
      {"rebase_onto", {{"branch", "other"}, {"onto", "--exec=touch " + mark}}, "\"--exec=touch " + mark + "\" is not a valid branch name."},
      {"rebase_onto", {{"branch", "-i"}, {"onto", "main"}}, "\"-i\" is not a valid branch name."},
      {"merge_into", {{"source", "--no-ff"}, {"target", "main"}}, "\"--no-ff\" is not a valid branch name."},
      {"merge_into", {{"source", "other"}, {"target", "--orphan=x"}}, "\"--orphan=x\" is not a valid branch name."},
      {"merge_branch", {{"name", "--squash"}}, "\"--squash\" is not a valid branch name."},
      {"checkout_branch", {{"name", "--orphan=x"}, {"remote", false}}, "\"--orphan=x\" is not a valid branch name."},
      {"checkout_commit", {{"hash", "--orphan=x"}}, "This commit doesn't exist."},
      // `branch <name> -D` would delete <name>.
      {"create_branch", {{"name", "other"}, {"start", "-D"}, {"checkout", false}}, "This commit doesn't exist."},
      {"rename_branch", {{"old", "-M"}, {"new", "renamed"}}, "\"-M\" is not a valid branch name."},
      {"delete_branch", {{"name", "-D"}, {"force", false}}, "\"-D\" is not a valid branch name."},
      // `tag <name> -d` would delete the tag <name>.
      {"create_tag", {{"name", "v1"}, {"target", "-d"}, {"message", nullptr}}, "This commit doesn't exist."},
      {"delete_tag", {{"name", "-l"}}, "\"-l\" is not a valid tag name."},
  };
  const auto before = repo.git({"for-each-ref", "--format=%(refname) %(objectname)"});
  for (const auto& c : cases) {
    auto args = c.args;
    args["path"] = repo.path();
    const auto outcome = call(c.command, args);
    EXPECT_FALSE(outcome.ok) << c.command << " " << describe(outcome);
    EXPECT_EQ(outcome.value, c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(repo.git({"for-each-ref", "--format=%(refname) %(objectname)"}), before);
  EXPECT_EQ(repo.branch(), "main");
  EXPECT_FALSE(std::filesystem::exists(mark));
}

}  // namespace
}  // namespace tarn
