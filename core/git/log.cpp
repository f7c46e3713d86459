#include "git/log.h"

#include "git/runner.h"
#include "text/decimal.h"
#include "text/fields.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> split_on_space(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const auto start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

nlohmann::ordered_json CommitInfo::to_json() const {
  nlohmann::ordered_json out;
  out["hash"] = hash;
  out["shortHash"] = short_hash;
  out["parents"] = parents;
  out["author"] = author;
  out["email"] = email;
  out["timestamp"] = timestamp;
  out["subject"] = subject;
  out["refs"] = refs;
  return out;
}

std::vector<std::string> log_args(std::uint32_t limit) {
  return {"log",
          "--exclude=refs/stash",
          "--all",
          "--date-order",
          "-n" + std::to_string(limit),
          "--format=%H%x1f%P%x1f%an%x1f%ae%x1f%at%x1f%s%x1f%D%x1e"};
}

std::vector<CommitInfo> parse_log(std::string_view output) {
  std::vector<CommitInfo> commits;
  NonEmptyTokens records(output, '\x1e');
  while (auto record = records.next()) {
    auto text = *record;
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
    if (text.empty()) continue;
    const auto fields = split_fields(text, '\x1f');
    if (fields.size() < 7) continue;
    CommitInfo commit;
    commit.hash = std::string(fields[0]);
    commit.short_hash = commit.hash.substr(0, 7);
    commit.parents = split_on_space(fields[1]);
    commit.author = std::string(fields[2]);
    commit.email = std::string(fields[3]);
    commit.timestamp = parse_i64(trim_whitespace(fields[4])).value_or(0);
    commit.subject = std::string(fields[5]);
    for (auto ref : split_fields(trim_whitespace(fields[6]), ", "))
      if (!ref.empty()) commit.refs.emplace_back(ref);
    commits.push_back(std::move(commit));
  }
  return commits;
}

Result<std::vector<CommitInfo>> read_log(const std::string& repo, std::uint32_t limit) {
  using Commits = Result<std::vector<CommitInfo>>;
  auto out = run_git(direct_git(repo), log_args(limit));
  if (!out) {
    if (out.error().find("does not have any commits") != std::string::npos) return Commits::success({});
    return Commits::failure(out.error());
  }
  return Commits::success(parse_log(*out));
}

nlohmann::ordered_json to_json(const std::vector<CommitInfo>& commits) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& c : commits) out.push_back(c.to_json());
  return out;
}

}  // namespace tarn::git
