#include "bridge/dispatcher.h"
#include "sign_in/sign_in_window.h"
#include "sign_in/web_links.h"

namespace tarn {

void register_sign_in_commands(Dispatcher& d) {
  using namespace sign_in;
  d.add("open_url", [](ArgReader& args) -> CommandBody {
    auto url = args.string("url");
    return [url] { return open_url(url); };
  });

  // Without a window of its own (the browser and call faces) the sign-in page cannot be shown
  // by the core: the address is checked and the page opens it in a tab of its browser. The
  // desktop face replaces these three with its window.
  d.add("open_auth_window", [](ArgReader& args) -> CommandBody {
    auto url = args.string("url");
    auto title = args.optional_string("title");
    return [url, title] { return open_auth_window(url, title, nullptr); };
  });
  d.add("focus_auth_window", [](ArgReader&) -> CommandBody { return [] { return Outcome::success(false); }; });
  d.add("close_auth_window", [](ArgReader&) -> CommandBody { return [] { return Outcome::success(); }; });
}

}  // namespace tarn
