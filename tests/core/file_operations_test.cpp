/*
 * Unit tests of the file operations on a temporary folder standing for the repository: creating
 * files and folders, renaming, writing and moving to the trash. Each operation returns Done, which
 * is true on success and otherwise holds a sentence; failure_of turns that into an optional so
 * expectations compare directly. Created names are trimmed of surrounding spaces but echoed as
 * given in messages. Paths must stay inside the repository, and OS failures pass through as the
 * system's error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files/file_operations.h"
#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The sentence of a failed operation; nothing when it succeeded.
std::optional<std::string> failure_of(const Done& result) {
  if (result) return std::nullopt;
  return result.error();
}

TEST(FileOperations, CreateFileMakesParentsAndNeverOverwrites) {
  TempFolder repo("ops");
  EXPECT_EQ(failure_of(create_file(repo.path(), "a/b/c.txt")), std::nullopt);
  EXPECT_TRUE(fs::is_directory(repo / "a/b"));
  EXPECT_EQ(fs::file_size(repo / "a/b/c.txt"), 0u);

  EXPECT_EQ(failure_of(create_file(repo.path(), "  notes.md  ")), std::nullopt);
  EXPECT_TRUE(fs::exists(repo / "notes.md"));
  test::write_file(repo / "notes.md", "kept");
  // The message appends " already exists." to the raw name, so the two trailing spaces plus the
  // joining one make three.
  EXPECT_EQ(failure_of(create_file(repo.path(), "  notes.md  ")), "  notes.md   already exists.");
  EXPECT_EQ(test::read_file(repo / "notes.md"), "kept");
  EXPECT_EQ(failure_of(create_file(repo.path(), "a/b")), "a/b already exists.");
  // A parent that is a file fails with the system's text, not a sentence of its own.
  EXPECT_EQ(failure_of(create_file(repo.path(), "notes.md/x")), "Not a directory");
  EXPECT_EQ(failure_of(create_file(repo.path(), "../x")), "Paths must stay inside the repository.");
}

TEST(FileOperations, CreateFolder) {
  TempFolder repo("ops");
  test::write_file(repo / "file.txt", "x");
  EXPECT_EQ(failure_of(create_folder(repo.path(), "x/y/z")), std::nullopt);
  EXPECT_TRUE(fs::is_directory(repo / "x/y/z"));
  EXPECT_EQ(failure_of(create_folder(repo.path(), "x/y")), "x/y already exists.");
  EXPECT_EQ(failure_of(create_folder(repo.path(), "file.txt ")), "file.txt  already exists.");
  fs::create_symlink("nowhere", repo / "dangling");
  // A dangling symlink still counts as an existing name, so no folder is made through it.
  EXPECT_EQ(failure_of(create_folder(repo.path(), "dangling")), "dangling already exists.");
  EXPECT_EQ(failure_of(create_folder(repo.path(), "  ")), "Please enter a name.");
}

TEST(FileOperations, RenameRefusesAnExistingDestination) {
  TempFolder repo("ops");
  test::write_file(repo / "a.txt", "first");
  test::write_file(repo / "b.txt", "second");
  EXPECT_EQ(failure_of(rename_path(repo.path(), "a.txt", "b.txt")), "b.txt already exists.");
  EXPECT_EQ(test::read_file(repo / "a.txt"), "first");
  EXPECT_EQ(test::read_file(repo / "b.txt"), "second");

  test::write_file(repo / "dir/inner/deep.txt", "deep");
  // Missing parents of the destination are created, and the whole tree moves with the folder.
  EXPECT_EQ(failure_of(rename_path(repo.path(), "dir", "moved/here/dir2")), std::nullopt);
  EXPECT_FALSE(fs::exists(repo / "dir"));
  EXPECT_EQ(test::read_file(repo / "moved/here/dir2/inner/deep.txt"), "deep");

  EXPECT_EQ(failure_of(rename_path(repo.path(), "missing", "elsewhere")), "No such file or directory");
  EXPECT_EQ(failure_of(rename_path(repo.path(), "../a", "C:\\b")), "Paths must stay inside the repository.");
  // An empty name is reported before the other path is checked, even though that path would
  // escape.
  EXPECT_EQ(failure_of(rename_path(repo.path(), "", "../b")), "Please enter a name.");
}

TEST(FileOperations, WriteFileWritesExactlyTheText) {
  TempFolder repo("ops");
  EXPECT_EQ(failure_of(write_file(repo.path(), "a.txt", "line one\r\nno end")), std::nullopt);
  EXPECT_EQ(test::read_file(repo / "a.txt"), "line one\r\nno end");
  EXPECT_EQ(failure_of(write_file(repo.path(), "a.txt", "short")), std::nullopt);
  EXPECT_EQ(test::read_file(repo / "a.txt"), "short");
  // Unlike create_file, write_file does not make parent folders.
  EXPECT_EQ(failure_of(write_file(repo.path(), "missing/a.txt", "x")), "No such file or directory");
  EXPECT_FALSE(fs::exists(repo / "missing"));
  fs::create_directory(repo / "folder");
  EXPECT_EQ(failure_of(write_file(repo.path(), "folder", "x")), "Is a directory");
}

// The trash entry whose .trashinfo records `original`, as a path under Trash/files.
std::optional<fs::path> trashed_copy_of(const std::string& original) {
  // Follows the freedesktop trash layout under XDG_DATA_HOME: each info file records the original
  // Path, and the trashed item under files shares its stem.
  const fs::path trash = platform::get_env("XDG_DATA_HOME").value() + "/Trash";
  std::error_code ec;
  // The error_code overload means a missing info folder yields no entry, not an exception.
  for (const auto& info : fs::directory_iterator(trash / "info", ec)) {
    std::ifstream in(info.path());
    std::string line;
    while (std::getline(in, line))
      if (line == "Path=" + original) return trash / "files" / info.path().stem();
  }
  return std::nullopt;
}

TEST(FileOperations, DeleteMovesAWholeFolderToTheTrash) {
  TempFolder repo("ops");
  test::write_file(repo / "old/a.txt", "a");
  test::write_file(repo / "old/sub/b.txt", "b");
  EXPECT_EQ(failure_of(delete_path(repo.path(), "old")), std::nullopt);
  EXPECT_FALSE(fs::exists(repo / "old"));
  const auto copy = trashed_copy_of(repo / "old");
  ASSERT_TRUE(copy) << "no trash entry for the folder";
  EXPECT_EQ(test::read_file((*copy / "a.txt").string()), "a");
  EXPECT_EQ(test::read_file((*copy / "sub/b.txt").string()), "b");

  test::write_file(repo / "single.txt", "s");
  // A leading slash is still read relative to the repository.
  EXPECT_EQ(failure_of(delete_path(repo.path(), "/single.txt")), std::nullopt);
  EXPECT_FALSE(fs::exists(repo / "single.txt"));
  EXPECT_TRUE(trashed_copy_of(repo / "single.txt"));
}

TEST(FileOperations, DeleteFailuresCarryTheTrashText) {
  TempFolder repo("ops");
  const auto missing = failure_of(delete_path(repo.path(), "nope"));
  ASSERT_TRUE(missing);
  // A failed move is prefixed with the target as given and followed by the system's text.
  EXPECT_TRUE(missing->starts_with("Couldn't move nope to the trash: ")) << *missing;
  EXPECT_NE(missing->find("No such file or directory"), std::string::npos) << *missing;
  EXPECT_EQ(failure_of(delete_path(repo.path(), "a/../..")), "Paths must stay inside the repository.");
  // Names that resolve to the repository itself never send the whole repository to the trash.
  for (const char* itself : {".", "./", "a/.."}) {
    EXPECT_EQ(failure_of(delete_path(repo.path(), itself)), "Paths must stay inside the repository.") << itself;
    EXPECT_TRUE(fs::is_directory(repo.path())) << itself;
  }

  // A file system without a trash (tmpfs), where the machine has one mounted.
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) {
    std::string shm = "/dev/shm/tarn-trash-XXXXXX";
    // mkdtemp replaces the X's in place with a unique name; if it fails, the check is skipped.
    if (mkdtemp(shm.data())) {
      test::write_file(shm + "/x.txt", "x");
      const auto refused = failure_of(delete_path(shm, "x.txt"));
      // Checked only when the move is refused; where the machine can still trash from tmpfs, the
      // delete simply succeeds.
      if (refused) {
        EXPECT_TRUE(refused->starts_with("Couldn't move x.txt to the trash: ")) << *refused;
        EXPECT_TRUE(fs::exists(shm + "/x.txt")) << "nothing is deleted outright";
      }
      fs::remove_all(shm, ec);
    }
  }
}

}  // namespace
}  // namespace tarn::files
