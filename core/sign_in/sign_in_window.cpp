/*
 * Checks a sign-in address, then forwards the open, focus and close commands to the face's window.
 * A null window counts as success once the address passes.
 */
#include "sign_in/sign_in_window.h"

#include "sign_in/web_links.h"

namespace tarn::sign_in {

Done open_auth_window(const std::string& url, const std::optional<std::string>& title, SignInWindow* window) {
  // Both tests must pass: a link whose host is empty, for example, passes is_web_link but is
  // refused here.
  if (!is_web_link(url) || !is_absolute_web_address(url)) return Done::failure(kNotAWebLink);
  if (!window) return done();
  if (auto error = window->open(url, title.value_or("Sign in")))
    return Done::failure("Couldn't open the sign-in window (" + *error + ").");
  return done();
}

bool focus_auth_window(SignInWindow* window) { return window && window->focus(); }

Done close_auth_window(SignInWindow* window) {
  if (!window) return done();
  if (auto error = window->close()) return Done::failure(*error);
  return done();
}

}  // namespace tarn::sign_in
