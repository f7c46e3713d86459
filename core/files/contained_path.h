#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace tarn::files {

// How an operation treats a link at the very end of its path.
enum class FinalLink {
  followed,  // reading or writing goes through the link to what it points at
  acted_on,  // renaming or trashing moves the link itself
};

// Where `path` leads when the system opens it: every link on the way is followed (the last one
// only with `follow_last`), also one that points at nothing, and ".." after a link steps out of
// where the link led. Components that do not exist are kept as written. Fails with the system's
// text when links loop.
Result<std::filesystem::path> real_location(const std::filesystem::path& path, bool follow_last);

// True when `inner` is `outer` or lies below it; both are real locations.
bool lies_within(const std::filesystem::path& outer, const std::filesystem::path& inner);

// The repository path rule, then the same rule on real locations: a link in the repository may
// point anywhere, so what the operation would reach must still be inside the repository's real
// folder, or the call fails with the rule's own sentence. A name acted on must lie below that
// folder, not be the folder itself. Returns the path as the rule joined it.
Result<std::string> resolve_contained_path(const std::string& root, std::string_view relative, FinalLink final_link);

}  // namespace tarn::files
