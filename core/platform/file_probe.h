#pragma once

#include <optional>
#include <string>

namespace tarn::platform {

// Read-only questions about the file system that the Git commands ask besides running Git.
bool is_folder(const std::string& path);
// True when a file or folder exists at the path (links are followed).
bool entry_exists(const std::string& path);
// Who a file or folder is and when it last changed, so two readings tell whether anything
// replaced or rewrote it in between; `exists` is false when it cannot be read.
struct EntryIdentity {
  bool exists = false;
  long long modified_ns = 0;
  long long changed_ns = 0;
  long long size = 0;
  unsigned long long inode = 0;
  bool operator==(const EntryIdentity&) const = default;
};
EntryIdentity entry_identity(const std::string& path);
// The file's whole content as bytes, or nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace tarn::platform
