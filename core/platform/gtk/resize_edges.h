#pragma once

#include <gtk/gtk.h>

namespace tarn::platform::gtk {

// A window without a native frame has no edges to resize it by: a thin band along the
// inside of `content` (the widget filling the window) shows the resize pointer and starts a
// resize drag. The band is off while the window is maximised or fullscreen.
void add_resize_edges(GtkWindow* window, GtkWidget* content);

}  // namespace tarn::platform::gtk
