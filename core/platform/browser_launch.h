#pragma once

#include <optional>
#include <string>

namespace tarn::platform {

// Hands the address to the desktop's default handler for its scheme and does not wait for
// it. Returns the platform's description when no handler could be started.
std::optional<std::string> launch_default_browser(const std::string& url);

}  // namespace tarn::platform
