#pragma once

#include "git/search_paths.h"

namespace tarn::platform {

// This machine's environment and file system, as the search-path algorithms read them.
git::MachineView system_machine_view();
git::PathStyle system_path_style();

}  // namespace tarn::platform
