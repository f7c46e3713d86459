#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tarn::git {

// One commit of the history list.
struct CommitInfo {
  std::string hash;
  std::string short_hash;            // the first 7 characters of hash
  std::vector<std::string> parents;  // first parent first
  std::string author;
  std::string email;
  std::int64_t timestamp = 0;        // author time, Unix seconds
  std::string subject;
  std::vector<std::string> refs;     // decorations as Git prints them: "HEAD -> main", "tag: v1"
};

// Arguments after the fixed leading ones: every ref but the stash, newest first, `limit` at most.
std::vector<std::string> log_args(std::uint32_t limit);

// Records of 7 fields split by 0x1F and ended by 0x1E, as `log_args` asks Git for them.
std::vector<CommitInfo> parse_log(std::string_view output);
// The same records written straight from the output as the JSON list the interface receives,
// without building the records first (a long log is read after every change).
std::string log_json_text(std::string_view output);

// An empty list for a repository without commits.
Result<std::vector<CommitInfo>> read_log(const std::string& repo, std::uint32_t limit);
// The JSON list for the interface: "[]" for a repository without commits.
Result<std::string> read_log_json_text(const std::string& repo, std::uint32_t limit);

}  // namespace tarn::git
