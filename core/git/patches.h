#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tarn::git {

inline constexpr const char* kPatchIsStale = "These lines have changed since the diff was read. Refresh and try again.";

// The files a unified diff names on its `diff --git`, `---`, `+++`, rename and copy lines,
// unquoted, without their `a/` and `b/` prefixes; `/dev/null` is left out.
std::vector<std::string> patch_paths(std::string_view patch);

// Why a patch may not be applied in this repository, or nothing: it must name at least one
// file, and every file it names must pass the repository path rule as it is written.
std::optional<std::string> patch_path_problem(std::string_view patch);

// Applies part of a diff, given as a unified-diff text on Git's standard input: to the index
// (staging those lines), reversed from the index (unstaging them), or reversed in the working
// tree (throwing them away). Git applies all of it or nothing; a patch that no longer fits is
// refused with `kPatchIsStale` and changes nothing.
Done stage_patch(const std::string& repo, const std::string& patch);
Done unstage_patch(const std::string& repo, const std::string& patch);
Done discard_patch(const std::string& repo, const std::string& patch);

}  // namespace tarn::git
