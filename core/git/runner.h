#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/child_process.h"
#include "result.h"

namespace tarn::git {

// A Git command line prepared for one repository folder, not yet started.
struct GitCommand {
  std::string program;
  std::vector<std::string> leading_args;  // -C <folder> and the fixed -c options
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::optional<std::string> search_path;  // where a bare program name is found

  GitCommand with_env(std::string name, std::string value) const;
};

// `git` found through the extended search path; used for everything that changes a
// repository or talks to a remote.
GitCommand plain_git(const std::string& repo_folder);
// The installation's real executable where Git for Windows is laid out as usual, else `git`;
// used by the reading commands.
GitCommand direct_git(const std::string& repo_folder);

using RawRun = std::variant<platform::ChildExit, platform::ChildStartError>;

// Runs Git and keeps its output as bytes. `input`, when given, is written to standard input.
RawRun run_git_raw(const GitCommand& command, const std::vector<std::string>& args,
                   std::optional<std::string> input = std::nullopt);
// Runs Git with standard error reported as it comes, and a way to end it (see ChildWatch).
RawRun run_git_watched(const GitCommand& command, const std::vector<std::string>& args,
                       const platform::ChildWatch& watch);

// Runs Git: standard output as text on an accepted exit code, else one error sentence.
Result<std::string> run_git(const GitCommand& command, const std::vector<std::string>& args,
                            const std::vector<int>& accepted = {0});

// Turns a finished raw run into the outcome run_git gives.
Result<std::string> judge_run(RawRun run, const std::vector<std::string>& args, const std::vector<int>& accepted);

std::string start_failure_text(const platform::ChildStartError& error);
// Git's trimmed standard error, else its trimmed standard output, else a sentence with the code.
std::string exit_failure_text(const platform::ChildExit& exit, const std::vector<std::string>& args);

}  // namespace tarn::git
