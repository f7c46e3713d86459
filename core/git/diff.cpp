#include "git/diff.h"

#include <variant>

#include "files/contained_path.h"
#include "files/repo_path.h"
#include "git/runner.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Git would read a file name such as `*` or `:(top)` as a pattern and show every file it
// matches; the caller always means the one file it names.
Result<std::string> run(const std::string& repo, const DiffCall& call) {
  return run_git(direct_git(repo).with_env("GIT_LITERAL_PATHSPECS", "1"), call.args, call.accepted);
}

}  // namespace

bool looks_like_option(std::string_view name) { return !name.empty() && name.front() == '-'; }

std::optional<std::string> parse_first_parent(std::string_view output) {
  std::size_t i = 0;
  for (int word = 0; i < output.size(); ++word) {
    while (i < output.size() && is_space(output[i])) ++i;
    const auto start = i;
    while (i < output.size() && !is_space(output[i])) ++i;
    if (i == start) break;
    if (word == 1) return std::string(output.substr(start, i - start));
  }
  return std::nullopt;
}

Result<std::optional<std::string>> first_parent(const std::string& repo, const std::string& hash) {
  using Parent = Result<std::optional<std::string>>;
  if (looks_like_option(hash)) return Parent::failure(kNoSuchCommit);
  auto out = run_git(direct_git(repo), {"rev-list", "--parents", "-n", "1", hash, "--"});
  if (!out) return Parent::failure(out.error());
  return Parent::success(parse_first_parent(*out));
}

// Every diff below names its files a/… and b/…, whatever a user's diff.noprefix or
// diff.mnemonicPrefix says: the interface reads the names from these headers and builds
// the patches it stages from them.
DiffCall file_diff_call(const std::string& file, bool staged, bool untracked, bool ignore_whitespace) {
  // `--no-index` exits with 1 when the sides differ, which for /dev/null they always do.
  if (untracked) return {{"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "--no-index", "--", "/dev/null", file}, {0, 1}};
  DiffCall call{{"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M"}, {0}};
  if (ignore_whitespace) call.args.push_back("-w");
  if (staged) call.args.push_back("--cached");
  call.args.push_back("--");
  call.args.push_back(file);
  return call;
}

DiffCall commit_file_diff_call(const std::optional<std::string>& parent, const std::string& hash,
                               const std::string& file, const std::optional<std::string>& old_path,
                               bool ignore_whitespace) {
  DiffCall call{{}, {0}};
  auto& a = call.args;
  if (parent) {
    a = {"diff", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/"};
    if (ignore_whitespace) a.push_back("-w");
    a.insert(a.end(), {"-M", *parent, hash});
  } else {
    // A root commit has nothing to compare with: `show` with an empty header prints only its diff.
    a = {"show", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/"};
    if (ignore_whitespace) a.push_back("-w");
    a.insert(a.end(), {"--format=", hash});
  }
  a.push_back("--");
  a.push_back(file);
  if (old_path) a.push_back(*old_path);
  return call;
}

Result<std::string> file_diff(const std::string& repo, const std::string& file, bool staged, bool untracked,
                              bool ignore_whitespace) {
  if (!untracked) return run(repo, file_diff_call(file, staged, untracked, ignore_whitespace));
  // An untracked file is read from disk by `diff --no-index`, which opens any path it is given:
  // the name must pass the repository path rule, links on the way included. Git shows a link
  // at the end as the link itself, so that one is not followed.
  const auto inside = files::resolve_contained_path(repo, file, files::FinalLink::acted_on);
  if (!inside) return Result<std::string>::failure(inside.error());
  const auto call = file_diff_call(*files::clean_relative_path(file), staged, untracked, ignore_whitespace);
  auto raw = run_git_raw(direct_git(repo), call.args);
  // `--no-index` also exits with 1 when it cannot read the file ("error: Could not access
  // ..."), with nothing on standard output; a real difference always prints its header.
  if (auto* exit = std::get_if<platform::ChildExit>(&raw); exit && exit->code == 1 && exit->out.empty()) {
    auto complaint = utf8_lossy(std::string_view(exit->err));
    if (!trim_whitespace(complaint).empty()) return Result<std::string>::failure(std::string(trim_whitespace(complaint)));
  }
  return judge_run(std::move(raw), call.args, call.accepted);
}

Result<std::string> commit_file_diff(const std::string& repo, const std::string& hash, const std::string& file,
                                     const std::optional<std::string>& old_path, bool ignore_whitespace) {
  auto parent = first_parent(repo, hash);
  if (!parent) return Result<std::string>::failure(parent.error());
  return run(repo, commit_file_diff_call(*parent, hash, file, old_path, ignore_whitespace));
}

Result<std::string> staged_diff(const std::string& repo) {
  return run_git(direct_git(repo), {"diff", "--cached", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "--stat", "--patch"});
}

Result<std::string> working_diff(const std::string& repo) {
  const auto git = direct_git(repo);
  auto diff = run_git(git, {"diff", "HEAD", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "--stat", "--patch"});
  // Without a commit HEAD cannot be read: the index is all there is to compare.
  if (!diff) diff = run_git(git, {"diff", "--cached", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "--stat", "--patch"});
  if (!diff) return diff;
  auto untracked = run_git(git, {"ls-files", "--others", "--exclude-standard"});
  if (!untracked) return untracked;
  std::string text = std::move(*diff);
  if (!trim_whitespace(*untracked).empty()) {
    text += "\nNew untracked files:\n";
    text += *untracked;
  }
  return Result<std::string>::success(std::move(text));
}

Result<std::string> commit_patch(const std::string& repo, const std::string& hash) {
  if (looks_like_option(hash)) return Result<std::string>::failure(kNoSuchCommit);
  return run_git(direct_git(repo), {"show", "--no-ext-diff", "--src-prefix=a/", "--dst-prefix=b/", "-M", "--stat", "--patch", "--format=fuller", hash, "--"});
}

}  // namespace tarn::git
