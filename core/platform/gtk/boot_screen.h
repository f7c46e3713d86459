#pragma once

#include <gtk/gtk.h>

namespace tarn::platform::gtk {

// The window's shape in the interface's colours, drawn natively until the page has painted:
// the title bar and, when a repository is about to open, its toolbar and the outlines of the
// sidebar and the list, where the page's own boot screen and then the interface draw them.
GtkWidget* make_boot_screen(bool opens_repository);

}  // namespace tarn::platform::gtk
