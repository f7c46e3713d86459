#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarn::files {

// Where Git keeps its own files for the working tree at `root`: the ".git" folder, or the
// folder a ".git" file points to (linked worktrees, submodules), and the folder shared by all
// worktrees (holding config and info/exclude).
struct GitFolders {
  std::string git_dir;
  std::string common_dir;
};
std::optional<GitFolders> find_git_folders(const std::string& root);

// The value of core.excludesFile as Git would see it for the repository at `root`: from the
// system, global and repository configuration files in that order (the last one set wins),
// following include.path. Nothing when no file sets it.
std::optional<std::string> configured_excludes_file(const std::string& root);

// The ignore files Git reads besides the per-folder ones, lowest precedence first: the global
// excludes file (core.excludesFile, else $XDG_CONFIG_HOME/git/ignore or ~/.config/git/ignore),
// then the repository's info/exclude. Files that do not exist are listed all the same.
std::vector<std::string> standard_exclude_files(const std::string& root);

}  // namespace tarn::files
