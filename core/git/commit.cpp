#include "git/commit.h"

#include "git/runner.h"
#include "text/utf8.h"

namespace tarn::git {

std::vector<std::string> commit_args(const std::string& message, bool amend) {
  std::vector<std::string> args = {"commit", "-m", message};
  if (amend) args.emplace_back("--amend");
  return args;
}

Result<std::string> commit(const std::string& repo, const std::string& message, bool amend) {
  auto made = run_git(plain_git(repo), commit_args(message, amend));
  if (!made) return made;
  // The commit exists from here on; a failure to read its hash is still reported as one.
  auto hash = run_git(plain_git(repo), {"rev-parse", "--short", "HEAD"});
  if (!hash) return hash;
  return Result<std::string>::success(std::string(trim_whitespace(*hash)));
}

}  // namespace tarn::git
