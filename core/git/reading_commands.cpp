/*
 * Wraps the repository reading functions as dispatcher commands. Each `*_command` turns a Result
 * into an Outcome, with a failure carrying its error text, and `register_reading_commands` binds
 * each one to a name. Every handler reads its arguments from the ArgReader at once and returns a
 * CommandBody closure holding copies of them; that closure later does the Git work. Text answers
 * become a single JSON string through `text_answer`, lists go through `to_json_text`, and records
 * go through their own `to_json`.
 */
#include "git/reading_commands.h"

#include "bridge/dispatcher.h"
#include "files/contained_path.h"
#include "files/repo_path.h"
#include "git/branch_list.h"
#include "git/commit_details.h"
#include "git/diff.h"
#include "git/log.h"
#include "git/repository.h"
#include "git/status.h"
#include "text/json_text.h"

namespace tarn {
namespace git {
namespace {

// A text result (diffs, Base64) as one JSON string, or the failure sentence. Diffs run to
// megabytes: written straight as JSON text rather than through a JSON value.
Outcome text_answer(const Result<std::string>& result) {
  if (!result) return Outcome::failure(result.error());
  const std::string& text = result.value();
  // The size hint is the text length plus an eighth of it for escaped characters plus 16, so an
  // 800-byte diff gives 916.
  JsonText out(text.size() + text.size() / 8 + 16);
  out.string(text);
  return Outcome::success_json_text(out.take());
}

template <class T>
Outcome list_answer(Result<std::vector<T>> result) {
  if (!result) return Outcome::failure(result.error());
  return Outcome::success_json_text(to_json_text(*result));
}

}  // namespace

Outcome open_repo_command(const std::string& path) {
  auto info = open_repo(path);
  if (!info) return Outcome::failure(info.error());
  return Outcome::success(info->to_json());
}

Outcome repo_operation_command(const std::string& path) {
  auto operation = detect_operation(path);
  if (!operation) return Outcome::failure(operation.error());
  // Three answers are possible: Git's failure, JSON null when no operation is in progress, or the
  // operation's name such as "cherry-pick".
  if (!*operation) return Outcome::success(nullptr);
  return Outcome::success(operation_name(**operation));
}

Outcome get_status_command(const std::string& path) { return list_answer(read_status(path)); }

Outcome get_log_command(const std::string& path, std::uint32_t limit) {
  auto text = read_log_json_text(path, limit);
  if (!text) return Outcome::failure(text.error());
  return Outcome::success_json_text(std::move(*text));
}

Outcome get_branches_command(const std::string& path) { return list_answer(read_branches(path)); }

Outcome get_file_diff_command(const std::string& path, const std::string& file, bool staged, bool untracked,
                              bool ignore_whitespace) {
  // Tracked files go straight to Git; only untracked files need the containment check below.
  if (!untracked) return text_answer(file_diff(path, file, staged, untracked, ignore_whitespace));
  // An untracked file is read from disk by `diff --no-index`, which opens any path it is given:
  // the name must pass the repository path rule, links on the way included. Git shows a link
  // at the end as the link itself, so that one is not followed.
  const auto inside = files::resolve_contained_path(path, file, files::FinalLink::acted_on);
  if (!inside) return Outcome::failure(inside.error());
  // Git receives this cleaned relative form of the name rather than the caller's text, once
  // resolve_contained_path has accepted that name.
  const auto relative = files::clean_relative_path(file);
  return text_answer(file_diff(path, *relative, staged, untracked, ignore_whitespace));
}

Outcome get_commit_file_diff_command(const std::string& path, const std::string& hash, const std::string& file,
                                     const std::optional<std::string>& old_path, bool ignore_whitespace) {
  return text_answer(commit_file_diff(path, hash, file, old_path, ignore_whitespace));
}

Outcome get_staged_diff_command(const std::string& path) { return text_answer(staged_diff(path)); }

Outcome get_working_diff_command(const std::string& path) { return text_answer(working_diff(path)); }

Outcome get_commit_patch_command(const std::string& path, const std::string& hash) {
  return text_answer(commit_patch(path, hash));
}

Outcome get_commit_files_command(const std::string& path, const std::string& hash) {
  return list_answer(read_commit_files(path, hash));
}

Outcome get_commit_people_command(const std::string& path, const std::string& hash) {
  auto people = read_commit_people(path, hash);
  if (!people) return Outcome::failure(people.error());
  return Outcome::success(people->to_json());
}

Outcome read_blob_base64_command(const std::string& path, const std::string& spec) {
  return text_answer(read_blob_base64(path, spec));
}

}  // namespace git

void register_reading_commands(Dispatcher& d) {
  using namespace git;
  // Commands that take only the repository folder.
  const std::pair<const char*, Outcome (*)(const std::string&)> by_path[] = {
      {"open_repo", open_repo_command},           {"repo_operation", repo_operation_command},
      {"get_status", get_status_command},         {"get_branches", get_branches_command},
      {"get_staged_diff", get_staged_diff_command}, {"get_working_diff", get_working_diff_command},
  };
  // The init-capture copies the function pointer into the closure, so the closure never refers to
  // the local array, which ends with this function.
  for (const auto& [name, body] : by_path) {
    d.add(name, [body = body](ArgReader& a) -> CommandBody {
      // The argument is read when the handler runs and copied into the returned closure, so the
      // body that calls Git later owns its own string.
      auto path = a.string("path");
      return [=] { return body(path); };
    });
  }
  // Commands that take the folder and a commit or object name.
  struct ByName {
    const char* name;
    // The name the second string argument is read under: "hash" for the commit commands, "spec"
    // for the blob read.
    const char* key;
    Outcome (*body)(const std::string&, const std::string&);
  };
  const ByName by_name[] = {
      {"get_commit_patch", "hash", get_commit_patch_command},
      {"get_commit_files", "hash", get_commit_files_command},
      {"get_commit_people", "hash", get_commit_people_command},
      {"read_blob_base64", "spec", read_blob_base64_command},
  };
  for (const auto& command : by_name) {
    // `command` is captured by value for the same reason: the table is local to this function.
    d.add(command.name, [command](ArgReader& a) -> CommandBody {
      auto path = a.string("path");
      auto name = a.string(command.key);
      return [=] { return command.body(path, name); };
    });
  }
  d.add("get_log", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // The limit is read as an unsigned 32-bit count and passed unchanged to read_log_json_text.
    auto limit = a.u32("limit");
    return [=] { return get_log_command(path, limit); };
  });
  d.add("get_file_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    auto staged = a.boolean("staged");
    auto untracked = a.boolean("untracked");
    // Argument names are camelCase, while the C++ parameters they feed use snake_case.
    auto ignore_whitespace = a.boolean("ignoreWhitespace");
    return [=] { return get_file_diff_command(path, file, staged, untracked, ignore_whitespace); };
  });
  d.add("get_commit_file_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    auto file = a.string("file");
    // `oldPath` is optional and reaches commit_file_diff as a std::optional.
    auto old_path = a.optional_string("oldPath");
    auto ignore_whitespace = a.boolean("ignoreWhitespace");
    return [=] { return get_commit_file_diff_command(path, hash, file, old_path, ignore_whitespace); };
  });
}

}  // namespace tarn
