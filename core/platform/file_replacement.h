#pragma once

#include <optional>
#include <string>

#include "result.h"

namespace tarn::platform {

// The whole content of the file at `path`; nullopt when there is no such file. The error is
// the system's text.
Result<std::optional<std::string>> read_file_if_present(const std::string& path);

// New content for the file at `path`, written to a file of its own beside it (readable by this
// user alone) and flushed to disk, that then takes the file's place in one rename: a reader, or
// a crash, finds the old content or the new one, never a part of either. Dropped before it is
// put in place, the written file is removed.
class FileReplacement {
 public:
  // Writes and flushes the new content; the error is the system's text.
  static Result<FileReplacement> write(const std::string& path, const std::string& data);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  ~FileReplacement();

  // Renames the new file over the old one, then flushes the folder so that the rename itself
  // survives a crash (a failure of that flush changes nothing a reader sees). Once only.
  std::optional<std::string> put_in_place();

 private:
  FileReplacement(std::string target, std::string written) : target_(std::move(target)), written_(std::move(written)) {}
  std::string target_;
  std::string written_;  // empty once renamed
};

}  // namespace tarn::platform
