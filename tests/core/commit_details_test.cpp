/*
 * Tests reading commit details from a real test repository. It covers the files a commit changed,
 * through read_commit_files and the NUL-separated name-status parser, and the author and
 * committer, parsed from fields split by the 0x1f character. It also covers one file version
 * returned as base64 under a size limit. Files and people are checked both through the library
 * functions and as JSON through test::call. An unknown hash passes git's own error through, while
 * a spec starting with "--" gets a fixed message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "git/commit_details.h"
#include "support/commands.h"
#include "support/test_repo.h"
#include "text/base64.h"

namespace tarn::git {

// gtest finds PrintTo by lookup in the type's namespace and uses it to show StatusEntry values
// when a comparison fails.
void PrintTo(const StatusEntry& e, std::ostream* os);

namespace {

using test::TestRepo;
using Entries = std::vector<StatusEntry>;

// Status is the word form, and staged is always false for commit entries.
StatusEntry entry(std::string path, const char* status, std::optional<std::string> old_path = std::nullopt) {
  return {std::move(path), std::move(old_path), status, false};
}

// On failure it records the error and returns an empty list, so the comparison that follows fails
// instead of reading an error as a value.
Entries files_of(const TestRepo& repo, const std::string& hash) {
  auto files = read_commit_files(repo.path(), hash);
  EXPECT_TRUE(files.ok()) << files.error();
  return files.ok() ? *files : Entries{};
}

TEST(CommitFiles, RootRenameAndMerge) {
  TestRepo repo;
  repo.write("a.txt", "one\ntwo\nthree\nfour\nfive\n");
  repo.write("dir/b.txt", "bee\n");
  const auto root = repo.commit_all("root");
  EXPECT_EQ(files_of(repo, root), (Entries{entry("a.txt", "added"), entry("dir/b.txt", "added")}));

  repo.git({"mv", "a.txt", "moved.txt"});
  repo.write("moved.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
  repo.git({"rm", "-q", "dir/b.txt"});
  const auto renamed = repo.commit_all("rename and delete");
  // Entries come in path order. A rename with one added line still counts as a rename and carries
  // the old path.
  EXPECT_EQ(files_of(repo, renamed), (Entries{entry("dir/b.txt", "deleted"), entry("moved.txt", "renamed", "a.txt")}));

  repo.merge_side_branch();
  EXPECT_EQ(files_of(repo, "HEAD"), (Entries{entry("side.txt", "added")}));

  EXPECT_EQ(test::call("get_commit_files", {{"path", repo.path()}, {"hash", renamed}}).dump(),
            R"([{"path":"dir/b.txt","oldPath":null,"status":"deleted","staged":false},)"
            R"({"path":"moved.txt","oldPath":"a.txt","status":"renamed","staged":false}])");
  // A well-formed but unknown hash fails with git's "fatal:" text.
  const auto unknown = read_commit_files(repo.path(), std::string(40, 'e'));
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().find("fatal:"), std::string::npos) << unknown.error();
}

TEST(CommitFiles, NameStatusParserEdgeCases) {
  using namespace std::string_literals;
  // Copy and rename records carry a score after the letter and two paths, and the second path
  // becomes the entry's path. A rename missing its second path is dropped, as is a lone status
  // with no path.
  EXPECT_EQ(parse_name_status("M\0a.txt\0C075\0from.txt\0to.txt\0T\0link\0"s),
            (Entries{entry("a.txt", "modified"), entry("to.txt", "copied", "from.txt"), entry("link", "typechange")}));
  EXPECT_EQ(parse_name_status("M\0a.txt\0R100\0old.txt\0"s), (Entries{entry("a.txt", "modified")}));
  EXPECT_EQ(parse_name_status("A\0"s), Entries{});
  EXPECT_EQ(parse_name_status(""), Entries{});
}

TEST(CommitPeople, AuthorDiffersFromCommitter) {
  TestRepo repo;
  repo.write("a.txt", "a\n");
  repo.git({"add", "a.txt"});
  repo.git({"commit", "-q", "-m", "by Bob", "--author=Bob Writer <bob@example.com>", "--date=1600000000 +0200"});
  // The committer time is read back from git because the commit takes the current time.
  const auto committed = std::stoll(repo.git({"log", "-1", "--format=%ct"}));
  EXPECT_EQ(test::call("get_commit_people", {{"path", repo.path()}, {"hash", "HEAD"}}).dump(),
            R"({"author":"Bob Writer","authorEmail":"bob@example.com","authorTime":1600000000,)"
            R"("committer":"Ada Tester","committerEmail":"ada@example.com","committerTime":)" +
                std::to_string(committed) + "}");
  EXPECT_FALSE(read_commit_people(repo.path(), "nope").ok());
  // An unknown name fails, and a spec shaped like an option gets the fixed message instead of
  // git's text.
  EXPECT_EQ(read_commit_people(repo.path(), "--output=x").error(), "This commit doesn't exist.");
}

TEST(CommitPeople, ParserNeedsSixFields) {
  // Five fields are refused. In the six-field record, the non-numeric "soon" becomes 0 and " -4
  // \r\n" is trimmed to -4.
  EXPECT_FALSE(parse_commit_people("a\x1f" "b\x1f" "1\x1f" "c\x1f" "d\n"));
  const auto people = parse_commit_people("a\x1f" "b\x1f" "soon\x1f" "c\x1f" "d\x1f" " -4 \r\n");
  ASSERT_TRUE(people);
  EXPECT_EQ(people->author_time, 0);
  EXPECT_EQ(people->committer_time, -4);
  EXPECT_EQ(people->committer_email, "d");
}

TEST(Blob, SmallEmptyAndMissingVersions) {
  TestRepo repo;
  repo.write("hello.txt", "hello\n");
  repo.write("empty.txt", "");
  repo.commit_all("first");
  repo.write("later.txt", "later\n");
  repo.write("hello.txt", "staged hello\n");
  repo.git({"add", "-A"});
  const auto second = repo.commit_all("second");

  struct Case {
    std::string spec;
    bool ok;
    std::string answer;
  };
  // HEAD^, the index form ":", a full hash and an empty file all succeed, the empty blob giving an
  // empty string. A path absent from the parent, an unknown hash and an option-shaped spec all
  // share one message.
  const std::vector<Case> cases = {
      {"HEAD^:hello.txt", true, "aGVsbG8K"},
      {":hello.txt", true, base64_encode("staged hello\n")},
      {second + ":later.txt", true, "bGF0ZXIK"},
      {"HEAD:empty.txt", true, ""},
      {second + "^:later.txt", false, "This version of the file doesn't exist."},
      {std::string(40, 'f') + ":hello.txt", false, "This version of the file doesn't exist."},
      {"--batch-all-objects", false, "This version of the file doesn't exist."},
  };
  for (const auto& c : cases) {
    auto out = read_blob_base64(repo.path(), c.spec);
    EXPECT_EQ(out.ok(), c.ok) << c.spec;
    EXPECT_EQ(out.ok() ? *out : out.error(), c.answer) << c.spec;
  }
}

// The limit is checked against the size Git reports, before the content is read.
TEST(Blob, FortyMebibyteBoundary) {
  TestRepo repo;
  const std::string file = repo.path() + "/big.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(kBlobPreviewLimit, '\0');
  }
  // hash-object -w stores the blob and prints its hash, and substr keeps the 40 characters before
  // the newline.
  const auto at_limit = repo.git({"hash-object", "-w", "big.bin"}).substr(0, 40);
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << 'x';
  }
  const auto over_limit = repo.git({"hash-object", "-w", "big.bin"}).substr(0, 40);

  auto admitted = read_blob_base64(repo.path(), at_limit);
  ASSERT_TRUE(admitted.ok()) << admitted.error();
  // The limit leaves one byte after its whole three-byte groups, so the text is limit/3*4
  // characters plus one padded quartet, which for a zero byte is "AA==".
  EXPECT_EQ(admitted->size(), kBlobPreviewLimit / 3 * 4 + 4);
  EXPECT_EQ(admitted->substr(0, 8), "AAAAAAAA");
  EXPECT_EQ(admitted->substr(admitted->size() - 4), "AA==");

  auto refused = read_blob_base64(repo.path(), over_limit);
  ASSERT_FALSE(refused.ok());
  // A single byte over the limit is refused, and the message still reads 40 MB.
  EXPECT_EQ(refused.error(), "This file is 40 MB, too large to preview.");
}

}  // namespace
}  // namespace tarn::git
