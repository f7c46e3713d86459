/*
 * Registers four commands around a repository's commit graph: reading its state, starting a write,
 * polling the running write's progress and cancelling it, each taking only the repository path.
 * Because every call runs on its own worker, progress and cancel calls can arrive while a
 * write_commit_graph body is still running.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "git/commit_graph.h"

namespace tarn {

void register_commit_graph_commands(Dispatcher& d) {
  d.add("commit_graph_state", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::read_commit_graph_state(path)); };
  });
  d.add("write_commit_graph", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::write_commit_graph(path)); };
  });
  d.add("commit_graph_progress", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::running_write_progress(path)); };
  });
  d.add("cancel_commit_graph", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::cancel_commit_graph(path)); };
  });
}

}  // namespace tarn
