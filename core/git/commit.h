#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tarn::git {

// `commit -m <message> [--amend]`: the message is one argument, newlines included, untrimmed.
std::vector<std::string> commit_args(const std::string& message, bool amend);

// The short hash in the summary line `git commit` prints on its standard output:
// "[main 1a2b3c4] subject", "[main (root-commit) 1a2b3c4] subject" or
// "[detached HEAD 1a2b3c4] subject". Nothing when the output holds no such line.
std::optional<std::string> hash_in_commit_summary(std::string_view output);

// Commits what is staged (or replaces the tip commit) and returns the new commit's short hash,
// as the same Git run reported it. Git's own rules decide about empty messages, hooks and
// empty commits.
Result<std::string> commit(const std::string& repo, const std::string& message, bool amend);

}  // namespace tarn::git
