#pragma once

#include <string>

#include "result.h"

namespace tarn::files {

// Each operation resolves its relative paths with the repository path rule and rejects with the
// sentence for the user when it fails. Nothing is overwritten except by write_file, and nothing
// is deleted outright.

// Creates an empty file and any missing parent folders.
Done create_file(const std::string& root, const std::string& file);
// Creates a folder and any missing parents.
Done create_folder(const std::string& root, const std::string& folder);
// Moves a file or folder, creating the destination's missing parent folders.
Done rename_path(const std::string& root, const std::string& from, const std::string& to);
// Moves a file or folder, with its contents, to the desktop trash.
Done delete_path(const std::string& root, const std::string& target);
// Replaces (or creates) a file with exactly these bytes; its folder must exist.
Done write_file(const std::string& root, const std::string& file, const std::string& content);

}  // namespace tarn::files
