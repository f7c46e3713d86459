/*
 * Builds the PATH given to Git child processes and finds the real executable of Git for Windows,
 * reading and writing folders and PATH values under Unix or Windows rules as PathStyle selects.
 * Every environment read, folder listing and file test goes through MachineView, so results depend
 * only on what it reports. extra_search_folders lists tool folders in a fixed order, with nvm's
 * node versions newest first. plain_search_path appends those folders to the inherited PATH,
 * skipping any that same_folder finds already there. locate_git_for_windows follows the first PATH
 * folder holding git.exe back from its cmd folder to the installation's bin folders.
 */
#include "platform/search_paths.h"

#include <algorithm>
#include <cctype>

namespace tarn::platform {
namespace {

// A slash separates in both styles; a backslash separates only in Windows style.
bool is_separator(char c, const PathStyle& style) { return c == '/' || (style.windows && c == '\\'); }

// Keeps the non-empty names between separators and drops "." names, so "a//./b/" and "a/b" give
// the same list; ".." stays a name and is not resolved. The names are views into `path` and live
// only as long as it.
std::vector<std::string_view> components(std::string_view path, const PathStyle& style) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && is_separator(path[i], style)) ++i;
    std::size_t j = i;
    while (j < path.size() && !is_separator(path[j], style)) ++j;
    if (j > i) {
      auto part = path.substr(i, j - i);
      if (part != ".") out.push_back(part);
    }
    i = j;
  }
  return out;
}

// Reads "v18.2.0" as {18, 2, 0} after dropping any leading 'v's. A part that is empty, not all
// digits, or 19 or more characters long counts as 0, which keeps every value within long long:
// "v1.x" gives {1, 0}, and an empty name gives {0}.
std::vector<long long> version_numbers(std::string_view name) {
  while (!name.empty() && name.front() == 'v') name.remove_prefix(1);
  std::vector<long long> out;
  std::size_t start = 0;
  while (true) {
    auto dot = name.find('.', start);
    auto part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    long long value = 0;
    bool number = !part.empty() && part.size() < 19;
    for (char c : part) number = number && std::isdigit(static_cast<unsigned char>(c));
    if (number)
      for (char c : part) value = value * 10 + (c - '0');
    out.push_back(number ? value : 0);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Compares byte by byte through std::tolower; strings of different lengths are never equal.
bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Adds the style's separator only when `base` is non-empty and does not already end in one, so
// join_path("/home/me/", ".nvm") gives "/home/me/.nvm". On Windows each '/' in `child` becomes
// '\', which lets callers write children such as "versions/node" once for both styles; separators
// already in `base` are left as they are.
std::string join_path(std::string_view base, std::string_view child, const PathStyle& style) {
  std::string out(base);
  if (!out.empty() && !is_separator(out.back(), style)) out.push_back(style.dir_separator);
  for (char c : child) out.push_back(style.windows && c == '/' ? '\\' : c);
  return out;
}

// Drops trailing separators, then the last name, then the separators before it. Tracing
// "/usr/local/": end stops at 10, cut at 5, keep at 4, giving "/usr". A name with no separator
// before it, such as "tools", has no parent and gives an empty string, while "/" is its own
// parent.
std::string parent_folder(std::string_view folder, const PathStyle& style) {
  std::size_t end = folder.size();
  while (end > 1 && is_separator(folder[end - 1], style)) --end;
  std::size_t cut = end;
  while (cut > 0 && !is_separator(folder[cut - 1], style)) --cut;
  if (cut == 0) return {};
  std::size_t keep = cut - 1;
  while (keep > 0 && is_separator(folder[keep - 1], style)) --keep;
  if (keep == 0) return std::string(folder.substr(0, 1));                                  // "/x" -> "/"
  if (style.windows && keep == 2 && folder[1] == ':') return std::string(folder.substr(0, 3));  // "C:\x" -> "C:\"
  return std::string(folder.substr(0, keep));
}

// Trailing separators and "." names are ignored, so "C:\Git\cmd\" gives "cmd"; a root or an empty
// path gives an empty string.
std::string last_component(std::string_view folder, const PathStyle& style) {
  auto parts = components(folder, style);
  return parts.empty() ? std::string() : std::string(parts.back());
}

// A folder starting with a separator never matches one that does not, even when the names agree.
// Case is not folded and ".." is not resolved, so "/a/b" and "/a/c/../b" differ.
bool same_folder(std::string_view a, std::string_view b, const PathStyle& style) {
  const bool abs_a = !a.empty() && is_separator(a.front(), style);
  const bool abs_b = !b.empty() && is_separator(b.front(), style);
  return abs_a == abs_b && components(a, style) == components(b, style);
}

// On Unix the value is cut at every list separator and nothing is removed, so empty entries
// survive: "a::b" gives three folders and an empty value gives one empty folder.
std::vector<std::string> split_path_list(std::string_view value, const PathStyle& style) {
  std::vector<std::string> out;
  if (!style.windows) {
    std::size_t start = 0;
    while (true) {
      auto end = value.find(style.list_separator, start);
      out.emplace_back(value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return out;
  }
  // Windows: a double quote toggles quoting and is dropped, and ';' splits only outside quotes, so
  // `"x;y";z` gives `x;y` and `z`. An unclosed quote runs to the end of the value.
  std::string current;
  bool quoted = false;
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  out.push_back(current);
  return out;
}

// On Windows a folder containing ';' is wrapped in double quotes so that split_path_list reads it
// back whole. A folder that cannot be written makes the whole result nullopt instead of being
// dropped; an empty list gives an empty string.
std::optional<std::string> join_path_list(const std::vector<std::string>& folders, const PathStyle& style) {
  std::string out;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const auto& f = folders[i];
    if (i) out.push_back(style.list_separator);
    if (style.windows) {
      if (f.find('"') != std::string::npos) return std::nullopt;
      if (f.find(';') != std::string::npos)
        out += '"' + f + '"';
      else
        out += f;
    } else {
      if (f.find(style.list_separator) != std::string::npos) return std::nullopt;
      out += f;
    }
  }
  return out;
}

// Compares part by part as numbers, so "v10.0.0" is newer than "v9.9.9"; when one list is a prefix
// of the other, the longer is newer ("1.2.1" over "1.2"). Equal lists are newer in neither
// direction, which lets stable_sort keep listing order for ties.
bool nvm_version_newer(std::string_view a, std::string_view b) {
  const auto na = version_numbers(a), nb = version_numbers(b);
  const auto common = std::min(na.size(), nb.size());
  for (std::size_t i = 0; i < common; ++i)
    if (na[i] != nb[i]) return na[i] > nb[i];
  return na.size() > nb.size();
}

// Order: home tool folders, nvm versions, APPDATA's npm folder, then the fixed folders, which are
// added in either style. HOME wins over USERPROFILE; with neither set, the home and nvm entries
// are all skipped, NVM_DIR included.
std::vector<std::string> extra_search_folders(const MachineView& machine, const PathStyle& style) {
  std::vector<std::string> out;
  auto home = machine.env("HOME");
  if (!home) home = machine.env("USERPROFILE");
  if (home) {
    for (const char* sub : {".local/bin", ".claude/local", ".npm-global/bin", ".bun/bin", ".volta/bin", ".asdf/shims",
                            ".local/share/mise/shims"})
      out.push_back(join_path(*home, sub, style));
    auto nvm_root = machine.env("NVM_DIR");
    // A set NVM_DIR replaces <home>/.nvm as the root.
    const std::string root = nvm_root ? *nvm_root : join_path(*home, ".nvm", style);
    const std::string versions = join_path(root, "versions/node", style);
    // A missing versions folder adds no nvm entries; only versions that have a bin folder are
    // kept.
    if (auto entries = machine.list_folder(versions)) {
      std::vector<std::string> names;
      for (const auto& name : *entries)
        if (machine.is_folder(join_path(join_path(versions, name, style), "bin", style))) names.push_back(name);
      // Sorting with "newer" as the less-than puts the newest version first.
      std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return nvm_version_newer(a, b); });
      for (const auto& name : names) out.push_back(join_path(join_path(versions, name, style), "bin", style));
    }
  }
  if (auto appdata = machine.env("APPDATA")) out.push_back(join_path(*appdata, "npm", style));
  for (const char* fixed : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/local/share/gcm-core"}) out.push_back(fixed);
  return out;
}

// The inherited PATH (empty when unset) keeps its order and any duplicates of its own; each extra
// folder is appended only when no equal folder is already present, including extras added just
// before it.
std::optional<std::string> plain_search_path(const MachineView& machine, const PathStyle& style) {
  std::vector<std::string> folders;
  if (auto path = machine.env("PATH")) folders = split_path_list(*path, style);
  for (const auto& extra : extra_search_folders(machine, style)) {
    const bool present = std::any_of(folders.begin(), folders.end(),
                                     [&](const std::string& f) { return same_folder(f, extra, style); });
    if (!present) folders.push_back(extra);
  }
  return join_path_list(folders, style);
}

// Only the first PATH folder holding git.exe is examined. When its last name is not "cmd" in any
// letter case, or no candidate bin holds git.exe, both fields stay empty. For a PATH entry
// C:\Git\cmd the root is C:\Git and C:\Git\mingw64\bin\git.exe is tried first.
GitLocation locate_git_for_windows(const MachineView& machine, const PathStyle& style) {
  GitLocation location;
  std::vector<std::string> inherited;
  if (auto path = machine.env("PATH")) inherited = split_path_list(*path, style);
  auto with_git = std::find_if(inherited.begin(), inherited.end(),
                               [&](const std::string& f) { return machine.is_file(join_path(f, "git.exe", style)); });
  if (with_git == inherited.end()) return location;
  if (!ascii_iequals(last_component(*with_git, style), "cmd")) return location;
  const std::string root = parent_folder(*with_git, style);
  // Tried in this order; the first bin holding git.exe wins.
  for (const char* sub : {"mingw64", "clangarm64", "mingw32"}) {
    const std::string bin = join_path(join_path(root, sub, style), "bin", style);
    const std::string exe = join_path(bin, "git.exe", style);
    if (!machine.is_file(exe)) continue;
    location.direct_executable = exe;
    // The chosen bin and the root's usr\bin come before the whole inherited PATH. When that list
    // cannot be joined, direct_search_path stays empty while direct_executable is still set.
    std::vector<std::string> folders{bin, join_path(join_path(root, "usr", style), "bin", style)};
    folders.insert(folders.end(), inherited.begin(), inherited.end());
    location.direct_search_path = join_path_list(folders, style);
    return location;
  }
  return location;
}

}  // namespace tarn::platform
