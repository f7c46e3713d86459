#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/failure_classification.h"
#include "result.h"

namespace tarn::git {

// The remote an operation on the current branch talks to: the branch's configured remote
// (unless it is the local `.`), else `origin` when it exists, else the first remote.
std::optional<std::string> choose_remote(const std::string& repo);

// Every configured remote's name, in the order `git remote` lists them; none when Git can't.
std::vector<std::string> remote_names(const std::string& repo);

std::string invalid_remote_name_message(const std::string& name);

// Stops a remote operation before Git runs when the current branch follows, or the repository
// configures, a remote whose name begins with "-". Tarn hands the chosen name to Git, and
// `fetch --all` hands every one to a Git of its own, where such a name is read as an option
// (`--upload-pack=<program>` runs the program).
Done check_remote_names(const std::string& repo);

// Classifies a failed remote operation's text, finding the remote and its URL through Git.
GitFailure classify_failure(const std::string& repo, std::string message);

// Runs a Git command that talks to a remote; a failure comes back classified.
Done classified_git_call(const std::string& repo, const std::vector<std::string>& args);

// The text of the push check that found commits still missing on the remote.
std::string not_pushed_message(unsigned long commits);

// Fetch, pull and push reject with a GitFailure.
Done fetch(const std::string& repo);
Done pull(const std::string& repo);
Done push(const std::string& repo);
// The destination folder, as given.
Result<std::string> clone_repo(const std::string& url, const std::string& dest);
Done init_repo(const std::string& folder);

}  // namespace tarn::git
