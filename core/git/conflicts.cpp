/*
 * Reads and settles the merge conflict of one file. Both entry points list the file's unmerged
 * index records with `ls-files -u -z` and parse each into a stage digit and path.
 * get_conflict_info turns the stages present into flags and labels the sides with the current
 * branch, or HEAD's description, and the ongoing operation's incoming reference. resolve_conflict
 * checks out and adds the chosen stage, or removes the file when that stage is absent.
 */
#include "git/conflicts.h"

#include "git/repository.h"
#include "text/fields.h"

namespace tarn::git {
namespace {

// The "--" keeps a file name starting with a dash from being read as an option.
Result<std::string> list_unmerged(const GitCommand& git, const std::string& file) {
  return run_git(git, {"ls-files", "-u", "-z", "--", file});
}

std::string described_or(const std::string& repo, const std::string& reference, const std::string& fallback) {
  auto description = commit_description(repo, reference);
  return description ? *description : fallback;
}

// Each operation leaves a reference naming the commit being brought in.
const char* incoming_reference(RepoOperation operation) {
  switch (operation) {
    case RepoOperation::merge: return "MERGE_HEAD";
    case RepoOperation::rebase: return "REBASE_HEAD";
    case RepoOperation::cherry_pick: return "CHERRY_PICK_HEAD";
    case RepoOperation::revert: return "REVERT_HEAD";
  }
  // Reached only for values outside the enumerators, giving an empty reference.
  return "";
}

}  // namespace

nlohmann::ordered_json ConflictInfo::to_json() const {
  nlohmann::ordered_json out;
  out["base"] = base;
  out["ours"] = ours;
  out["theirs"] = theirs;
  out["oursLabel"] = ours_label;
  out["theirsLabel"] = theirs_label;
  return out;
}

std::vector<UnmergedEntry> parse_unmerged_entries(std::string_view output) {
  std::vector<UnmergedEntry> entries;
  NonEmptyTokens records(output, '\0');
  while (auto record = records.next()) {
    const auto tab = record->find('\t');
    const auto info = record->substr(0, tab);
    UnmergedEntry entry;
    // A record without a tab keeps an empty path.
    if (tab != std::string_view::npos) entry.path = record->substr(tab + 1);
    const auto space = info.rfind(' ');
    // The stage is the last space-separated field before the tab: "100644 abc 2\tsrc/a.c" gives
    // stage '2' and path "src/a.c".
    const auto last = space == std::string_view::npos ? info : info.substr(space + 1);
    if (last == "1" || last == "2" || last == "3") entry.stage = last[0];
    // The path views the output text, so entries are valid only while that output lives.
    entries.push_back(entry);
  }
  return entries;
}

StagesPresent scan_stages(const std::vector<UnmergedEntry>& entries) {
  StagesPresent present;
  for (const auto& entry : entries) {
    present.base = present.base || entry.stage == '1';
    present.ours = present.ours || entry.stage == '2';
    present.theirs = present.theirs || entry.stage == '3';
  }
  return present;
}

std::optional<std::string> commit_description(const std::string& repo, const std::string& reference) {
  auto out = run_git(plain_git(repo), {"log", "-1", "--format=%h %s", reference, "--"});
  if (!out) return std::nullopt;
  auto text = trim_whitespace(*out);
  // Empty output gives none, so callers fall back to their own label.
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

Result<ConflictInfo> get_conflict_info(const std::string& repo, const std::string& file) {
  // Reading the conflict goes through the reading commands' Git; settling it through the
  // changing commands' one.
  auto listed = list_unmerged(direct_git(repo).with_env("GIT_LITERAL_PATHSPECS", "1"), file);
  if (!listed) return Result<ConflictInfo>::failure(listed.error());
  const auto present = scan_stages(parse_unmerged_entries(*listed));
  ConflictInfo info;
  info.base = present.base;
  info.ours = present.ours;
  info.theirs = present.theirs;

  // During a rebase HEAD is detached on the commit being built: describe it instead.
  auto branch = current_branch(repo);
  // An empty branch name means HEAD is detached.
  if (branch && !branch->empty()) {
    info.ours_label = *branch;
  } else {
    info.ours_label = described_or(repo, "HEAD", "HEAD");
  }

  auto operation = detect_operation(repo);
  if (!operation) return Result<ConflictInfo>::failure(operation.error());
  if (*operation) {
    const std::string reference = incoming_reference(**operation);
    // When the reference cannot be described, its own name, such as "MERGE_HEAD", is the label.
    info.theirs_label = described_or(repo, reference, reference);
  } else {
    // With no operation in progress there is no incoming reference to describe.
    info.theirs_label = "Incoming";
  }
  return Result<ConflictInfo>::success(std::move(info));
}

std::string not_in_conflict_message(const std::string& file) {
  return quoted_name_message(file, " is not in conflict.");
}

Done resolve_conflict(const std::string& repo, const std::string& file, const std::string& side) {
  if (side != "ours" && side != "theirs") return Done::failure("Unknown side: " + side);
  const bool ours = side == "ours";
  // Stage 2 holds the current side's version and stage 3 the incoming side's.
  const char digit = ours ? '2' : '3';

  const auto git = path_list_git(repo);
  auto listed = list_unmerged(git, file);
  if (!listed) return Done::failure(listed.error());
  // Only records of this very path count: a folder's name would otherwise match the entries of
  // every conflicted file inside it, and the checkout below would reach files not in conflict.
  bool has_side = false;
  bool has_any = false;
  for (const auto& entry : parse_unmerged_entries(*listed)) {
    if (entry.path != file) continue;
    has_any = true;
    if (entry.stage == digit) {
      has_side = true;
      // Once the chosen stage is found there is nothing more to learn from the rest.
      break;
    }
  }
  if (!has_any) return Done::failure(not_in_conflict_message(file));

  if (has_side) {
    // Checkout writes that stage to the working tree; the add then records it, replacing the
    // unmerged stages with one entry.
    auto taken = run_git(git, {"checkout", ours ? "--ours" : "--theirs", "--", file});
    if (!taken) return Done::failure(taken.error());
    return changed_by(run_git(git, {"add", "--", file}));
  }
  // That side deleted the file: the deletion is the resolution.
  return changed_by(run_git(git, {"rm", "--quiet", "--ignore-unmatch", "--", file}));
}

}  // namespace tarn::git
