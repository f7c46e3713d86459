/*
 * Registers the commands that read a repository for the page: opening it, its operation in
 * progress, status, log, branches, diffs, commit details and blob contents. Each takes the
 * repository path. Diffs, patches and blobs answer through answer_long_text. The log answers
 * through answer_json_text, with text that read_log_json_text already produced.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "git/branch_list.h"
#include "git/commit_details.h"
#include "git/diff.h"
#include "git/log.h"
#include "git/repository.h"
#include "git/status.h"

namespace tarn {

void register_reading_commands(Dispatcher& d) {
  d.add("open_repo", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::open_repo(path)); };
  });
  d.add("repo_operation", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] {
      // detect_operation yields an optional RepoOperation; the converter turns it into the
      // operation's name or an empty optional, so no operation in progress is an answer, not a
      // failure.
      return answer(git::detect_operation(path), [](std::optional<git::RepoOperation> operation) {
        return operation ? std::optional<std::string>(git::operation_name(*operation)) : std::nullopt;
      });
    };
  });
  d.add("get_status", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::read_status(path)); };
  });
  d.add("get_log", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // limit is read as an unsigned 32-bit count, e.g. 2000 for the first History that early reads
    // request.
    auto limit = a.u32("limit");
    // The log text goes to answer_json_text rather than answer, so it is not built into a json
    // value here.
    return [=] { return answer_json_text(git::read_log_json_text(path, limit)); };
  });
  d.add("get_branches", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::read_branches(path)); };
  });
  d.add("get_file_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    auto staged = a.boolean("staged");
    auto untracked = a.boolean("untracked");
    auto ignore_whitespace = a.boolean("ignoreWhitespace");
    // Three booleans choose the diff: staged or not, untracked or not, and whether whitespace
    // changes are ignored.
    return [=] { return answer_long_text(git::file_diff(path, file, staged, untracked, ignore_whitespace)); };
  });
  d.add("get_commit_file_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    auto file = a.string("file");
    // oldPath may be absent; it is forwarded as an optional alongside the file.
    auto old_path = a.optional_string("oldPath");
    auto ignore_whitespace = a.boolean("ignoreWhitespace");
    return [=] { return answer_long_text(git::commit_file_diff(path, hash, file, old_path, ignore_whitespace)); };
  });
  d.add("get_staged_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer_long_text(git::staged_diff(path)); };
  });
  d.add("get_working_diff", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer_long_text(git::working_diff(path)); };
  });
  d.add("get_commit_patch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    return [=] { return answer_long_text(git::commit_patch(path, hash)); };
  });
  d.add("get_commit_files", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    return [=] { return answer(git::read_commit_files(path, hash)); };
  });
  d.add("get_commit_people", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto hash = a.string("hash");
    return [=] { return answer(git::read_commit_people(path, hash)); };
  });
  d.add("read_blob_base64", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // spec names what to read, as one string passed unchanged to read_blob_base64.
    auto spec = a.string("spec");
    return [=] { return answer_long_text(git::read_blob_base64(path, spec)); };
  });
}

}  // namespace tarn
