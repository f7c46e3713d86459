/*
 * Registers the remote and setup commands. Each handler reads its string arguments from the
 * ArgReader and returns a closure holding copies of them, which later calls the matching git
 * operation. Fetch, pull, push, init and the access check take only the folder; clone takes a URL
 * and a destination; store_credential takes a user name and a secret.
 */
#include "bridge/dispatcher.h"
#include "git/credentials.h"
#include "git/remote_ops.h"

namespace tarn {

void register_remote_commands(Dispatcher& d) {
  using namespace git;
  d.add("fetch", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    return [path] { return fetch(path); };
  });
  d.add("pull", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    return [path] { return pull(path); };
  });
  d.add("push", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    return [path] { return push(path); };
  });
  d.add("clone_repo", [](ArgReader& args) -> CommandBody {
    auto url = args.string("url");
    auto dest = args.string("dest");
    return [url, dest] { return clone_repo(url, dest); };
  });
  d.add("init_repo", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    return [path] { return init_repo(path); };
  });
  d.add("check_remote_access", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    return [path] { return check_remote_access(path); };
  });
  // The secret is copied into the closure and held there until the body runs.
  d.add("store_credential", [](ArgReader& args) -> CommandBody {
    auto path = args.string("path");
    auto username = args.string("username");
    auto secret = args.string("secret");
    return [path, username, secret] { return store_credential(path, username, secret); };
  });
}

}  // namespace tarn
