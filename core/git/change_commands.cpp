/*
 * Registers with the dispatcher every command that changes a repository. Each registration reads
 * its arguments from the ArgReader at once. It then returns a CommandBody lambda that holds copies
 * of those values and runs the Git operation later. The two answer overloads turn an operation's
 * result into an Outcome. add_by_name and add_by_files cover the two common argument shapes.
 */
#include "bridge/dispatcher.h"
#include "git/branch_changes.h"
#include "git/commit.h"
#include "git/conflicts.h"
#include "git/merge_rebase.h"
#include "git/staging.h"
#include "git/stash.h"
#include "git/tags.h"

namespace tarn {
namespace {

using git::Changed;

// On success a change answers with null, since its Git output is not passed on. On failure it
// answers with the error text unchanged.
Outcome answer(const Changed& result) {
  if (!result) return Outcome::failure(result.error());
  return Outcome::success(nullptr);
}

// Operations that can stop partway answer "conflicts" when they stopped on conflicts. Otherwise
// they answer the caller's word, for example "merged" for merge_into.
Outcome answer(const Result<git::StopOutcome>& result, const char* finished_word) {
  if (!result) return Outcome::failure(result.error());
  return Outcome::success(*result == git::StopOutcome::conflicts ? "conflicts" : finished_word);
}

// Commands whose only argument besides the repository is one string.
void add_by_name(Dispatcher& d, const char* command, const char* key,
                 Changed (*body)(const std::string&, const std::string&)) {
  // key and body are captured by value. key must outlive the dispatcher, which the string literals
  // passed below do. The arguments are read now, and the body runs later on copies, so it keeps no
  // reference into the reader.
  d.add(command, [key, body](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto value = a.string(key);
    return [=] { return answer(body(path, value)); };
  });
}

// Commands that take a path list.
void add_by_files(Dispatcher& d, const char* command,
                  Changed (*body)(const std::string&, const std::vector<std::string>&)) {
  d.add(command, [body](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto files = a.string_list("files");
    return [=] { return answer(body(path, files)); };
  });
}

}  // namespace

void register_change_commands(Dispatcher& d) {
  using namespace git;

  add_by_files(d, "stage_files", stage_files);
  add_by_files(d, "unstage_files", unstage_files);
  // Tracked and untracked paths arrive as two separate lists and reach discard_files apart.
  d.add("discard_files", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto tracked = a.string_list("tracked");
    auto untracked = a.string_list("untracked");
    return [=] { return answer(discard_files(path, tracked, untracked)); };
  });
  // Unlike the plain changes, commit answers with the new commit's short hash.
  d.add("commit", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto message = a.string("message");
    auto amend = a.boolean("amend");
    return [=] {
      auto hash = commit(path, message, amend);
      if (!hash) return Outcome::failure(hash.error());
      return Outcome::success(*hash);
    };
  });

  d.add("checkout_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    // remote selects `switch --track` in checkout_branch_args.
    auto remote = a.boolean("remote");
    return [=] { return answer(checkout_branch(path, name, remote)); };
  });
  // The one string argument is read under the key "hash", not "name".
  add_by_name(d, "checkout_commit", "hash", checkout_commit);
  d.add("create_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    // Both an absent start and an empty one leave the branch starting at Git's default, because
    // create_branch_args drops an empty start.
    auto start = a.optional_string("start");
    auto checkout = a.boolean("checkout");
    return [=] { return answer(create_branch(path, name, start, checkout)); };
  });
  d.add("rename_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto old_name = a.string("old");
    auto new_name = a.string("new");
    return [=] { return answer(rename_branch(path, old_name, new_name)); };
  });
  d.add("delete_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    auto force = a.boolean("force");
    return [=] { return answer(delete_branch(path, name, force)); };
  });
  // The name must have the form "<remote>/<branch>". Before Git runs, it is split at the first "/"
  // and the remote part is checked against the repository's remotes.
  add_by_name(d, "delete_remote_branch", "name", delete_remote_branch);
  d.add("create_tag", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    auto target = a.optional_string("target");
    auto message = a.optional_string("message");
    return [=] { return answer(create_tag(path, name, target, message)); };
  });
  add_by_name(d, "delete_tag", "name", delete_tag);
  d.add("stash_save", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto message = a.string("message");
    auto include_untracked = a.boolean("includeUntracked");
    return [=] { return answer(stash_save(path, message, include_untracked)); };
  });
  d.add("stash_pop", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(stash_pop(path)); };
  });

  // merge_branch goes through add_by_name, so it returns a plain Changed and answers null on
  // success. Only merge_into and rebase_onto report "conflicts".
  add_by_name(d, "merge_branch", "name", merge_branch);
  d.add("merge_into", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto source = a.string("source");
    auto target = a.string("target");
    return [=] { return answer(merge_into(path, source, target), "merged"); };
  });
  d.add("rebase_onto", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto branch = a.string("branch");
    auto onto = a.string("onto");
    return [=] { return answer(rebase_onto(path, branch, onto), "rebased"); };
  });
  // continue_operation and abort_operation take only the repository, and both answer null on
  // success.
  d.add("continue_operation", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(continue_operation(path)); };
  });
  d.add("abort_operation", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(abort_operation(path)); };
  });
  d.add("get_conflict_info", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] {
      auto info = get_conflict_info(path, file);
      if (!info) return Outcome::failure(info.error());
      // Conflict info answers with the JSON value its to_json builds.
      return Outcome::success(info->to_json());
    };
  });
  d.add("resolve_conflict", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    auto side = a.string("side");
    return [=] { return answer(resolve_conflict(path, file, side)); };
  });
}

}  // namespace tarn
