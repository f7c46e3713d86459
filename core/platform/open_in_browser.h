#pragma once

#include <optional>
#include <string>

namespace tarn::platform {

// Hands a web address to the desktop's default browser. Returns the system's description
// of why that failed, or nothing when the browser was asked to open it.
std::optional<std::string> open_in_browser(const std::string& url);

}  // namespace tarn::platform
