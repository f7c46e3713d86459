/*
 * Reads a commit's changed files, its author and committer, and the bytes of a stored file
 * version, by running Git and parsing what it prints. read_commit_files compares the commit
 * against its first parent, or lists every file of a root commit, and hands Git's NUL-separated
 * output to parse_name_status. read_commit_people asks `show -s` for six 0x1F-joined fields, which
 * parse_commit_people reads back in the same order. read_blob_base64 asks for the object's size
 * first and reads the bytes only when that size is within kBlobPreviewLimit; each reader reports
 * failure as a sentence in its Result.
 */
#include "git/commit_details.h"

#include <variant>

#include "git/diff.h"
#include "git/runner.h"
#include "text/base64.h"
#include "text/decimal.h"
#include "text/fields.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

// Used both for an option-like spec and for a size query Git rejects, so either case reads as a
// missing version.
constexpr const char* kNoSuchVersion = "This version of the file doesn't exist.";

}  // namespace

nlohmann::ordered_json CommitPeople::to_json() const {
  nlohmann::ordered_json out;
  out["author"] = author;
  out["authorEmail"] = author_email;
  out["authorTime"] = author_time;
  out["committer"] = committer;
  out["committerEmail"] = committer_email;
  out["committerTime"] = committer_time;
  return out;
}

std::vector<StatusEntry> parse_name_status(std::string_view output) {
  std::vector<StatusEntry> entries;
  NonEmptyTokens tokens(output, '\0');
  while (auto status = tokens.next()) {
    // The status token can carry a score after its letter, e.g. "R100" for a rename, so only the
    // first character is kept.
    const char letter = status->front();
    StatusEntry entry;
    entry.status = status_name(letter);
    // Rename and copy records carry two paths, old first: "R100\0a.txt\0b.txt\0" gives path b.txt
    // and old_path a.txt.
    if (letter == 'R' || letter == 'C') {
      auto old_path = tokens.next();
      auto path = tokens.next();
      // A record cut short ends parsing and is dropped rather than stored half filled.
      if (!path) break;
      entry.path = std::string(*path);
      entry.old_path = std::string(*old_path);
    } else {
      auto path = tokens.next();
      if (!path) break;
      entry.path = std::string(*path);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<CommitPeople> parse_commit_people(std::string_view output) {
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.remove_suffix(1);
  const auto fields = split_fields(output, '\x1f');
  // Fewer than six fields gives none; fields past the sixth are ignored.
  if (fields.size() < 6) return std::nullopt;
  CommitPeople people;
  people.author = std::string(fields[0]);
  people.author_email = std::string(fields[1]);
  // A time that does not parse becomes 0 instead of failing the whole read.
  people.author_time = parse_i64(trim_whitespace(fields[2])).value_or(0);
  people.committer = std::string(fields[3]);
  people.committer_email = std::string(fields[4]);
  people.committer_time = parse_i64(trim_whitespace(fields[5])).value_or(0);
  return people;
}

Result<std::vector<StatusEntry>> read_commit_files(const std::string& repo, const std::string& hash) {
  using Files = Result<std::vector<StatusEntry>>;
  // The result is a failure, or an empty optional for a root commit, or the parent's hash.
  auto parent = first_parent(repo, hash);
  if (!parent) return Files::failure(parent.error());
  std::vector<std::string> args;
  if (*parent)
    args = {"diff", "--name-status", "-z", "-M", **parent, hash, "--"};
  else
    args = {"diff-tree", "-r", "-z", "-M", "--name-status", "--root", "--no-commit-id", hash, "--"};
  auto out = run_git(direct_git(repo), args);
  if (!out) return Files::failure(out.error());
  return Files::success(parse_name_status(*out));
}

Result<CommitPeople> read_commit_people(const std::string& repo, const std::string& hash) {
  // A hash starting like an option would be read by Git as a flag, so it is answered as an unknown
  // commit.
  if (looks_like_option(hash)) return Result<CommitPeople>::failure(kNoSuchCommit);
  auto out = run_git(direct_git(repo), {"show", "-s", "--format=%an%x1f%ae%x1f%at%x1f%cn%x1f%ce%x1f%ct", hash, "--"});
  if (!out) return Result<CommitPeople>::failure(out.error());
  auto people = parse_commit_people(*out);
  if (!people) return Result<CommitPeople>::failure("Couldn't read this commit's author.");
  return Result<CommitPeople>::success(std::move(*people));
}

Result<std::string> read_blob_base64(const std::string& repo, const std::string& spec) {
  using Blob = Result<std::string>;
  if (looks_like_option(spec)) return Blob::failure(kNoSuchVersion);
  const auto git = direct_git(repo);
  auto size_text = run_git(git, {"cat-file", "-s", spec});
  if (!size_text) return Blob::failure(kNoSuchVersion);
  // A size that fails to parse skips this check and the read goes ahead; 52428800 bytes exceeds
  // 41943040 and reports "50 MB", and the division rounds down, so 41943041 bytes reports "40 MB".
  if (auto size = parse_u64(trim_whitespace(*size_text)); size && *size > kBlobPreviewLimit)
    return Blob::failure("This file is " + std::to_string(*size / (1024 * 1024)) + " MB, too large to preview.");

  auto run = run_git_raw(git, {"cat-file", "blob", spec});
  if (auto* failed = std::get_if<platform::ChildStartError>(&run)) return Blob::failure(failed->description);
  auto& exit = std::get<platform::ChildExit>(run);
  // A nonzero exit reports Git's standard error, made valid UTF-8 and trimmed.
  if (exit.code != 0) return Blob::failure(std::string(trim_whitespace(utf8_lossy(std::string_view(exit.err)))));
  return Blob::success(base64_encode(exit.out));
}

}  // namespace tarn::git
