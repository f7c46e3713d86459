/*
 * Tests the file-reading helpers on their own and through the command dispatcher. read_text_file
 * returns a FileContent whose binary flag, byte size, truncated flag and optional text are checked
 * case by case. read_file_as_base64 encodes small files and refuses large ones by size alone. Both
 * helpers report failures with the system's error text. The dispatcher tests show that both
 * commands resolve the file inside the repository path before reading, and the last test fixes the
 * JSON key order of FileContent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bridge/dispatcher.h"
#include "files/file_reading.h"
#include "support/temp_folder.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The explicit length of 33 is needed because the bytes contain NULs, and a plain C string would
// end at the first one.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);

TEST(FileReading, TextBinaryAndTruncation) {
  TempFolder dir("read");
  const std::size_t mib = 1024 * 1024;
  test::write_file(dir / "big.txt", std::string(3 * mib, 'a'));
  // The file is one byte over the limit: kTextReadLimit - 1 'a's, then the two-byte "é". The cut
  // keeps only the first byte of "é", which cannot stand alone and becomes the three-byte U+FFFD,
  // so the text is kTextReadLimit - 1 + 3 bytes long.
  test::write_file(dir / "cut.txt", std::string(kTextReadLimit - 1, 'a') + "\xC3\xA9");
  test::write_file(dir / "image.png", kPng);
  // The NULs in these bytes are enough to mark the file as binary, even though it is text in
  // another encoding.
  test::write_file(dir / "utf16.txt", std::string("\xFF\xFEh\0i\0", 6));
  // The NUL sits at index 8000, just past the span the binary check looks at, so the file still
  // counts as text and keeps all 8002 bytes.
  test::write_file(dir / "late-nul.txt", std::string(8000, 'a') + std::string(1, '\0') + "b");
  // The NUL sits at index 7999, the last byte inside that span, so this file is reported as
  // binary.
  test::write_file(dir / "edge-nul.txt", std::string(7999, 'a') + std::string(1, '\0'));
  // The lone 0xFF is not valid UTF-8 and becomes U+FFFD: 3 bytes in, 5 bytes of text out.
  test::write_file(dir / "bad-utf8.txt", "a\xFFz");
  test::write_file(dir / "empty.txt", "");

  struct Case {
    const char* file;
    bool binary;
    std::uint64_t size;
    bool truncated;
    // This field is only compared when text is present, so binary rows leave it at 0.
    std::size_t text_bytes;  // when not binary
  };
  // size is always the file's full length on disk, even when the text is capped, as the 3 MiB row
  // shows.
  const Case cases[] = {
      {"big.txt", false, 3 * mib, true, kTextReadLimit},
      {"cut.txt", false, kTextReadLimit + 1, true, kTextReadLimit - 1 + 3},  // the cut "é" becomes U+FFFD
      {"image.png", true, kPng.size(), false, 0},
      {"utf16.txt", true, 6, false, 0},
      {"late-nul.txt", false, 8002, false, 8002},
      {"edge-nul.txt", true, 8000, false, 0},
      {"bad-utf8.txt", false, 3, false, 5},
      {"empty.txt", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    const auto r = read_text_file(dir / c.file);
    ASSERT_TRUE(r.ok()) << c.file << ": " << r.error();
    EXPECT_EQ(r.value().binary, c.binary) << c.file;
    EXPECT_EQ(r.value().size, c.size) << c.file;
    EXPECT_EQ(r.value().truncated, c.truncated) << c.file;
    // Text is present exactly when the file is not binary; binary results carry only the metadata.
    EXPECT_EQ(r.value().text.has_value(), !c.binary) << c.file;
    if (r.value().text) {
      EXPECT_EQ(r.value().text->size(), c.text_bytes) << c.file;
    }
  }
  // The replacement character lands right after the last whole 'a', so a cut in the middle of a
  // character never leaves a broken byte sequence.
  EXPECT_TRUE(read_text_file(dir / "cut.txt").value().text->ends_with("a\xEF\xBF\xBD"));
  EXPECT_EQ(read_text_file(dir / "bad-utf8.txt").value().text, "a\xEF\xBF\xBDz");
}

// Both helpers pass the operating system's own message through unchanged, for a missing path and
// for a folder alike.
TEST(FileReading, FailuresAreTheSystemsText) {
  TempFolder dir("read");
  fs::create_directory(dir / "folder");
  EXPECT_EQ(read_text_file(dir / "missing").error(), "No such file or directory");
  EXPECT_EQ(read_text_file(dir / "folder").error(), "Is a directory");
  EXPECT_EQ(read_file_as_base64(dir / "missing").error(), "No such file or directory");
  EXPECT_EQ(read_file_as_base64(dir / "folder").error(), "Is a directory");
}

TEST(FileReading, Base64AndItsSizeLimit) {
  TempFolder dir("read");
  test::write_file(dir / "image.png", kPng);
  // The whole file fits under the limit, so it comes back encoded in full.
  EXPECT_EQ(read_file_as_base64(dir / "image.png").value(), "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ");
  // Sparse files: the size is refused before anything is read.
  for (const auto& [size, message] : {std::pair<std::uint64_t, std::string>{kBase64SizeLimit + 1, "This file is 40 MB, too large to preview."},
                                      {kBase64SizeLimit * 3 + 5, "This file is 120 MB, too large to preview."}}) {
    // One path is reused for both sizes; writing an empty file and then resizing it sets the
    // length without writing any data.
    const std::string path = dir / "huge.bin";
    { test::write_file(path, ""); }
    // Growing a file this way writes no bytes, so the quick refusal proves that the size is
    // checked before any reading. The message rounds to whole megabytes: limit + 1 shows as 40 MB,
    // and three times the limit plus 5 shows as 120 MB.
    fs::resize_file(path, size);
    const auto r = read_file_as_base64(path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), message);
  }
}

// register_all_commands fills the dispatcher with the real commands, so these calls take the same
// route a client request would.
TEST(FileReading, CommandsResolveThePathFirst) {
  TempFolder dir("read");
  test::write_file(dir / "a.txt", "hi\n");
  Dispatcher d;
  register_all_commands(d);
  // A leading slash on file still names a file inside the repository at path, not at the system
  // root.
  const auto content = d.call("read_file", {{"path", dir.path()}, {"file", "/a.txt"}});
  ASSERT_TRUE(content.ok) << content.value;
  EXPECT_EQ(content.value.dump(), R"({"text":"hi\n","binary":false,"size":3,"truncated":false})");
  EXPECT_EQ(d.call("read_file_base64", {{"path", dir.path()}, {"file", "a.txt"}}).value, "aGkK");
  // Both commands share the same path checks, so each refusal message must come out the same for
  // either one.
  for (const char* command : {"read_file", "read_file_base64"}) {
    const auto outside = d.call(command, {{"path", dir.path()}, {"file", "../a.txt"}});
    EXPECT_FALSE(outside.ok);
    EXPECT_EQ(outside.value, "Paths must stay inside the repository.");
    // A name made only of spaces and a slash counts as empty and is refused before any path is
    // resolved.
    EXPECT_EQ(d.call(command, {{"path", dir.path()}, {"file", " / "}}).value, "Please enter a name.");
  }
}

TEST(FileReading, ContentJsonKeysInOrder) {
  // The aggregate fields are given in the order text, binary, size, truncated, and to_json must
  // write its keys in that same order.
  const FileContent content{std::nullopt, true, 12, false};
  EXPECT_EQ(content.to_json().dump(), R"({"text":null,"binary":true,"size":12,"truncated":false})");
}

}  // namespace
}  // namespace tarn::files
