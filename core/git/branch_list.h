#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "text/json_text.h"

namespace tarn::git {

// One local branch, remote-tracking branch or tag.
struct BranchInfo {
  std::string name;                     // short name: main, origin/main, v1.2.0
  const char* kind = "tag";             // "local", "remote" or "tag"
  bool is_head = false;                 // the branch HEAD points at
  std::optional<std::string> upstream;  // short name of the upstream
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  std::int64_t updated = 0;             // creator date, Unix seconds

  void write_json(JsonText& out) const;
};

// Arguments after the fixed leading ones.
std::vector<std::string> branches_args();

// Lines of six 0x1F-separated fields as `branches_args` asks Git for them; symbolic
// `<remote>/HEAD` refs are left out.
std::vector<BranchInfo> parse_branches(std::string_view output);

Result<std::vector<BranchInfo>> read_branches(const std::string& repo);

// The list as the JSON text the interface receives.
std::string to_json_text(const std::vector<BranchInfo>& branches);

}  // namespace tarn::git
