#include "git/repository_stamp.h"

#include <array>

namespace tarn::git {

namespace {

// A ref store's folders change their times when a ref file is added or removed in them;
// rewriting a ref in place shows in the reflog beside it.
constexpr std::array<const char*, 15> kWatched = {
    "HEAD",         "index",      "packed-refs", "logs/HEAD",    "FETCH_HEAD",
    "ORIG_HEAD",    "MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD", "rebase-merge",
    "rebase-apply", "refs/heads", "refs/tags",   "refs/remotes", "refs/stash",
};

}  // namespace

RepositoryStamp stamp_repository(const std::string& git_dir) {
  RepositoryStamp stamp;
  stamp.entries.reserve(kWatched.size());
  for (const char* name : kWatched) stamp.entries.push_back(platform::entry_identity(git_dir + "/" + name));
  return stamp;
}

}  // namespace tarn::git
