#pragma once

#include <webkit2/webkit2.h>

namespace tarn::platform::gtk {

// A web context for the program's own pages: WebKit's caches sized for an application that
// shows its own documents, not for a browser that goes back to pages it left. The window
// starts from this, and so does the benchmark's bare window that measures WebKit's own floor.
WebKitWebContext* new_app_web_context();

}  // namespace tarn::platform::gtk
