#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bridge/outcome.h"

namespace tarn {
class Dispatcher;
}

namespace tarn::sign_in {

// What a face with windows does for the sign-in window; each error is the platform's text.
struct SignInWindowHost {
  // Opens the window on `url`, or navigates the open one; returns once it shows.
  std::function<std::optional<std::string>(const std::string& url, const std::string& title)> open;
  // Restores and focuses the window; false when there is none.
  std::function<bool()> focus;
  // Asks the window to close; nothing when there is none.
  std::function<std::optional<std::string>()> close;
};

// `open_auth_window` with a host that has windows; without one (the browser and call faces)
// the address is checked and the call answers null, and the page opens it itself.
Outcome open_auth_window(const std::string& url, const std::optional<std::string>& title,
                         const SignInWindowHost* host);

// Registers the three window commands for a face that has windows, replacing the defaults.
void register_sign_in_window_commands(Dispatcher& dispatcher, SignInWindowHost host);

}  // namespace tarn::sign_in
