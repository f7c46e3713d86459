#pragma once

#include <string>

namespace tarn::platform::gtk {

// The script run at document start in the main window's own pages: it installs
// `window.__TARN_SHELL__`, which carries the per-launch key in a closure on every message.
std::string bridge_script(const std::string& launch_key);

// The name of the page function that hands a core event to the page's listeners.
inline constexpr const char* kEventReceiver = "__TARN_SHELL_EVENT__";

// The name of the script message handler the page posts to.
inline constexpr const char* kMessageHandler = "tarn";

}  // namespace tarn::platform::gtk
