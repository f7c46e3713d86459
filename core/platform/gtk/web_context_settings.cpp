/*
 * Builds the shared web context for the program's own pages and adjusts each view's settings,
 * turning hardware acceleration off only when has_gpu_render_node reports no render node.
 */
#include "platform/gtk/web_context_settings.h"

#include "platform/gpu_presence.h"

namespace tarn::platform::gtk {

WebKitWebContext* new_app_web_context() {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void apply_app_view_settings(WebKitWebView* view) {
  if (has_gpu_render_node()) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tarn::platform::gtk
