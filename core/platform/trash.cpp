/*
 * Moves a path to the desktop trash through GIO and returns GIO's error text on failure.
 */
#include "platform/trash.h"

#include <gio/gio.h>

namespace tarn::platform {

std::optional<std::string> move_to_trash(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  std::optional<std::string> failure;
  if (!g_file_trash(file, nullptr, &error)) {
    // A false result without an error is still reported as a failure.
    failure = error ? error->message : "unknown error";
    g_clear_error(&error);
  }
  g_object_unref(file);
  return failure;
}

}  // namespace tarn::platform
