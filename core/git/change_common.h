#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/runner.h"
#include "result.h"
#include "text/utf8.h"

namespace tarn::git {

// A run whose output nobody reads: done, or the runner's sentence.
inline Done changed_by(const Result<std::string>& run) {
  if (!run) return Done::failure(run.error());
  return done();
}

// `git` for calls that take a path list. Git would read a name such as `*.log` or `:(top)` as a
// pattern and act on every file it matches; the interface always means the one file it names.
inline GitCommand path_list_git(const std::string& repo) {
  return plain_git(repo).with_env("GIT_LITERAL_PATHSPECS", "1");
}

// `<prefix…> -- <paths…>`: paths after the separator, one argument each, as given.
inline std::vector<std::string> with_paths(std::vector<std::string> prefix, const std::vector<std::string>& paths) {
  prefix.emplace_back("--");
  prefix.insert(prefix.end(), paths.begin(), paths.end());
  return prefix;
}

// A message that holds nothing but white space counts as no message; Git still receives the
// untrimmed text when there is one.
inline bool is_blank(std::string_view text) { return trim_whitespace(text).empty(); }

// The system's sentence about a name it will not use: the name in double quotes, then `tail`.
inline std::string quoted_name_message(const std::string& name, const char* tail) { return "\"" + name + "\"" + tail; }

}  // namespace tarn::git
