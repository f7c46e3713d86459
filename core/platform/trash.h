#pragma once

#include <optional>
#include <string>

namespace tarn::platform {

// Moves the file or folder (with everything in it) to the desktop trash, without any dialog.
// Returns the trash facility's description of the failure, or nothing when it was moved.
std::optional<std::string> move_to_trash(const std::string& path);

}  // namespace tarn::platform
