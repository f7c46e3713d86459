/*
 * Tests tag creation and deletion, both through the argument list that create_tag_args builds for
 * git and through the create_tag and delete_tag commands run against a real repository. Each call
 * returns ok and a value, which is null on success or an error sentence on failure. Invalid names
 * must be refused before git sees them.
 */
#include <gtest/gtest.h>

#include "git/tags.h"
#include "support/commands.h"
#include "support/test_repo.h"

namespace tarn::git {
namespace {

using test::call;
using test::describe;
using test::TestRepo;
using Args = std::vector<std::string>;

TEST(Tags, ArgumentLists) {
  struct Case {
    const char* name;
    Args actual;
    Args expected;
  };
  // A message that is only whitespace gives a lightweight tag, and so does an empty target, which
  // is dropped. A real message is passed untrimmed, and the target goes after the name.
  const Case cases[] = {
      {"lightweight", create_tag_args("v1", std::nullopt, std::nullopt), {"tag", "v1"}},
      {"blank message", create_tag_args("v1", "", " \t\n "), {"tag", "v1"}},
      {"annotated, untrimmed", create_tag_args("v1", "abc", "  notes  "), {"tag", "-a", "-m", "  notes  ", "v1", "abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Tags, AnnotatedAndLightweight) {
  TestRepo repo;
  const auto first = repo.commit_files({{"a.txt", "one\n"}}, "first");
  const auto second = repo.commit_files({{"a.txt", "two\n"}}, "second");
  // A null target tags HEAD, here the second commit. A message of only spaces makes the tag
  // lightweight, so it resolves to a commit rather than a tag object.
  auto light = call("create_tag", {{"path", repo.path()}, {"name", "light"}, {"target", nullptr}, {"message", "   "}});
  ASSERT_TRUE(light.ok) << describe(light);
  EXPECT_EQ(light.value, nullptr);
  auto noted = call("create_tag", {{"path", repo.path()}, {"name", "v1.0"}, {"target", first}, {"message", "Release one"}});
  ASSERT_TRUE(noted.ok) << describe(noted);

  EXPECT_EQ(repo.git({"cat-file", "-t", "refs/tags/light"}), "commit\n");
  EXPECT_EQ(repo.rev("light"), second);
  EXPECT_EQ(repo.git({"cat-file", "-t", "refs/tags/v1.0"}), "tag\n");
  EXPECT_EQ(repo.rev("v1.0^{commit}"), first);
  // %(contents) yields the stored message with its own newline, and the listing ends the line with
  // another.
  EXPECT_EQ(repo.git({"tag", "-l", "--format=%(contents)", "v1.0"}), "Release one\n\n");

  auto existing = call("create_tag", {{"path", repo.path()}, {"name", "v1.0"}, {"target", nullptr}, {"message", nullptr}});
  // Creating a duplicate gives git's error text with its trailing newline removed.
  EXPECT_EQ(existing.value, "fatal: tag 'v1.0' already exists");
  ASSERT_TRUE(call("delete_tag", {{"path", repo.path()}, {"name", "light"}}).ok);
  EXPECT_EQ(repo.git({"tag", "-l"}), "v1.0\n");
}

TEST(Tags, InvalidNamesAreRefusedWithTheNameAsSent) {
  TestRepo repo;
  repo.commit_files({{"a.txt", "one\n"}}, "first");
  repo.git({"tag", "v1"});
  // "-d" passes `check-ref-format` but `git tag` would read it as an option and delete v1.
  for (const std::string name : {"bad name", "v1..2", "-d", "x~1", ""}) {
    auto out = call("create_tag", {{"path", repo.path()}, {"name", name}, {"target", "v1"}, {"message", nullptr}});
    ASSERT_FALSE(out.ok) << name;
    EXPECT_EQ(out.value, "\"" + name + "\" is not a valid tag name.");
  }
  // v1 is still the only tag, so no refused name created a tag or deleted v1.
  EXPECT_EQ(repo.git({"tag", "-l"}), "v1\n");
}

}  // namespace
}  // namespace tarn::git
