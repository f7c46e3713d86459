/*
 * Registers the commands that change a repository: staging, discarding and patching files,
 * committing, branches, tags, stashes, merges, rebases and conflict resolution. Each handler reads
 * its arguments in order into locals, which the returned body copies. The body then calls the
 * matching git function with the repository path first and passes its result to answer. merge_into
 * and rebase_onto add a converter that turns the stop outcome into the word the page expects.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "git/branch_changes.h"
#include "git/commit.h"
#include "git/conflicts.h"
#include "git/merge_rebase.h"
#include "git/patches.h"
#include "git/staging.h"
#include "git/stash.h"
#include "git/tags.h"

namespace tarn {
namespace {

// How a merge or rebase that Git may stop part way ended, as the page names it.
auto stop_word(const char* finished_word) {
  // Returns a converter that maps StopOutcome::conflicts to "conflicts" and any other outcome to
  // the given word, so stop_word("merged") yields "merged" for a merge that finished. Only the
  // pointer is captured, so the word needs lasting storage such as a string literal.
  return [finished_word](git::StopOutcome outcome) {
    return outcome == git::StopOutcome::conflicts ? "conflicts" : finished_word;
  };
}

}  // namespace

void register_change_commands(Dispatcher& d) {
  d.add("stage_files", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // The whole list is passed to one git call rather than one call per file.
    auto files = a.string_list("files");
    return [=] { return answer(git::stage_files(path, files)); };
  });
  d.add("unstage_files", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto files = a.string_list("files");
    return [=] { return answer(git::unstage_files(path, files)); };
  });
  d.add("discard_files", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto tracked = a.string_list("tracked");
    auto untracked = a.string_list("untracked");
    // Tracked and untracked files arrive as separate lists and are handed on separately to
    // discard_files.
    return [=] { return answer(git::discard_files(path, tracked, untracked)); };
  });
  d.add("stage_patch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto patch = a.string("patch");
    // The patch travels as one string, unparsed here; stage, unstage and discard patch differ only
    // in which git function receives it.
    return [=] { return answer(git::stage_patch(path, patch)); };
  });
  d.add("unstage_patch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto patch = a.string("patch");
    return [=] { return answer(git::unstage_patch(path, patch)); };
  });
  d.add("discard_patch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto patch = a.string("patch");
    return [=] { return answer(git::discard_patch(path, patch)); };
  });
  d.add("commit", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto message = a.string("message");
    auto amend = a.boolean("amend");
    return [=] { return answer(git::commit(path, message, amend)); };
  });

  d.add("checkout_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    auto remote = a.boolean("remote");
    return [=] { return answer(git::checkout_branch(path, name, remote)); };
  });
  d.add("checkout_commit", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    return [=] { return answer(git::checkout_commit(path, hash)); };
  });
  d.add("create_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    // start may be absent; the optional is passed as is, so create_branch decides what an absent
    // start means.
    auto start = a.optional_string("start");
    auto checkout = a.boolean("checkout");
    return [=] { return answer(git::create_branch(path, name, start, checkout)); };
  });
  d.add("rename_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto old_name = a.string("old");
    // The JSON keys are old and new; the locals take other names because new is a C++ keyword.
    auto new_name = a.string("new");
    return [=] { return answer(git::rename_branch(path, old_name, new_name)); };
  });
  d.add("delete_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    auto force = a.boolean("force");
    return [=] { return answer(git::delete_branch(path, name, force)); };
  });
  d.add("delete_remote_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    return [=] { return answer(git::delete_remote_branch(path, name)); };
  });
  d.add("create_tag", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    // Both target and message are optional and forwarded as optionals.
    auto target = a.optional_string("target");
    auto message = a.optional_string("message");
    return [=] { return answer(git::create_tag(path, name, target, message)); };
  });
  d.add("delete_tag", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    return [=] { return answer(git::delete_tag(path, name)); };
  });
  d.add("stash_save", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto message = a.string("message");
    // The JSON key is camelCase, as the page sends it, while the local follows C++ naming.
    auto include_untracked = a.boolean("includeUntracked");
    return [=] { return answer(git::stash_save(path, message, include_untracked)); };
  });
  d.add("stash_pop", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::stash_pop(path)); };
  });

  d.add("merge_branch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto name = a.string("name");
    // merge_branch answers with its result directly, without the stop_word converter that
    // merge_into and rebase_onto use.
    return [=] { return answer(git::merge_branch(path, name)); };
  });
  d.add("merge_into", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto source = a.string("source");
    auto target = a.string("target");
    // answer applies the converter, so the page receives "conflicts" or "merged" rather than the
    // raw StopOutcome.
    return [=] { return answer(git::merge_into(path, source, target), stop_word("merged")); };
  });
  d.add("rebase_onto", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto branch = a.string("branch");
    auto onto = a.string("onto");
    return [=] { return answer(git::rebase_onto(path, branch, onto), stop_word("rebased")); };
  });
  d.add("continue_operation", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // continue and abort take only the path, leaving it to git to find which operation is in
    // progress.
    return [=] { return answer(git::continue_operation(path)); };
  });
  d.add("abort_operation", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::abort_operation(path)); };
  });
  d.add("get_conflict_info", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] { return answer(git::get_conflict_info(path, file)); };
  });
  d.add("resolve_conflict", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    // side is the page's string, forwarded unchecked to resolve_conflict.
    auto side = a.string("side");
    return [=] { return answer(git::resolve_conflict(path, file, side)); };
  });
}

}  // namespace tarn
