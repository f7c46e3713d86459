#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn::files {

// Git's glob matching for ignore patterns, with "/" special: "*", "?" and classes never match
// "/", "**" matches across folders where it stands as a whole component, "\" escapes.
bool glob_matches(std::string_view pattern, std::string_view text);

// One line of an ignore file, parsed.
struct IgnorePattern {
  std::string glob;             // without "!" and without the trailing "/"
  std::size_t literal_prefix = 0;  // length of the leading part free of glob characters
  bool negated = false;         // "!": re-includes what an earlier pattern excluded
  bool folders_only = false;    // trailing "/": matches folders only
  bool basename_only = false;   // no "/" inside: matches the last component at any depth
  bool ends_with = false;       // "*literal": a suffix test on the last component
};

// The patterns of one ignore file, relative to the folder that holds it.
struct IgnoreList {
  std::string base;  // "" for the top folder, else the folder's path with a trailing "/"
  std::vector<IgnorePattern> patterns;
};

// Parses an ignore file's text as Git does: comments, blank lines, "\#", "\!", trailing spaces
// (unless escaped), a byte-order mark, CR LF line ends.
void add_ignore_patterns(std::string_view text, IgnoreList& list);

enum class IgnoreVerdict { unmatched, excluded, included };

// The last pattern of the list matching `path` (relative to the repository, no trailing "/")
// decides.
IgnoreVerdict match_ignore_list(const IgnoreList& list, std::string_view path, bool is_folder);

// Ignore lists in force at one point of a walk, lowest precedence first: the global excludes
// file, the repository's info/exclude, then the per-folder files from the top down.
class IgnoreStack {
 public:
  void push(IgnoreList list) { lists_.push_back(std::move(list)); }
  void pop() { lists_.pop_back(); }
  bool excluded(std::string_view path, bool is_folder) const;

 private:
  std::vector<IgnoreList> lists_;
};

}  // namespace tarn::files
