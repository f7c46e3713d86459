#include "git/remote_ops.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "git/change_common.h"
#include "git/diff.h"
#include "git/repository.h"
#include "git/runner.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

std::optional<std::string> remote_url(const std::string& repo, const std::string& remote) {
  auto out = run_git(plain_git(repo), {"remote", "get-url", "--", remote});
  if (!out) return std::nullopt;
  return std::string(trim_whitespace(*out));
}

// The count printed by `rev-list --count`: decimal, an optional leading `+`, within 32 bits.
std::optional<unsigned long> parse_count(std::string_view text) {
  text = trim_whitespace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The current branch's `branch.<name>.remote`; none for a detached HEAD, a branch without the
// setting, or `.`, which names the repository itself (the branch follows a local branch).
std::optional<std::string> followed_remote(const std::string& repo) {
  // A failed lookup is treated like a detached HEAD: no branch setting to follow.
  auto branch = current_branch(repo);
  if (!branch || branch->empty()) return std::nullopt;
  auto configured = run_git(plain_git(repo), {"config", "branch." + *branch + ".remote"});
  if (!configured) return std::nullopt;
  const std::string name(trim_whitespace(*configured));
  if (name.empty() || name == ".") return std::nullopt;
  return name;
}

// The folder that holds `dest`, read the way a path's parent is read when the path ends in
// separators; empty when there is none.
std::filesystem::path parent_folder(const std::string& dest) {
  std::string trimmed = dest;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/") return {};
  return std::filesystem::path(trimmed).parent_path();
}

}  // namespace

std::optional<std::string> choose_remote(const std::string& repo) {
  if (auto followed = followed_remote(repo)) return followed;
  const auto names = remote_names(repo);
  if (std::ranges::find(names, "origin") != names.end()) return "origin";
  if (names.empty()) return std::nullopt;
  return names.front();
}

std::vector<std::string> remote_names(const std::string& repo) {
  std::vector<std::string> names;
  auto remotes = run_git(plain_git(repo), {"remote"});
  if (!remotes) return names;
  std::string_view rest = *remotes;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty()) names.emplace_back(line);
  }
  return names;
}

std::string invalid_remote_name_message(const std::string& name) {
  return quoted_name_message(name, " is not a valid remote name.");
}

Done check_remote_names(const std::string& repo) {
  // The setting may name no configured remote: Git then reads it as an address.
  auto names = remote_names(repo);
  if (auto followed = followed_remote(repo)) names.insert(names.begin(), *followed);
  for (const auto& name : names) {
    if (looks_like_option(name)) return Done::failure(plain_failure(invalid_remote_name_message(name)));
  }
  return done();
}

GitFailure classify_failure(const std::string& repo, std::string message) {
  auto remote = choose_remote(repo);
  std::optional<std::string> url;
  if (remote) url = remote_url(repo, *remote);
  return classify(std::move(message), std::move(remote), std::move(url));
}

Done classified_git_call(const std::string& repo, const std::vector<std::string>& args) {
  auto out = run_git(plain_git(repo), args);
  if (out) return done();
  return Done::failure(classify_failure(repo, out.error()));
}

std::string not_pushed_message(unsigned long commits) {
  return "Git reported success, but " + std::to_string(commits) + " commit" + (commits == 1 ? " is" : "s are") +
         " still not on the remote.";
}

Done fetch(const std::string& repo) {
  if (auto names = check_remote_names(repo); !names) return names;
  return classified_git_call(repo, {"fetch", "--all", "--prune"});
}

Done pull(const std::string& repo) {
  if (auto names = check_remote_names(repo); !names) return names;
  return classified_git_call(repo, {"pull"});
}

Done push(const std::string& repo) {
  if (auto names = check_remote_names(repo); !names) return names;
  const bool has_upstream = run_git(plain_git(repo), {"rev-parse", "--abbrev-ref", "@{u}"}).ok();
  Done pushed = done();
  if (has_upstream) {
    pushed = classified_git_call(repo, {"push"});
  } else {
    const auto remote = choose_remote(repo);
    if (!remote) return Done::failure(plain_failure("This repository has no remote to push to."));
    // Publishes the branch under its own name and records the upstream for later pushes.
    pushed = classified_git_call(repo, {"push", "-u", "--", *remote, "HEAD"});
  }
  if (!pushed) return pushed;

  // Git can end with success while the upstream still lacks commits (a push that went to
  // another branch, an interrupted helper); a check that cannot run changes nothing.
  auto ahead = run_git(plain_git(repo), {"rev-list", "--count", "@{u}..HEAD"});
  if (!ahead) return done();
  const auto count = parse_count(*ahead);
  if (!count || *count == 0) return done();
  GitFailure not_pushed = classify_failure(repo, not_pushed_message(*count));
  not_pushed.kind = "not-pushed";
  return Done::failure(std::move(not_pushed));
}

Result<std::string> clone_repo(const std::string& url, const std::string& dest) {
  using Cloned = Result<std::string>;
  if (dest.empty()) return Cloned::failure("Choose a folder to clone into.");
  // Git runs in the destination's parent, where a relative path would name another folder than
  // the one answered. An absolute path also never begins with "-", which Git reads as an option.
  if (!std::filesystem::path(dest).is_absolute())
    return Cloned::failure(quoted_name_message(dest, " is not a full folder path."));
  std::error_code ec;
  if (std::filesystem::exists(dest, ec) && !ec) {
    std::filesystem::directory_iterator entries(dest, ec);
    if (ec || entries != std::filesystem::directory_iterator())
      return Cloned::failure(dest + " already exists and is not empty.");
  }
  const auto parent = parent_folder(dest);
  if (parent.empty()) return Cloned::failure("Choose a folder to clone into.");
  std::filesystem::create_directories(parent, ec);
  if (ec) return Cloned::failure(ec.message());
  // `--` keeps a URL that begins with `-` from being read as an option.
  auto out = run_git(plain_git(parent.string()), {"clone", "--", url, dest});
  if (!out) return Cloned::failure(out.error());
  return Cloned::success(dest);
}

Done init_repo(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Done::failure("Couldn't create the folder: " + ec.message());
  return changed_by(run_git(plain_git(folder), {"init"}));
}

}  // namespace tarn::git
