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

// Ignore files larger than this are not read (Git refuses them too, above 100 MiB).
constexpr std::size_t kMaxIgnoreFileBytes = 100 * 1024 * 1024;
const char* const kPerFolderIgnoreFiles[] = {".gitignore", ".ignore"};

std::optional<std::string> read_outside_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TreeWalker {
 public:
  TreeWalker(const platform::OpenFolder& root, std::size_t limit, std::vector<TreeEntry>& out)
      : root_(root), limit_(limit), out_(out) {}

  IgnoreStack& ignores() { return ignores_; }

  // `prefix` is "" for the top folder, else the folder's relative path with a trailing "/".
  void walk(const std::string& prefix) {
    std::vector<FolderEntry> entries;
    const std::string folder = prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1);
    if (!root_.list(folder, entries) && entries.empty()) return;

    // A folder's own ignore files apply to everything below it, .ignore after .gitignore so
    // that it has the last word in its folder.
    IgnoreList own{prefix, {}};
    for (const char* name : kPerFolderIgnoreFiles) {
      for (const auto& e : entries) {
        if (e.kind != EntryKind::file || e.name != name) continue;
        if (auto text = root_.read_small_file(prefix + name, kMaxIgnoreFileBytes)) add_ignore_patterns(*text, own);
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
      if (is_folder) walk(path + '/');
    }
    if (pushed) ignores_.pop();
  }

 private:
  const platform::OpenFolder& root_;
  std::size_t limit_;
  std::vector<TreeEntry>& out_;
  IgnoreStack ignores_;
};

}  // namespace

nlohmann::ordered_json TreeEntry::to_json() const { return {{"path", path}, {"dir", dir}}; }

Result<std::vector<TreeEntry>> walk_project_tree(const std::string& root, std::size_t limit) {
  std::string error;
  auto folder = platform::OpenFolder::open(root, error);
  if (!folder) return Result<std::vector<TreeEntry>>::failure(error);

  std::vector<TreeEntry> out;
  TreeWalker walker(*folder, limit, out);
  for (const auto& file : standard_exclude_files(root)) {
    IgnoreList list;
    if (auto text = read_outside_file(file)) add_ignore_patterns(*text, list);
    if (!list.patterns.empty()) walker.ignores().push(std::move(list));
  }
  walker.walk("");
  return Result<std::vector<TreeEntry>>::success(std::move(out));
}

nlohmann::ordered_json tree_to_json(const std::vector<TreeEntry>& entries) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  out.get_ref<nlohmann::ordered_json::array_t&>().reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.to_json());
  return out;
}

}  // namespace tarn::files
