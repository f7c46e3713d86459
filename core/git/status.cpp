/*
 * Runs `git status` in porcelain v1 form with NUL separators through direct_git, and turns each
 * record into one or two StatusEntry values, which can then be written as a JSON array. Each
 * record is "XY path": X is the index side and Y the working-tree side. A rename or copy record is
 * followed by one extra token holding the old path.
 */
#include "git/status.h"

#include <cstring>

#include "git/runner.h"
#include "text/fields.h"

namespace tarn::git {
namespace {

// Pairs that `status` prints only for unmerged paths.
bool is_unmerged(char x, char y) {
  // Examples: "UU", "AA", "DD" and "AU" are conflicts, while "AM" or "D " are not.
  switch (x) {
    case 'A': return y == 'A' || y == 'U';
    case 'D': return y == 'D' || y == 'U';
    case 'U': return y == 'A' || y == 'D' || y == 'U';
    default: return false;
  }
}

}  // namespace

void StatusEntry::write_json(JsonText& out) const {
  out.begin_object();
  out.key("path").string(path);
  out.key("oldPath").optional_string(old_path);
  out.key("status").string(status);
  out.key("staged").boolean(staged);
  out.end_object();
}

// Compares the text of status, not the pointers, so equal names from different sources still
// match.
bool StatusEntry::operator==(const StatusEntry& other) const {
  return path == other.path && old_path == other.old_path && std::strcmp(status, other.status) == 0 &&
         staged == other.staged;
}

// 'M' and any letter not listed map to "modified".
const char* status_name(char letter) {
  switch (letter) {
    case '?': return "untracked";
    case 'A': return "added";
    case 'C': return "copied";
    case 'D': return "deleted";
    case 'R': return "renamed";
    case 'T': return "typechange";
    case 'U': return "conflicted";
    default: return "modified";
  }
}

std::vector<std::string> status_args() { return {"status", "--porcelain=v1", "-z", "--untracked-files=all"}; }

std::vector<StatusEntry> parse_status(std::string_view output) {
  std::vector<StatusEntry> entries;
  NonEmptyTokens tokens(output, '\0');
  while (auto record = tokens.next()) {
    // A record needs at least "XY ", which is three characters, plus one path character. Anything
    // shorter is skipped.
    if (record->size() < 4) continue;
    const char x = (*record)[0];
    const char y = (*record)[1];
    const auto path = record->substr(3);
    std::optional<std::string_view> old_path;
    // The old-path token must be consumed here, or the next pass would read it as a record of its
    // own.
    if (x == 'R' || x == 'C') old_path = tokens.next();

    if (x == '?') {
      entries.push_back({std::string(path), std::nullopt, "untracked", false});
    } else if (is_unmerged(x, y)) {
      entries.push_back({std::string(path), std::nullopt, "conflicted", false});
    } else {
      // Example: "MM a.txt" gives a staged "modified" entry, then an unstaged one. "R  new\0old\0"
      // gives only a staged "renamed" entry with old_path "old", because Y is a space.
      if (x != ' ') {
        std::optional<std::string> old;
        if (old_path) old = std::string(*old_path);
        entries.push_back({std::string(path), std::move(old), status_name(x), true});
      }
      if (y != ' ') entries.push_back({std::string(path), std::nullopt, status_name(y), false});
    }
  }
  return entries;
}

Result<std::vector<StatusEntry>> read_status(const std::string& repo) {
  auto out = run_git(direct_git(repo), status_args());
  if (!out) return Result<std::vector<StatusEntry>>::failure(out.error());
  return Result<std::vector<StatusEntry>>::success(parse_status(*out));
}

std::string to_json_text(const std::vector<StatusEntry>& entries) {
  JsonText out(entries.size() * 96);
  out.begin_array();
  for (const auto& e : entries) e.write_json(out);
  out.end_array();
  return out.take();
}

}  // namespace tarn::git
