/*
 * Registers the commands that reach other repositories or set one up: fetch, pull, push, clone,
 * init, an access check and storing a credential. fetch, pull and push take only the repository
 * path, so which remote and branch they use is left to the git functions.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "git/credentials.h"
#include "git/remote_ops.h"

namespace tarn {

void register_remote_commands(Dispatcher& d) {
  d.add("fetch", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::fetch(path)); };
  });
  d.add("pull", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::pull(path)); };
  });
  d.add("push", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::push(path)); };
  });
  d.add("clone_repo", [](ArgReader& a) -> CommandBody {
    auto url = a.string("url");
    auto dest = a.string("dest");
    return [=] { return answer(git::clone_repo(url, dest)); };
  });
  d.add("init_repo", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::init_repo(path)); };
  });
  d.add("check_remote_access", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    return [=] { return answer(git::check_remote_access(path)); };
  });
  d.add("store_credential", [](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto username = a.string("username");
    auto secret = a.string("secret");
    // The secret is copied into the body's capture with the username and stays there until the
    // body has run on its worker.
    return [=] { return answer(git::store_credential(path, username, secret)); };
  });
}

}  // namespace tarn
