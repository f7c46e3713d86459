#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace tarn::platform {

// How Git and the command-line tools are found: which folders are searched besides PATH, in
// which order, and how a PATH value is read and written on either kind of system.

std::string join_path(std::string_view base, std::string_view child, const PathStyle& style);
std::string parent_folder(std::string_view folder, const PathStyle& style);
std::string last_component(std::string_view folder, const PathStyle& style);
// Two folders are equal when their components are, whatever separators they were written with.
bool same_folder(std::string_view a, std::string_view b, const PathStyle& style);

// Splits a PATH value into folders (Windows: double quotes group, and are removed).
std::vector<std::string> split_path_list(std::string_view value, const PathStyle& style);
// Joins folders into a PATH value; nullopt when a folder cannot be written in one
// (a ':' on Unix, a double quote on Windows).
std::optional<std::string> join_path_list(const std::vector<std::string>& folders, const PathStyle& style);

// Orders nvm's version folder names newest first.
bool nvm_version_newer(std::string_view a, std::string_view b);

// Tool folders that are searched besides the inherited PATH, in their fixed order.
std::vector<std::string> extra_search_folders(const MachineView& machine, const PathStyle& style);

// The PATH for children started as plain `git`: the inherited folders, then the extra folders
// not already present. nullopt when the list cannot be joined (the child then inherits PATH).
std::optional<std::string> plain_search_path(const MachineView& machine, const PathStyle& style);

struct GitLocation {
  std::optional<std::string> direct_executable;
  std::optional<std::string> direct_search_path;
};

// Finds the real git.exe of a Git for Windows installation reached through its `cmd` folder.
GitLocation locate_git_for_windows(const MachineView& machine, const PathStyle& style);

}  // namespace tarn::platform
