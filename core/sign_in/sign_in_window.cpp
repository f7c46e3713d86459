#include "sign_in/sign_in_window.h"

#include <memory>

#include "bridge/dispatcher.h"
#include "sign_in/web_links.h"

namespace tarn::sign_in {

Outcome open_auth_window(const std::string& url, const std::optional<std::string>& title,
                         const SignInWindowHost* host) {
  if (!is_web_link(url) || !is_absolute_web_address(url)) return Outcome::failure("That doesn't look like a web link.");
  if (!host) return Outcome::success();
  if (auto error = host->open(url, title.value_or("Sign in")))
    return Outcome::failure("Couldn't open the sign-in window (" + *error + ").");
  return Outcome::success();
}

void register_sign_in_window_commands(Dispatcher& d, SignInWindowHost host) {
  auto shared = std::make_shared<const SignInWindowHost>(std::move(host));
  d.add("open_auth_window", [shared](ArgReader& args) -> CommandBody {
    auto url = args.string("url");
    auto title = args.optional_string("title");
    return [shared, url, title] { return open_auth_window(url, title, shared.get()); };
  });
  d.add("focus_auth_window", [shared](ArgReader&) -> CommandBody {
    return [shared] { return Outcome::success(shared->focus()); };
  });
  d.add("close_auth_window", [shared](ArgReader&) -> CommandBody {
    return [shared] {
      if (auto error = shared->close()) return Outcome::failure(*error);
      return Outcome::success();
    };
  });
}

}  // namespace tarn::sign_in
