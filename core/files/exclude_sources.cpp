/*
 * Finds the files Git reads ignore patterns from besides a repository's .gitignore files: the
 * global excludes file and the repository's info/exclude. core.excludesfile is looked for in Git's
 * configuration files in Git's order, so a later setting overrides an earlier one. Include paths
 * are followed to a bounded depth. find_git_folders handles both a .git folder and a .git file
 * that points elsewhere, and uses commondir to reach the shared folder.
 */
#include "files/exclude_sources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/git_config_text.h"
#include "platform/child_process.h"
#include "text/utf8.h"

namespace tarn::files {
namespace {

namespace fs = std::filesystem;

// A chain of includes, or a file that includes itself, stops being read past this depth.
constexpr int kMaxIncludeDepth = 10;

// A missing path or one that is not a regular file gives nullopt. The bytes are read as they are,
// with no line-ending changes.
std::optional<std::string> read_text(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// With HOME unset this is empty, so home paths become rooted at "/", such as "/.gitconfig".
std::string home_folder() { return platform::get_env("HOME").value_or(""); }

// Git expands a leading "~/" in path values to the home folder.
std::string expand_home(const std::string& value) {
  if (value == "~") return home_folder();
  // With HOME "/h", "~/x" becomes "/h" + "/x", giving "/h/x". "~user" forms are left as written.
  if (value.starts_with("~/")) return home_folder() + value.substr(1);
  return value;
}

std::string resolve_against(const std::string& value, const std::string& folder) {
  const std::string expanded = expand_home(value);
  // An empty value stays empty and an absolute one is kept, so only relative values are joined to
  // `folder`.
  if (expanded.empty() || expanded[0] == '/') return expanded;
  return (fs::path(folder) / expanded).string();
}

// Applies one configuration file's variables in order, descending into included files where
// they are named, so that later settings override earlier ones as in Git.
void scan_config_file(const std::string& path, int depth, std::optional<std::string>& excludes_file,
                      const std::string& root) {
  if (depth > kMaxIncludeDepth) return;
  const auto text = read_text(path);
  if (!text) return;
  const std::string folder = fs::path(path).parent_path().string();
  for (const auto& v : parse_git_config(*text)) {
    // Only variables without a subsection and with a value count, so a sectioned include or a key
    // written without "=" is skipped.
    if (!v.subsection.empty() || !v.value) continue;
    if (v.section == "core" && v.key == "excludesfile") {
      // A relative excludesfile is taken against the repository root. An empty value is kept as an
      // empty string, which standard_exclude_files reads as no global file at all.
      excludes_file = v.value->empty() ? std::string() : resolve_against(*v.value, root);
    } else if (v.section == "include" && v.key == "path" && !v.value->empty()) {
      // An included path is taken against the folder of the file that names it.
      scan_config_file(resolve_against(*v.value, folder), depth + 1, excludes_file, root);
    }
  }
}

std::string xdg_config_file(const char* name) {
  const auto xdg = platform::get_env("XDG_CONFIG_HOME");
  if (xdg && !xdg->empty()) return *xdg + "/git/" + name;
  return home_folder() + "/.config/git/" + name;
}

// Git's reading of a boolean environment variable: unset, empty, 0, false, no and off are false.
bool env_flag_set(const char* name) {
  const auto value = platform::get_env(name);
  if (!value) return false;
  std::string v;
  // Only ASCII letters are lowered, which is enough for the words compared below.
  for (char c : *value) v += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return !(v.empty() || v == "0" || v == "false" || v == "no" || v == "off");
}

}  // namespace

std::optional<GitFolders> find_git_folders(const std::string& root) {
  const fs::path dot_git = fs::path(root) / ".git";
  std::error_code ec;
  std::string git_dir;
  if (fs::is_directory(dot_git, ec)) {
    git_dir = dot_git.string();
  } else {
    const auto text = read_text(dot_git.string());
    // A .git file must begin "gitdir:"; anything else means no Git folders are found.
    if (!text || !text->starts_with("gitdir:")) return std::nullopt;
    const std::string target(trim_whitespace(std::string_view(*text).substr(7)));
    if (target.empty()) return std::nullopt;
    // A relative gitdir is taken against the repository root.
    git_dir = target[0] == '/' ? target : (fs::path(root) / target).string();
  }
  // The common folder is the Git folder itself unless a commondir file names another.
  GitFolders out{git_dir, git_dir};
  if (const auto common = read_text(git_dir + "/commondir")) {
    const std::string relative(trim_whitespace(*common));
    if (!relative.empty()) out.common_dir = relative[0] == '/' ? relative : (fs::path(git_dir) / relative).string();
  }
  return out;
}

std::optional<std::string> configured_excludes_file(const std::string& root) {
  std::optional<std::string> excludes_file;
  if (!env_flag_set("GIT_CONFIG_NOSYSTEM"))
    scan_config_file(platform::get_env("GIT_CONFIG_SYSTEM").value_or("/etc/gitconfig"), 0, excludes_file, root);
  // GIT_CONFIG_GLOBAL, when set, replaces both the XDG file and ~/.gitconfig.
  if (const auto global = platform::get_env("GIT_CONFIG_GLOBAL")) {
    scan_config_file(*global, 0, excludes_file, root);
  } else {
    scan_config_file(xdg_config_file("config"), 0, excludes_file, root);
    scan_config_file(home_folder() + "/.gitconfig", 0, excludes_file, root);
  }
  // The repository's own configuration is read last, so it overrides the system and global files.
  if (const auto folders = find_git_folders(root)) scan_config_file(folders->common_dir + "/config", 0, excludes_file, root);
  return excludes_file;
}

std::vector<std::string> standard_exclude_files(const std::string& root) {
  std::vector<std::string> out;
  const auto configured = configured_excludes_file(root);
  // With no setting at all, Git's XDG default is used. A setting left empty gives no global file.
  const std::string global = configured ? *configured : xdg_config_file("ignore");
  if (!global.empty()) out.push_back(global);
  if (const auto folders = find_git_folders(root)) out.push_back(folders->common_dir + "/info/exclude");
  return out;
}

}  // namespace tarn::files
