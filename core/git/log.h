#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tarn::git {

// Arguments after the fixed leading ones: every ref but the stash, newest first, `limit` at most.
std::vector<std::string> log_args(std::uint32_t limit);

// Records of 7 fields split by 0x1F and ended by 0x1E, as `log_args` asks Git for them, written
// straight from the output as the JSON list the interface receives (hash, shortHash, parents,
// author, email, timestamp, subject, refs), without building records first: a long log is read
// after every change.
std::string log_json_text(std::string_view output);

// The JSON list for the interface: "[]" for a repository without commits.
Result<std::string> read_log_json_text(const std::string& repo, std::uint32_t limit);

}  // namespace tarn::git
