#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::files {

// One variable of a Git configuration file. Section and key are lower-cased (Git compares them
// without case); the subsection keeps its case.
struct ConfigVariable {
  std::string section;
  std::string subsection;
  std::string key;
  std::optional<std::string> value;  // nothing for a bare key, which Git reads as true
};

// Reads Git's configuration file syntax: sections with or without subsections (also the old
// "[section.sub]" form), quoting, escapes, comments and line continuations. A syntax error ends
// the reading; what came before it is returned.
std::vector<ConfigVariable> parse_git_config(std::string_view text);

}  // namespace tarn::files
