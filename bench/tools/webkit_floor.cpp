// The memory floor of the desktop window's stack: a bare GTK window holding one WebKit view,
// with the web context and view settings the program's window uses, showing an empty page. The
// memory benchmark measures it beside the program. `--webkit-defaults` gives the view WebKit's
// own context and settings instead, to show what the program's settings change.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "platform/gtk/web_context_settings.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool webkit_defaults = argc > 1 && std::strcmp(argv[1], "--webkit-defaults") == 0;
  WebKitWebContext* context = webkit_defaults ? webkit_web_context_new() : tarn::platform::gtk::new_app_web_context();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  if (!webkit_defaults) tarn::platform::gtk::apply_app_view_settings(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
