/*
 * Registers the project file commands: walking the tree, reading a file as text or base64, and
 * creating, renaming, deleting and writing paths. Except list_tree, every command takes the
 * project folder as path plus a name within it, and both go together to the files function. The
 * handlers add no checks of their own beyond reading the arguments.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "files/file_operations.h"
#include "files/file_reading.h"
#include "files/tree_walk.h"

namespace tarn {

void register_file_commands(Dispatcher& d) {
  d.add("list_tree", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    // The walk's result goes through tree_to_json before it is answered, in place of answer's
    // default conversion.
    return [=] { return answer(files::walk_project_tree(path), files::tree_to_json); };
  });
  d.add("read_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] { return answer(files::read_text_file_in(path, file)); };
  });
  d.add("read_file_base64", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    // Takes the same arguments as read_file; the result comes from read_file_as_base64_in instead
    // of read_text_file_in.
    return [=] { return answer(files::read_file_as_base64_in(path, file)); };
  });
  d.add("create_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    return [=] { return answer(files::create_file(path, file)); };
  });
  d.add("create_folder", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto folder = a.string("folder");
    return [=] { return answer(files::create_folder(path, folder)); };
  });
  d.add("rename_path", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto from = a.string("from");
    auto to = a.string("to");
    // from and to are both names within path and reach rename_path together.
    return [=] { return answer(files::rename_path(path, from, to)); };
  });
  d.add("delete_path", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto target = a.string("target");
    return [=] { return answer(files::delete_path(path, target)); };
  });
  d.add("write_file", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto file = a.string("file");
    auto content = a.string("content");
    // content is the whole text to write, passed as one string argument.
    return [=] { return answer(files::write_file(path, file, content)); };
  });
}

}  // namespace tarn
