#include "platform/gtk/web_context_settings.h"

namespace tarn::platform::gtk {

WebKitWebContext* new_app_web_context() {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

}  // namespace tarn::platform::gtk
