#pragma once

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
  // Stages everything and commits; returns the full hash of the new commit.
  std::string commit_all(const std::string& message) const;
  // The full hash a revision names.
  std::string rev(const std::string& revision) const;

  // Leaves the repository in a merge stopped on conflicts of every unmerged kind, one file
  // each: UU uu.txt, AA aa.txt, UD ud.txt, DU du.txt, and from a rename/rename conflict of
  // r.txt: DD r.txt, AU b.txt, UA c.txt. Needs a repository without commits.
  void make_every_conflict() const;

 private:
  TempFolder folder_;
};

}  // namespace tarn::test
