#pragma once

#include <optional>
#include <string>

#include "result.h"

namespace tarn::sign_in {

// The sign-in window of a face that has windows; each error is the platform's text.
class SignInWindow {
 public:
  virtual ~SignInWindow() = default;
  // Opens the window on `url`, or navigates the open one; returns once it shows.
  virtual std::optional<std::string> open(const std::string& url, const std::string& title) = 0;
  // Restores and focuses the window; false when there is none.
  virtual bool focus() = 0;
  // Asks the window to close; nothing when there is none.
  virtual std::optional<std::string> close() = 0;
};

// The three window commands take the face's window, null for a face without windows (the
// browser and call faces): there the address is only checked, and the page opens it itself.
Done open_auth_window(const std::string& url, const std::optional<std::string>& title, SignInWindow* window);
bool focus_auth_window(SignInWindow* window);
Done close_auth_window(SignInWindow* window);

}  // namespace tarn::sign_in
