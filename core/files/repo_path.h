#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace tarn::files {

inline constexpr const char* kEnterName = "Please enter a name.";
inline constexpr const char* kStayInside = "Paths must stay inside the repository.";

// The repository path rule: turns a relative path text from the interface into a path under
// `root`, or one of the two sentences above. Purely textual: links are not resolved and the
// path need not exist. Both "/" and "\" separate components.
Result<std::string> resolve_path_in_repo(std::string_view root, std::string_view relative);
// The same rule without the root: the components kept, joined by "/" ("" for the root itself).
Result<std::string> clean_relative_path(std::string_view relative);

}  // namespace tarn::files
