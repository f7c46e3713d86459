#pragma once

#include <optional>
#include <string>

namespace tarn::platform {

// Read-only questions about the file system that the Git commands ask besides running Git.
bool is_folder(const std::string& path);
// True when a file or folder exists at the path (links are followed).
bool entry_exists(const std::string& path);
// The file's whole content as bytes, or nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace tarn::platform
