#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "git/status.h"
#include "result.h"

namespace tarn::git {

// Who wrote a commit and who committed it, each with their time.
struct CommitPeople {
  std::string author;
  std::string author_email;
  std::int64_t author_time = 0;
  std::string committer;
  std::string committer_email;
  std::int64_t committer_time = 0;

  nlohmann::ordered_json to_json() const;
};

// Stored file versions larger than this are refused before they are read.
inline constexpr std::uint64_t kBlobPreviewLimit = 40ull * 1024 * 1024;

// `--name-status -z` output as unstaged entries; renames and copies carry their old path.
std::vector<StatusEntry> parse_name_status(std::string_view output);

// The six 0x1F-separated fields of `show -s`; none when fewer come.
std::optional<CommitPeople> parse_commit_people(std::string_view output);

// The files a commit changed against its first parent (all of them for a root commit).
Result<std::vector<StatusEntry>> read_commit_files(const std::string& repo, const std::string& hash);
Result<CommitPeople> read_commit_people(const std::string& repo, const std::string& hash);
// A stored file's bytes as Base64, refused over the preview limit without reading them.
Result<std::string> read_blob_base64(const std::string& repo, const std::string& spec);

}  // namespace tarn::git
