#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "text/json_text.h"

namespace tarn::git {

// One side of one file's change: the staged side, the working-tree side, an untracked file or
// a conflict. Also the record of a file changed by a commit.
struct StatusEntry {
  std::string path;
  std::optional<std::string> old_path;  // the path before a rename or copy
  const char* status = "modified";      // a name from status_name
  bool staged = false;

  void write_json(JsonText& out) const;
  bool operator==(const StatusEntry& other) const;
};

// The name of one of Git's status letters: `A` added, `?` untracked, ... any other modified.
const char* status_name(char letter);

// Arguments after the fixed leading ones.
std::vector<std::string> status_args();

// `status --porcelain=v1 -z` output as entries, in Git's order: a file staged and changed
// again gives its staged entry, then its working-tree one.
std::vector<StatusEntry> parse_status(std::string_view output);

Result<std::vector<StatusEntry>> read_status(const std::string& repo);

// The list as the JSON text the interface receives.
std::string to_json_text(const std::vector<StatusEntry>& entries);

}  // namespace tarn::git
