/*
 * Declares the bodies of the repository reading commands and the function that registers them with
 * a Dispatcher. Every body takes the repository folder first and returns an Outcome; the diff
 * bodies add a file name and flags, and the commit bodies add a hash.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/outcome.h"

namespace tarn {
class Dispatcher;

// The bodies of the repository reading commands, as the dispatcher runs them on a worker.
namespace git {
Outcome open_repo_command(const std::string& path);
Outcome repo_operation_command(const std::string& path);
Outcome get_status_command(const std::string& path);
Outcome get_log_command(const std::string& path, std::uint32_t limit);
Outcome get_branches_command(const std::string& path);
// When `untracked` is set, the file is read from disk instead of through Git's records, and its
// name must then stay inside the repository.
Outcome get_file_diff_command(const std::string& path, const std::string& file, bool staged, bool untracked,
                              bool ignore_whitespace);
Outcome get_commit_file_diff_command(const std::string& path, const std::string& hash, const std::string& file,
                                     const std::optional<std::string>& old_path, bool ignore_whitespace);
Outcome get_staged_diff_command(const std::string& path);
Outcome get_working_diff_command(const std::string& path);
Outcome get_commit_patch_command(const std::string& path, const std::string& hash);
Outcome get_commit_files_command(const std::string& path, const std::string& hash);
Outcome get_commit_people_command(const std::string& path, const std::string& hash);
Outcome read_blob_base64_command(const std::string& path, const std::string& spec);
}  // namespace git

// Adds each body above to the dispatcher under its command name, with a handler that reads that
// command's arguments.
void register_reading_commands(Dispatcher& d);

}  // namespace tarn
