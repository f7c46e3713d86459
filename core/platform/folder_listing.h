#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarn::platform {

enum class EntryKind { file, folder, link, other };

struct FolderEntry {
  std::string name;
  EntryKind kind;
};

// A folder held open so that paths below it can be listed and read without resolving the
// folder's own path again, and without following a link at the last step of any path.
class OpenFolder {
 public:
  // The operating system's description of the failure when the folder cannot be opened.
  static std::optional<OpenFolder> open(const std::string& path, std::string& error);
  OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFolder& operator=(OpenFolder&&) = delete;
  OpenFolder(const OpenFolder&) = delete;
  ~OpenFolder();

  // Replaces `out` with the entries of the folder at `relative` ("" for this folder itself),
  // without "." and "..". False when it cannot be opened or read; `out` then holds what was
  // read before the failure.
  bool list(const std::string& relative, std::vector<FolderEntry>& out) const;

  // The whole content of the regular file at `relative`, or nothing when it is missing, a
  // link, not a regular file, larger than `max_bytes`, or unreadable.
  std::optional<std::string> read_small_file(const std::string& relative, std::size_t max_bytes) const;

 private:
  explicit OpenFolder(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tarn::platform
