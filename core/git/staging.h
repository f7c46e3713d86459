#pragma once

#include <string>
#include <vector>

#include "git/change_common.h"

namespace tarn::git {

// Argument lists, built fresh for every call.
std::vector<std::string> stage_args(const std::vector<std::string>& files);
std::vector<std::string> unstage_args(const std::vector<std::string>& files);
std::vector<std::string> restore_worktree_args(const std::vector<std::string>& files);
std::vector<std::string> clean_args(const std::vector<std::string>& files);

// Records every kind of change of the paths in the index (all changes for an empty list).
Done stage_files(const std::string& repo, const std::vector<std::string>& files);
// Resets the index entries of the paths to the tip commit; the working tree stays.
Done unstage_files(const std::string& repo, const std::vector<std::string>& files);
// Restores the tracked paths from the index, then deletes the untracked ones. An empty list
// runs nothing; a failed restore leaves the untracked files alone.
Done discard_files(const std::string& repo, const std::vector<std::string>& tracked,
                   const std::vector<std::string>& untracked);

}  // namespace tarn::git
