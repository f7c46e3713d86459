#include "platform/gtk/sign_in_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <string_view>

#include "platform/gtk/desktop_window.h"

namespace tarn::platform::gtk {
namespace {

constexpr const char* kLabel = "auth";
constexpr const char* kEvent = "auth-window";
constexpr int kWidth = 560, kHeight = 760;
constexpr int kMinWidth = 420, kMinHeight = 520;

struct OpenWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

// Main thread only.
OpenWindow* current = nullptr;
// Outside pages get a context of their own: it knows nothing of the program's pages, and as
// an ephemeral one it keeps no provider's cookies on disk. Made once and kept, so signing in
// again within one run finds the session of the last window.
WebKitWebContext* outside_context = nullptr;

bool is_web_address(const char* uri) {
  const std::string_view u = uri ? uri : "";
  return u.starts_with("https://") || u.starts_with("http://");
}

// Runs `work` on the main thread and waits for its answer.
template <typename T>
T on_main_thread(std::function<T()> work) {
  struct Job {
    std::function<T()> work;
    std::promise<T> done;
  };
  auto* job = new Job{std::move(work), {}};
  auto answer = job->done.get_future();
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* j = static_cast<Job*>(data);
        j->done.set_value(j->work());
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<Job*>(data); });
  return answer.get();
}

// Only web pages load here; a link that asks for a new window opens in this one.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool web = is_web_address(uri) || (uri && std::string_view(uri) == "about:blank");
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && web) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && is_web_address(uri)) webkit_web_view_load_uri(view, uri);
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  nlohmann::ordered_json payload;
  payload["event"] = "loaded";
  payload["url"] = uri ? nlohmann::ordered_json(uri) : nullptr;
  emit_event(kEvent, payload);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* closed = static_cast<OpenWindow*>(data);
  if (current == closed) current = nullptr;
  delete closed;
  nlohmann::ordered_json payload;
  payload["event"] = "closed";
  payload["url"] = nullptr;
  emit_event(kEvent, payload);
}

void bring_forward(GtkWindow* window) {
  gtk_window_deiconify(window);
  gtk_window_present(window);
}

std::optional<std::string> open_window(const std::string& url, const std::string& title) {
  if (current) {
    webkit_web_view_load_uri(current->view, url.c_str());
    gtk_window_set_title(current->window, title.c_str());
    bring_forward(current->window);
    return std::nullopt;
  }
  if (!outside_context) outside_context = webkit_web_context_new_ephemeral();
  // A view with a content manager of its own: no bridge handler and no key script.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", outside_context, nullptr));
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!widget) return std::string("GTK could not make a window");
  auto* window = GTK_WINDOW(widget);
  gtk_widget_set_name(widget, kLabel);
  gtk_window_set_role(window, kLabel);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (GtkWindow* owner = main_gtk_window()) {
    gtk_window_set_transient_for(window, owner);
    gtk_window_set_destroy_with_parent(window, TRUE);
  }
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

  auto* state = new OpenWindow{window, view};
  current = state;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  // A provider's page that closes itself at the end of its flow closes the window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), widget);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), state);
  keep_running_while_open(window);

  gtk_widget_show_all(widget);
  webkit_web_view_load_uri(view, url.c_str());
  return std::nullopt;
}

bool focus_window() {
  if (!current) return false;
  bring_forward(current->window);
  return true;
}

std::optional<std::string> close_window() {
  // Destroyed once closed, which reports `closed`.
  if (current) gtk_window_close(current->window);
  return std::nullopt;
}

class GtkSignInWindow final : public sign_in::SignInWindow {
 public:
  std::optional<std::string> open(const std::string& url, const std::string& title) override {
    return on_main_thread<std::optional<std::string>>([&] { return open_window(url, title); });
  }
  bool focus() override { return on_main_thread<bool>(focus_window); }
  std::optional<std::string> close() override { return on_main_thread<std::optional<std::string>>(close_window); }
};

}  // namespace

std::shared_ptr<sign_in::SignInWindow> sign_in_window() { return std::make_shared<GtkSignInWindow>(); }

}  // namespace tarn::platform::gtk
