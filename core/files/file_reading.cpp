/*
 * Reads files for preview. file_size_of takes the size through fs::status and turns folders away,
 * and read_prefix then reads in chunks up to a byte cap. read_text_file caps the read at
 * kTextReadLimit and marks the result truncated from the reported size. It treats the content as
 * binary when a NUL appears in the first kBinaryProbeBytes, and otherwise converts the bytes with
 * utf8_lossy. read_file_as_base64 refuses a file over kBase64SizeLimit before reading anything,
 * and the _in variants resolve the name against a root first.
 */
#include "files/file_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <memory>

#include "files/contained_path.h"
#include "text/base64.h"
#include "text/utf8.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr close the stream on every return path out of read_prefix.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The size of a regular file, or the system's description of why it cannot be read as one.
Result<std::uint64_t> file_size_of(const std::string& path) {
  std::error_code ec;
  // fs::status follows links, so a link to a folder counts as a folder.
  const auto status = fs::status(path, ec);
  if (ec) return Result<std::uint64_t>::failure(ec.message());
  // A folder fails with the system's text for EISDIR rather than a file_size error.
  if (fs::is_directory(status)) return Result<std::uint64_t>::failure(std::make_error_code(std::errc::is_a_directory).message());
  const auto size = fs::file_size(path, ec);
  if (ec) return Result<std::uint64_t>::failure(ec.message());
  return Result<std::uint64_t>::success(size);
}

// Reads from the start of the file until its end or `limit` bytes; `expected` (the size the
// file system reported) only sizes the first read, since the file may change meanwhile.
Result<std::string> read_prefix(const std::string& path, std::uint64_t expected, std::size_t limit) {
  errno = 0;
  File file(std::fopen(path.c_str(), "rbe"));
  if (!file) return Result<std::string>::failure(std::strerror(errno));
  std::string data;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(expected, limit));
  while (true) {
    const std::size_t old = data.size();
    // The chunk is the rest of the expected size, at least 64 KiB, and never past the limit. A
    // 100-byte file under the 2 MiB limit asks for 65536 bytes, gets 100 and stops. A 3 MiB file
    // asks for 2097152 bytes, fills them, and the next chunk is 0.
    const std::size_t chunk = std::min(std::max<std::size_t>(want - std::min(want, old), 64 * 1024), limit - old);
    // Zero only once `limit` bytes are held.
    if (chunk == 0) break;
    data.resize(old + chunk);
    const std::size_t got = std::fread(data.data() + old, 1, chunk, file.get());
    data.resize(old + got);
    if (got < chunk) {
      // A short read is either an error or the end of the file, and ferror tells them apart.
      if (std::ferror(file.get())) return Result<std::string>::failure(std::strerror(errno));
      break;
    }
  }
  return Result<std::string>::success(std::move(data));
}

}  // namespace

// text is JSON null when the content is binary, because read_text_file never sets it in that case.
nlohmann::ordered_json FileContent::to_json() const {
  return {{"text", text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr)},
          {"binary", binary},
          {"size", size},
          {"truncated", truncated}};
}

Result<FileContent> read_text_file(const std::string& full_path) {
  const auto size = file_size_of(full_path);
  if (!size) return Result<FileContent>::failure(size.error());
  FileContent out;
  out.size = *size;
  // Judged from the reported size, so a file that shrinks while it is read can still be marked
  // truncated.
  out.truncated = out.size > kTextReadLimit;
  auto bytes = read_prefix(full_path, out.size, kTextReadLimit);
  if (!bytes) return Result<FileContent>::failure(bytes.error());
  // Probes only the bytes actually read; an empty file has a probe of 0 and is text.
  const std::size_t probe = std::min(bytes->size(), kBinaryProbeBytes);
  out.binary = std::memchr(bytes->data(), '\0', probe) != nullptr;
  if (!out.binary) out.text = utf8_lossy(std::move(*bytes));
  return Result<FileContent>::success(std::move(out));
}

Result<std::string> read_file_as_base64(const std::string& full_path) {
  const auto size = file_size_of(full_path);
  if (!size) return Result<std::string>::failure(size.error());
  // Whole MiB, rounded down: 41,943,041 bytes reads as "40 MB".
  if (*size > kBase64SizeLimit)
    return Result<std::string>::failure("This file is " + std::to_string(*size / 1'048'576) + " MB, too large to preview.");
  // The cap is passed again because the file may grow between the size check and the read.
  auto bytes = read_prefix(full_path, *size, kBase64SizeLimit);
  if (!bytes) return Result<std::string>::failure(bytes.error());
  return Result<std::string>::success(base64_encode(*bytes));
}

// The same resolution the read_file command does, with a link in the last component followed.
Result<FileContent> read_text_file_in(const std::string& root, const std::string& file) {
  const auto target = resolve_contained_path(root, file, FinalLink::followed);
  if (!target) return Result<FileContent>::failure(target.error());
  return read_text_file(*target);
}

Result<std::string> read_file_as_base64_in(const std::string& root, const std::string& file) {
  const auto target = resolve_contained_path(root, file, FinalLink::followed);
  if (!target) return Result<std::string>::failure(target.error());
  return read_file_as_base64(*target);
}

}  // namespace tarn::files
