#pragma once

#include <webkit2/webkit2.h>

namespace tarn::platform::gtk {

// A web context for the program's own pages: WebKit's caches sized for an application that
// shows its own documents, not for a browser that goes back to pages it left. The window
// starts from this, and so does the benchmark's bare window that measures WebKit's own floor.
WebKitWebContext* new_app_web_context();

// Settings of a view of the program's own pages. Without a graphics device WebKit's composited
// mode draws its layers in software and hands each frame over slowly (the first frame of the
// interface came a second late, and moving pictures at two frames a second, while holding
// about 200 MiB of layer tiles); drawing straight into the window is then both faster and
// lighter, so the view draws that way.
void apply_app_view_settings(WebKitWebView* view);

}  // namespace tarn::platform::gtk
