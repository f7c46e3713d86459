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

// A folder held open, so that its entries are opened by name alone (no path is resolved again)
// and never through a link.
class OpenFolder {
 public:
  // Nothing, with the operating system's description in `error`, when it cannot be opened.
  static std::optional<OpenFolder> open(const std::string& path, std::string& error);
  OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFolder& operator=(OpenFolder&&) = delete;
  OpenFolder(const OpenFolder&) = delete;
  ~OpenFolder();

  // The folder entry `name`; nothing when it is a link, not a folder, or cannot be opened.
  std::optional<OpenFolder> open_child(const std::string& name) const;

  // Replaces `out` with the entries (without "." and ".."); once per opened folder. False when
  // reading failed part way; `out` then holds what was read before.
  bool list(std::vector<FolderEntry>& out) const;

  // The content of the regular file `name`, or nothing when it is missing, a link, not a
  // regular file, larger than `max_bytes` or unreadable.
  std::optional<std::string> read_small_file(const std::string& name, std::size_t max_bytes) const;

 private:
  explicit OpenFolder(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tarn::platform
