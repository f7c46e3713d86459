#pragma once

#include <string>

#include "result.h"

namespace tarn::platform {

// The per-user folder for application data: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share. Read afresh on every call.
Result<std::string> user_data_folder();

}  // namespace tarn::platform
