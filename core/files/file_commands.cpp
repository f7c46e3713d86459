/*
 * Registers the file commands with the dispatcher, one handler per command name. Each handler
 * reads its string arguments from the ArgReader right away and returns a closure that holds copies
 * of them and does the work when it is called. The two read commands resolve the name against the
 * root themselves and then read it. The other commands pass the raw names to the file operations,
 * which resolve them, and done_or turns their result into an Outcome.
 */
#include "bridge/dispatcher.h"
#include "files/file_operations.h"
#include "files/file_reading.h"
#include "files/contained_path.h"
#include "files/tree_walk.h"

namespace tarn {
namespace {

// A set error becomes a failure that carries its message; an empty one becomes a plain success.
Outcome done_or(const files::FileOpError& error) { return error ? Outcome::failure(*error) : Outcome::success(); }

}  // namespace

void register_file_commands(Dispatcher& d) {
  // The outer lambda only gathers arguments, and `[=]` copies them into the closure, so running
  // the command no longer needs the reader.
  d.add("list_tree", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] {
      auto entries = files::walk_project_tree(path);
      if (!entries) return Outcome::failure(entries.error());
      return Outcome::success(files::tree_to_json(std::move(*entries)));
    };
  });
  d.add("read_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] {
      // The link in the last component is followed, as read_text_file_in does. A failed resolution
      // is returned as it is, and nothing is read.
      const auto target = files::resolve_contained_path(path, file, files::FinalLink::followed);
      if (!target) return Outcome::failure(target.error());
      const auto content = files::read_text_file(*target);
      if (!content) return Outcome::failure(content.error());
      // The success carries the JSON object from FileContent::to_json, with text, binary, size and
      // truncated.
      return Outcome::success(content.value().to_json());
    };
  });
  d.add("read_file_base64", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] {
      const auto target = files::resolve_contained_path(path, file, files::FinalLink::followed);
      if (!target) return Outcome::failure(target.error());
      auto encoded = files::read_file_as_base64(*target);
      if (!encoded) return Outcome::failure(encoded.error());
      return Outcome::success(std::move(*encoded));
    };
  });
  // From here on, resolution happens inside the file operation, which gets the root and the name
  // exactly as received.
  d.add("create_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] { return done_or(files::create_file(path, file)); };
  });
  d.add("create_folder", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto folder = a.string("folder");
    return [=] { return done_or(files::create_folder(path, folder)); };
  });
  d.add("rename_path", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto from = a.string("from");
    auto to = a.string("to");
    return [=] { return done_or(files::rename_path(path, from, to)); };
  });
  d.add("delete_path", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto target = a.string("target");
    return [=] { return done_or(files::delete_path(path, target)); };
  });
  d.add("write_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    auto content = a.string("content");
    return [=] { return done_or(files::write_file(path, file, content)); };
  });
}

}  // namespace tarn
