/*
 * Lists the repository's local branches, remote-tracking branches and tags. read_branches runs
 * Git's for-each-ref with the format from branches_args, which asks for six fields per ref
 * separated by the 0x1F byte. parse_branches turns each output line into a BranchInfo, and
 * to_json_text writes the list by calling each entry's write_json in turn.
 */
#include "git/branch_list.h"

#include "git/runner.h"
#include "text/decimal.h"
#include "text/fields.h"
#include "text/utf8.h"

namespace tarn::git {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "ahead 2, behind 1", "behind 4", "gone" or empty; an unreadable count is 0.
void read_tracking(std::string_view track, BranchInfo& branch) {
  constexpr std::string_view kAhead = "ahead ", kBehind = "behind ";
  // Pieces are split on ", ", so "ahead 2, behind 1" sets both counts. "gone" matches neither
  // prefix and leaves both at 0.
  for (auto piece : split_fields(track, ", ")) {
    if (starts_with(piece, kAhead))
      branch.ahead = parse_u32(trim_whitespace(piece.substr(kAhead.size()))).value_or(0);
    else if (starts_with(piece, kBehind))
      branch.behind = parse_u32(trim_whitespace(piece.substr(kBehind.size()))).value_or(0);
  }
}

}  // namespace

void BranchInfo::write_json(JsonText& out) const {
  out.begin_object();
  out.key("name").string(name);
  out.key("kind").string(kind);
  out.key("isHead").boolean(is_head);
  out.key("upstream").optional_string(upstream);
  out.key("ahead").number(ahead);
  out.key("behind").number(behind);
  out.key("updated").number(updated);
  out.end_object();
}

std::vector<std::string> branches_args() {
  return {"for-each-ref",
          "--format=%(refname)%1f%(refname:short)%1f%(HEAD)%1f%(upstream:short)%1f%(upstream:track,nobracket)%1f%("
          "creatordate:unix)",
          "refs/heads", "refs/remotes", "refs/tags"};
}

std::vector<BranchInfo> parse_branches(std::string_view output) {
  std::vector<BranchInfo> branches;
  NonEmptyTokens lines(output, '\n');
  while (auto line = lines.next()) {
    const auto fields = split_fields(*line, '\x1f');
    // A line with fewer than the six requested fields is skipped rather than read from missing
    // fields.
    if (fields.size() < 6) continue;
    const auto refname = fields[0];
    // This drops symbolic refs such as refs/remotes/origin/HEAD. The size check keeps substr from
    // being called with a start past the end of a short name.
    if (refname.size() >= 5 && refname.substr(refname.size() - 5) == "/HEAD") continue;
    BranchInfo branch;
    // The kind comes from the full refname, not the short name, so a local branch named "origin/x"
    // is still "local". Any ref outside heads and remotes, which leaves only refs/tags here, is
    // "tag".
    branch.kind = starts_with(refname, "refs/heads/") ? "local" : starts_with(refname, "refs/remotes/") ? "remote" : "tag";
    branch.name = std::string(fields[1]);
    // %(HEAD) prints "*" for the checked-out branch and a space for every other ref.
    branch.is_head = trim_whitespace(fields[2]) == "*";
    if (!fields[3].empty()) branch.upstream = std::string(fields[3]);
    read_tracking(fields[4], branch);
    // An unreadable creator date becomes 0.
    branch.updated = parse_i64(trim_whitespace(fields[5])).value_or(0);
    branches.push_back(std::move(branch));
  }
  return branches;
}

Result<std::vector<BranchInfo>> read_branches(const std::string& repo) {
  auto out = run_git(direct_git(repo), branches_args());
  if (!out) return Result<std::vector<BranchInfo>>::failure(out.error());
  return Result<std::vector<BranchInfo>>::success(parse_branches(*out));
}

std::string to_json_text(const std::vector<BranchInfo>& branches) {
  JsonText out(branches.size() * 160);
  out.begin_array();
  for (const auto& b : branches) b.write_json(out);
  out.end_array();
  return out.take();
}

}  // namespace tarn::git
