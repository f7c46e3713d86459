#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace tarn::files {

inline constexpr std::size_t kTreeEntryLimit = 100'000;

struct TreeEntry {
  std::string path;  // relative to the walked folder, "/"-separated
  bool dir = false;  // a link is never a folder here: links are not followed

  // Keys in their documented order.
  nlohmann::ordered_json to_json() && { return {{"path", std::move(path)}, {"dir", dir}}; }
};

// The project's files as Git would consider them: one depth-first walk of `root` that applies
// the ignore rules while walking (so an excluded folder is never entered), leaves out every
// ".git", lists hidden entries, does not follow links and skips what it cannot read. Stops after
// `limit` entries. Fails only when `root` itself cannot be opened.
Result<std::vector<TreeEntry>> walk_project_tree(const std::string& root, std::size_t limit = kTreeEntryLimit);

// The entries as the JSON list `list_tree` answers with.
nlohmann::ordered_json tree_to_json(std::vector<TreeEntry> entries);

}  // namespace tarn::files
