#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace tarn::platform {

// The per-user folder for application data: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share. Read afresh on every call.
Result<std::string> user_data_folder();

// `relative` inside the user data folder, with every folder on the way that is missing (the
// data folder and its parents too) created readable by this user only. Folders that already
// exist keep their modes: they may be the user's own.
Result<std::string> private_data_folder(std::string_view relative);

}  // namespace tarn::platform
