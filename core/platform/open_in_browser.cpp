/*
 * Asks GIO to launch the URI's default handler, returning the error's message on failure, or a
 * fixed text when no error was set.
 */
#include "platform/open_in_browser.h"

#include <gio/gio.h>

namespace tarn::platform {

std::optional<std::string> open_in_browser(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string description = error ? error->message : "no program is registered for web addresses";
  g_clear_error(&error);
  return description;
}

}  // namespace tarn::platform
