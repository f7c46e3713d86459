#include "git/commit.h"

#include <algorithm>

#include "git/runner.h"
#include "text/utf8.h"

namespace tarn::git {

std::vector<std::string> commit_args(const std::string& message, bool amend) {
  std::vector<std::string> args = {"commit", "-m", message};
  if (amend) args.emplace_back("--amend");
  return args;
}

std::optional<std::string> hash_in_commit_summary(std::string_view output) {
  auto is_hash = [](std::string_view word) {
    return word.size() >= 4 && word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  };
  while (!output.empty()) {
    const auto end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!line.starts_with('[')) continue;
    // A branch name holds no space, so the first word is the branch (or the first word of
    // "detached HEAD") whatever brackets it holds; the bracketed part ends with the hash.
    line.remove_prefix(std::min(line.find(' '), line.size()));
    while (!line.empty()) {
      line.remove_prefix(1);
      const std::string_view word = line.substr(0, line.find(' '));
      line.remove_prefix(word.size());
      if (!word.ends_with(']')) continue;
      if (is_hash(word.substr(0, word.size() - 1))) return std::string(word.substr(0, word.size() - 1));
      break;
    }
  }
  return std::nullopt;
}

Result<std::string> commit(const std::string& repo, const std::string& message, bool amend) {
  auto made = run_git(plain_git(repo), commit_args(message, amend));
  if (!made) return made;
  // Read from this run's own output: asking for HEAD afterwards could answer the hash of a
  // commit made meanwhile by another call.
  if (auto hash = hash_in_commit_summary(*made)) return Result<std::string>::success(std::move(*hash));
  // Only a Git that words its summary otherwise gets here. The commit exists from here on; a
  // failure to read its hash is still reported as one.
  auto hash = run_git(plain_git(repo), {"rev-parse", "--short", "HEAD"});
  if (!hash) return hash;
  return Result<std::string>::success(std::string(trim_whitespace(*hash)));
}

}  // namespace tarn::git
