#pragma once

#include <string>
#include <vector>

#include "git/change_common.h"

namespace tarn::git {

// `stash push [--include-untracked] [-m <message>]`; a blank message is left out.
std::vector<std::string> stash_save_args(const std::string& message, bool include_untracked);

Done stash_save(const std::string& repo, const std::string& message, bool include_untracked);
// Re-applies and drops the newest stash. When it does not apply cleanly Git keeps the stash,
// leaves the files in conflict and the failure is Git's text.
Done stash_pop(const std::string& repo);

}  // namespace tarn::git
