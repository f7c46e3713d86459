#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tarn::test {

struct GitRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the machine's git in `folder` with a fixed identity and fixed, increasing dates, so
// that tests never depend on the machine's Git configuration or the clock.
GitRun run_git_in(const std::string& folder, const std::vector<std::string>& args);

// A real repository in a temporary folder: default branch `main`, identity and dates fixed.
class TestRepo {
 public:
  explicit TestRepo(bool bare = false);
  // A clone of `source` (a folder path), with the same fixed identity.
  struct CloneOf {
    std::string source;
  };
  explicit TestRepo(const CloneOf& clone);
  const std::string& path() const { return folder_.path(); }

  // Runs git and fails the test unless it exits with 0; returns standard output.
  std::string git(const std::vector<std::string>& args) const;
  // Runs git without judging the exit.
  GitRun try_git(const std::vector<std::string>& args) const { return run_git_in(path(), args); }

  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Stages everything and commits; returns the full hash of the new commit.
  std::string commit_all(const std::string& message) const;
  // The full hash a revision names.
  std::string rev(const std::string& revision) const;

  // Leaves the repository in a merge stopped on conflicts of every unmerged kind, one file
  // each: UU uu.txt, AA aa.txt, UD ud.txt, DU du.txt, and from a rename/rename conflict of
  // r.txt: DD r.txt, AU b.txt, UA c.txt. Needs a repository without commits.
  void make_every_conflict() const;

  // Writes each file (none deletes it), then commits everything.
  std::string commit_files(const std::map<std::string, std::optional<std::string>>& files,
                           const std::string& message) const;
  // The current branch, empty when HEAD is detached.
  std::string branch() const;
  // "<short hash> <subject>" of a commit.
  std::string one_line(const std::string& revision) const;
  // Commits side.txt on a new branch `side` and main.txt on `main`, then merges `side` into
  // `main` with a merge commit. Needs a commit on `main`.
  void merge_side_branch() const;

  // Two lines of history from one base commit (which also holds readme.txt and holds `file`
  // unless `base` is none), HEAD left on `main`: `theirs` committed on branch `side`, then `ours`
  // on `main`. A none side deletes the file. When the sides differ, merging `side` stops on it.
  void diverge(const std::string& file, const std::optional<std::string>& base, const std::optional<std::string>& ours,
               const std::optional<std::string>& theirs) const;

 private:
  TempFolder folder_;
};

}  // namespace tarn::test
