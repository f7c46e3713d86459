#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

namespace tarn::platform::gtk {

// Asks for one folder with the system's folder picker; `done` gets its absolute path, or
// nothing when the user cancelled. Returns at once; `done` runs later on the main thread.
void pick_folder(GtkWindow* parent, const std::string& title,
                 std::function<void(std::optional<std::string>)> done);

// A yes/no question box of the warning kind; `done` gets whether the user confirmed.
void confirm(GtkWindow* parent, const std::string& message, const std::string& title,
             const std::string& ok_label, std::function<void(bool)> done);

}  // namespace tarn::platform::gtk
