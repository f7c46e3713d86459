/*
 * Builds Git command lines for one repository folder and runs them as child processes, turning the
 * outcome into text or an error sentence. plain_git and direct_git fill a GitCommand with the
 * fixed leading options and environment changes. run_git_raw and run_git_watched append the
 * caller's arguments after those options into a ChildSpec and hand it to run_child. judge_run then
 * accepts a run only when its exit code is in the caller's list. The search path and Git location
 * computed below are shared by every command built in the process.
 */
#include "git/runner.h"

#include <algorithm>
#include <mutex>

#include "platform/search_paths.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

// Both values depend only on the environment at start, so each is computed once per process.
const std::optional<std::string>& cached_plain_search_path() {
  // call_once lets the first caller compute the value while any concurrent callers wait, so no
  // thread reads it half-written.
  static std::once_flag once;
  static std::optional<std::string> value;
  std::call_once(once, [] {
    value = platform::plain_search_path(platform::system_machine_view(), platform::system_path_style());
  });
  return value;
}

// Later calls return the same GitLocation, so direct_git never looks for the installation more
// than once.
const platform::GitLocation& cached_git_location() {
  static std::once_flag once;
  static platform::GitLocation value;
  std::call_once(once, [] {
    value = platform::locate_git_for_windows(platform::system_machine_view(), platform::system_path_style());
  });
  return value;
}

// -C makes Git act as if started in the repository folder, so the child's working folder need not
// change. core.quotepath=false keeps non-ASCII paths unescaped in the output. color.ui=false keeps
// colour escape codes out of text that gets parsed.
GitCommand prepared(std::string program, const std::string& repo_folder) {
  GitCommand command;
  command.program = std::move(program);
  command.leading_args = {"-C", repo_folder, "-c", "core.quotepath=false", "-c", "color.ui=false"};
  return command;
}

// GIT_TERMINAL_PROMPT=0 makes Git fail instead of waiting for credentials on a terminal.
// GIT_OPTIONAL_LOCKS=0 stops reading commands such as status from taking the index lock.
void add_common_env(GitCommand& command) {
  command.env.emplace_back("GIT_TERMINAL_PROMPT", "0");
  command.env.emplace_back("GIT_OPTIONAL_LOCKS", "0");
}

}  // namespace

// Returns a changed copy and leaves this command as it is. The entry goes after the existing ones,
// and child_environment lets a later entry with the same name overwrite an earlier one.
GitCommand GitCommand::with_env(std::string name, std::string value) const {
  GitCommand copy = *this;
  copy.env.emplace_back(std::move(name), std::move(value));
  return copy;
}

GitCommand plain_git(const std::string& repo_folder) {
  GitCommand command = prepared("git", repo_folder);
  // Without a computed path the child inherits PATH, and run_child then looks for the bare "git"
  // on that inherited PATH.
  if (const auto& path = cached_plain_search_path()) {
    command.env.emplace_back("PATH", *path);
    // Setting search_path as well as PATH makes run_child resolve "git" on the same folder list
    // that the child receives.
    command.search_path = *path;
  }
  add_common_env(command);
  return command;
}

GitCommand direct_git(const std::string& repo_folder) {
  const auto& location = cached_git_location();
  // Falls back to plain_git, including its PATH and search path, when no real executable was
  // found.
  if (!location.direct_executable) return plain_git(repo_folder);
  GitCommand command = prepared(*location.direct_executable, repo_folder);
  // The program is already a full path, so search_path stays empty. This PATH only affects the
  // programs Git itself starts.
  if (location.direct_search_path) command.env.emplace_back("PATH", *location.direct_search_path);
  // HOME is set from USERPROFILE only when this process has no HOME. When neither exists, nothing
  // is added.
  if (!platform::get_env("HOME")) {
    if (auto profile = platform::get_env("USERPROFILE")) command.env.emplace_back("HOME", *profile);
  }
  add_common_env(command);
  return command;
}

namespace {

// Caller arguments follow the fixed ones. For example {"status"} becomes -C <folder> -c
// core.quotepath=false -c color.ui=false status.
platform::ChildSpec child_spec(const GitCommand& command, const std::vector<std::string>& args) {
  platform::ChildSpec spec;
  spec.program = command.program;
  spec.args = command.leading_args;
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env = command.env;
  spec.search_path = command.search_path;
  return spec;
}

}  // namespace

RawRun run_git_raw(const GitCommand& command, const std::vector<std::string>& args, std::optional<std::string> input) {
  auto spec = child_spec(command, args);
  spec.input = std::move(input);
  return platform::run_child(spec);
}

RawRun run_git_watched(const GitCommand& command, const std::vector<std::string>& args,
                       const platform::ChildWatch& watch) {
  return platform::run_child(child_spec(command, args), watch);
}

std::string start_failure_text(const platform::ChildStartError& error) {
  return "Could not run git (" + error.description + "). Is Git installed and on your PATH?";
}

// Example: push fails with code 128 and prints nothing on either stream. args {"push","origin"}
// then gives "git push failed (exit code 128)".
std::string exit_failure_text(const platform::ChildExit& exit, const std::vector<std::string>& args) {
  auto err = utf8_lossy(std::string_view(exit.err));
  auto trimmed = trim_whitespace(err);
  if (!trimmed.empty()) return std::string(trimmed);
  auto out = utf8_lossy(std::string_view(exit.out));
  trimmed = trim_whitespace(out);
  if (!trimmed.empty()) return std::string(trimmed);
  return "git " + (args.empty() ? std::string() : args.front()) + " failed (exit code " + std::to_string(exit.code) +
         ")";
}

// A start error always fails. Otherwise only the exit code decides, and standard error is ignored
// on success. With accepted {0,1}, a run ending with code 1 yields its standard output as text.
Result<std::string> judge_run(RawRun run, const std::vector<std::string>& args, const std::vector<int>& accepted) {
  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) return Result<std::string>::failure(start_failure_text(*failed));
  auto& exit = std::get<platform::ChildExit>(run);
  if (std::find(accepted.begin(), accepted.end(), exit.code) != accepted.end())
    return Result<std::string>::success(utf8_lossy(std::move(exit.out)));
  return Result<std::string>::failure(exit_failure_text(exit, args));
}

Result<std::string> run_git(const GitCommand& command, const std::vector<std::string>& args,
                            const std::vector<int>& accepted) {
  return judge_run(run_git_raw(command, args), args, accepted);
}

}  // namespace tarn::git
