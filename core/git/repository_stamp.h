#pragma once

#include <string>
#include <vector>

#include "platform/file_probe.h"

namespace tarn::git {

// What the Git directory's files say about the repository's state without running Git: the
// identity and times of HEAD, the index, the ref stores and the files an operation in progress
// leaves. Two equal stamps taken apart mean Git changed none of them in between (a change to
// the working tree alone does not show here).
struct RepositoryStamp {
  std::vector<platform::EntryIdentity> entries;
  bool operator==(const RepositoryStamp&) const = default;
};

RepositoryStamp stamp_repository(const std::string& git_dir);

}  // namespace tarn::git
