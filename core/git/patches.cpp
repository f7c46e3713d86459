#include "git/patches.h"

#include "files/repo_path.h"
#include "git/change_common.h"

namespace tarn::git {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads one name as Git writes it in a patch header: plain up to `stop`, or between double
// quotes with C escapes (Git quotes names that hold quotes, backslashes, control characters or,
// by default, bytes above 0x7f). Advances `text` past it.
std::string take_name(std::string_view& text, char stop) {
  std::string name;
  if (text.empty() || text.front() != '"') {
    const auto end = text.find(stop);
    name = std::string(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    return name;
  }
  std::size_t i = 1;
  for (; i < text.size() && text[i] != '"'; i++) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      name.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    if (c >= '0' && c <= '7') {
      int value = 0;
      for (int digits = 0; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; digits++, i++)
        value = value * 8 + (text[i] - '0');
      i--;
      name.push_back(static_cast<char>(value));
      continue;
    }
    switch (c) {
      case 'n': name.push_back('\n'); break;
      case 't': name.push_back('\t'); break;
      case 'r': name.push_back('\r'); break;
      case 'a': name.push_back('\a'); break;
      case 'b': name.push_back('\b'); break;
      case 'f': name.push_back('\f'); break;
      case 'v': name.push_back('\v'); break;
      default: name.push_back(c);
    }
  }
  text = i < text.size() ? text.substr(i + 1) : std::string_view();
  return name;
}

std::string without_side_prefix(std::string name) {
  if (starts_with(name, "a/") || starts_with(name, "b/")) return name.substr(2);
  return name;
}

void add_name(std::vector<std::string>& names, std::string name) {
  if (name == "/dev/null") return;
  names.push_back(std::move(name));
}

// A failed apply: a patch that does not fit any more is the stale sentence; anything else (a
// locked index, say) is Git's own.
Done applied(const Result<std::string>& run) {
  if (run) return done();
  static constexpr std::string_view kMisfits[] = {
      "patch does not apply", "patch failed", "corrupt patch", "no valid patches", "does not exist in index",
      "does not match index", "already exists in", "does not exist", "while searching for", "bad git-diff",
  };
  std::string lower = run.error();
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (auto misfit : kMisfits)
    if (lower.find(misfit) != std::string::npos) return Done::failure(kPatchIsStale);
  return Done::failure(run.error());
}

Done apply(const std::string& repo, const std::string& patch, std::vector<std::string> mode) {
  if (auto problem = patch_path_problem(patch)) return Done::failure(*problem);
  std::vector<std::string> args{"apply"};
  args.insert(args.end(), mode.begin(), mode.end());
  // The lines are the user's own: whitespace rules of the repository's configuration do not
  // get to change or refuse them.
  args.insert(args.end(), {"--whitespace=nowarn", "-"});
  auto raw = run_git_raw(plain_git(repo), args, patch);
  return applied(judge_run(std::move(raw), args, {0}));
}

}  // namespace

std::vector<std::string> patch_paths(std::string_view patch) {
  std::vector<std::string> names;
  while (!patch.empty()) {
    const auto end = patch.find('\n');
    std::string_view line = patch.substr(0, end);
    patch = end == std::string_view::npos ? std::string_view() : patch.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (starts_with(line, "diff --git ")) {
      line.remove_prefix(11);
      if (!line.empty() && line.front() == '"') {
        add_name(names, without_side_prefix(take_name(line, ' ')));
        if (!line.empty()) line.remove_prefix(1);
        add_name(names, without_side_prefix(take_name(line, '\n')));
      } else if (const auto half = line.size() / 2; line.size() % 2 == 1 && line[half] == ' ') {
        // Unquoted names may hold spaces: the line is read only when it names one file twice
        // ("a/<name> b/<name>"). A rename's names come from its own lines.
        auto left = without_side_prefix(std::string(line.substr(0, half)));
        if (left == without_side_prefix(std::string(line.substr(half + 1)))) add_name(names, std::move(left));
      }
    } else if (starts_with(line, "--- ") || starts_with(line, "+++ ")) {
      line.remove_prefix(4);
      // A name without quotes may be followed by a tab and a time stamp.
      add_name(names, without_side_prefix(take_name(line, '\t')));
    } else {
      for (std::string_view key : {"rename from ", "rename to ", "copy from ", "copy to "}) {
        if (!starts_with(line, key)) continue;
        line.remove_prefix(key.size());
        add_name(names, take_name(line, '\n'));
      }
    }
  }
  return names;
}

std::optional<std::string> patch_path_problem(std::string_view patch) {
  const auto names = patch_paths(patch);
  if (names.empty()) return kPatchIsStale;
  for (const auto& name : names) {
    const auto clean = files::clean_relative_path(name);
    if (!clean) return clean.error();
    // Git resolves nothing itself: a name is only accepted in the form the rule keeps.
    if (*clean != name || clean->empty()) return std::string(files::kStayInside);
  }
  return std::nullopt;
}

Done stage_patch(const std::string& repo, const std::string& patch) { return apply(repo, patch, {"--cached"}); }

Done unstage_patch(const std::string& repo, const std::string& patch) {
  return apply(repo, patch, {"--cached", "--reverse"});
}

Done discard_patch(const std::string& repo, const std::string& patch) { return apply(repo, patch, {"--reverse"}); }

}  // namespace tarn::git
