#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/change_common.h"

namespace tarn::git {

// Which versions of a conflicted file the index holds, and what to call the two sides.
struct ConflictInfo {
  bool base = false;    // stage 1, the common ancestor's version
  bool ours = false;    // stage 2; false when the current side deleted the file
  bool theirs = false;  // stage 3; false when the incoming side deleted the file
  std::string ours_label;
  std::string theirs_label;

  nlohmann::ordered_json to_json() const;
};

// One record of `ls-files -u -z`: `<mode> <object> <stage>` TAB path.
struct UnmergedEntry {
  char stage = 0;  // '1', '2' or '3'; 0 when the record names none of them
  std::string_view path;
};
std::vector<UnmergedEntry> parse_unmerged_entries(std::string_view output);

// The stage scan: the stages any record marks as present.
struct StagesPresent {
  bool base = false;
  bool ours = false;
  bool theirs = false;
};
StagesPresent scan_stages(const std::vector<UnmergedEntry>& entries);

// `<short hash> <subject>` of the commit a reference names, none when Git cannot tell.
std::optional<std::string> commit_description(const std::string& repo, const std::string& reference);

Result<ConflictInfo> get_conflict_info(const std::string& repo, const std::string& file);

// Settles the whole file for `side` ("ours" or "theirs"): takes that side's version, or records
// the deletion when that side deleted the file. A file with no unmerged entries is refused and
// left as it is.
Done resolve_conflict(const std::string& repo, const std::string& file, const std::string& side);

std::string not_in_conflict_message(const std::string& file);

}  // namespace tarn::git
