#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace tarn::git {

// `commit -m <message> [--amend]`: the message is one argument, newlines included, untrimmed.
std::vector<std::string> commit_args(const std::string& message, bool amend);

// Commits what is staged (or replaces the tip commit) and returns the new tip's short hash.
// Git's own rules decide about empty messages, hooks and empty commits.
Result<std::string> commit(const std::string& repo, const std::string& message, bool amend);

}  // namespace tarn::git
