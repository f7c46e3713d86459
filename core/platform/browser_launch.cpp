/*
 * Opens a URL through GIO's default-handler lookup, returning nothing on success and the copied
 * GError message on failure.
 */
#include "platform/browser_launch.h"

#include <gio/gio.h>

namespace tarn::platform {

std::optional<std::string> launch_default_browser(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = error ? error->message : "Unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace tarn::platform
