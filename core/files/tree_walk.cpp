#include "files/tree_walk.h"

#include <fstream>
#include <sstream>

#include "files/exclude_sources.h"
#include "files/ignore_rules.h"
#include "platform/folder_listing.h"

namespace tarn::files {
namespace {

using platform::EntryKind;
using platform::FolderEntry;

// An ignore file larger than this is not read: no real one comes near it.
constexpr std::size_t kMaxIgnoreFileBytes = 100 * 1024 * 1024;
const char* const kPerFolderIgnoreFiles[] = {".gitignore", ".ignore"};

std::optional<std::string> read_outside_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Deeper paths than the system's own path limit are not entered, which also bounds the
// recursion and the number of folders held open at once.
constexpr std::size_t kMaxPathBytes = 4096;

class TreeWalker {
 public:
  TreeWalker(std::size_t limit, std::vector<TreeEntry>& out) : limit_(limit), out_(out) {}

  IgnoreStack& ignores() { return ignores_; }

  // `prefix` is "" for the top folder, else the folder's relative path with a trailing "/".
  void walk(const platform::OpenFolder& folder, const std::string& prefix) {
    std::vector<FolderEntry> entries;
    if (!folder.list(entries) && entries.empty()) return;

    // A folder's own ignore files apply to everything below it, .ignore after .gitignore so
    // that it has the last word in its folder.
    IgnoreList own{prefix, {}};
    for (const char* name : kPerFolderIgnoreFiles) {
      for (const auto& e : entries) {
        if (e.kind != EntryKind::file || e.name != name) continue;
        if (auto text = folder.read_small_file(e.name, kMaxIgnoreFileBytes)) add_ignore_patterns(*text, own);
        break;
      }
    }
    const bool pushed = !own.patterns.empty();
    if (pushed) ignores_.push(std::move(own));

    std::string path;
    for (const auto& e : entries) {
      if (out_.size() >= limit_) break;
      if (e.name == ".git") continue;
      path.assign(prefix).append(e.name);
      const bool is_folder = e.kind == EntryKind::folder;
      if (ignores_.excluded(path, is_folder)) continue;
      out_.push_back({path, is_folder});
      if (!is_folder || path.size() >= kMaxPathBytes) continue;
      if (auto child = folder.open_child(e.name)) walk(*child, path + '/');
    }
    if (pushed) ignores_.pop();
  }

 private:
  std::size_t limit_;
  std::vector<TreeEntry>& out_;
  IgnoreStack ignores_;
};

}  // namespace

Result<std::vector<TreeEntry>> walk_project_tree(const std::string& root, std::size_t limit) {
  std::string error;
  auto folder = platform::OpenFolder::open(root, error);
  if (!folder) return Result<std::vector<TreeEntry>>::failure(error);

  std::vector<TreeEntry> out;
  TreeWalker walker(limit, out);
  for (const auto& file : standard_exclude_files(root)) {
    IgnoreList list;
    if (auto text = read_outside_file(file)) add_ignore_patterns(*text, list);
    if (!list.patterns.empty()) walker.ignores().push(std::move(list));
  }
  walker.walk(*folder, "");
  return Result<std::vector<TreeEntry>>::success(std::move(out));
}

nlohmann::ordered_json tree_to_json(std::vector<TreeEntry> entries) {
  auto out = nlohmann::ordered_json::array();
  auto& list = out.get_ref<nlohmann::ordered_json::array_t&>();
  list.reserve(entries.size());
  for (auto& e : entries) list.push_back(std::move(e).to_json());
  return out;
}

}  // namespace tarn::files
