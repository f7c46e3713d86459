/*
 * Registers the commands that open a link or drive the sign-in window. The window commands capture
 * the shared pointer and hand the sign_in functions a raw pointer. That pointer is null when no
 * window was given at registration.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "sign_in/sign_in_window.h"
#include "sign_in/web_links.h"

namespace tarn {

void register_sign_in_commands(Dispatcher& d, std::shared_ptr<sign_in::SignInWindow> window) {
  // open_url captures no window; it needs only the address.
  d.add("open_url", [](ArgReader& a) -> CommandBody {
    auto url = a.string("url");
    return [=] { return answer(sign_in::open_url(url)); };
  });
  d.add("open_auth_window", [window](ArgReader& a) -> CommandBody {
    auto url = a.string("url");
    auto title = a.optional_string("title");
    return [=] { return answer(sign_in::open_auth_window(url, title, window.get())); };
  });
  d.add("focus_auth_window", [window](ArgReader&) -> CommandBody {
    return [=] { return answer(sign_in::focus_auth_window(window.get())); };
  });
  d.add("close_auth_window", [window](ArgReader&) -> CommandBody {
    return [=] { return answer(sign_in::close_auth_window(window.get())); };
  });
}

}  // namespace tarn
