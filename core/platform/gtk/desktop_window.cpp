#include "platform/gtk/desktop_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bridge/call_text.h"
#include "faces/ui_assets.h"
#include "platform/gtk/boot_screen.h"
#include "platform/gtk/bridge_script.h"
#include "platform/gtk/native_dialogs.h"
#include "platform/gtk/resize_edges.h"
#include "platform/gtk/web_context_settings.h"
#include "platform/open_in_browser.h"
#include "platform/start_trace.h"
#include "sign_in/web_links.h"

namespace tarn::platform::gtk {
namespace {

constexpr const char* kScheme = "tarn";
// Every page of the program is served from this one origin.
constexpr std::string_view kOwnOrigin = "tarn://app/";
constexpr const char* kDefaultFolderTitle = "Open a Git repository";
// The interface's own background, shown until its first paint.
constexpr GdkRGBA kBackground = {0x03 / 255.0, 0x02 / 255.0, 0x03 / 255.0, 1.0};
constexpr const char* kBackgroundCss = "#030203";

bool is_own_page(const char* uri) { return uri && std::string_view(uri).starts_with(kOwnOrigin); }

struct MainWindow {
  const DesktopLaunch* launch = nullptr;
  WebKitWebContext* context = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  // The window's shape drawn natively over the view until the page has started.
  GtkWidget* boot_screen = nullptr;
  bool handed_to_automation = false;
  // The last press on the page, so a drag started by the page's title bar uses its button
  // and timestamp.
  guint press_button = GDK_BUTTON_PRIMARY;
  guint32 press_time = GDK_CURRENT_TIME;
};

// The main window while it exists, and every window the loop runs for; main thread only.
MainWindow* main_window = nullptr;
std::vector<GtkWindow*> open_windows;

// ---- Answers to the page ---------------------------------------------------------------

// A page message waiting for its answer, owned by whoever answers it (always on the main thread).
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

PendingReply* keep_reply(JSCValue* value, WebKitScriptMessageReply* reply) {
  return new PendingReply{webkit_script_message_reply_ref(reply),
                          JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
}

// `text` is the JSON of {ok, value} or {ok, error}; the page script turns the latter
// into a rejection with the error value unchanged, which may be an object.
void send_answer(PendingReply* pending, const std::string& text) {
  JSCValue* value = jsc_value_new_from_json(pending->context, text.c_str());
  if (value) {
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending->reply, "The Tarn core could not encode its answer.");
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

void resolve(PendingReply* pending, const nlohmann::ordered_json& value) {
  send_answer(pending, answer_text(Outcome::success(value)));
}
void reject(PendingReply* pending, const std::string& sentence) {
  send_answer(pending, answer_text(Outcome::failure(sentence)));
}

struct TextOnMainThread {
  PendingReply* pending;
  std::string text;
};

// Called on the worker that ran the body: the answer is encoded there, and only handed to
// WebKit on the main thread.
void answer_from_worker(PendingReply* pending, const Outcome& outcome) {
  auto* delivery = new TextOnMainThread{pending, answer_text(outcome)};
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* d = static_cast<TextOnMainThread*>(data);
        send_answer(d->pending, d->text);
        return G_SOURCE_REMOVE;
      },
      delivery, [](gpointer data) { delete static_cast<TextOnMainThread*>(data); });
}

// ---- Window operations the page asks for -----------------------------------------------

void start_move(MainWindow* w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
  if (!gdk) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk)));
  int x = 0, y = 0;
  GdkModifierType state = GdkModifierType(0);
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gdk_window_get_device_position(gdk, pointer, nullptr, nullptr, &state);
  // The page asks on mousedown, but its message can arrive after the button was let go; a
  // move started then would follow the pointer until the next click.
  if (w->press_button < 1 || w->press_button > 5) return;
  if (state & (GDK_BUTTON1_MASK << (w->press_button - 1)))
    gtk_window_begin_move_drag(w->window, static_cast<int>(w->press_button), x, y, w->press_time);
}

std::string optional_text(const nlohmann::json& call, const char* key, const std::string& fallback) {
  const auto it = call.find(key);
  return it != call.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

// `message` is the page's whole message, {key, call}.
void run_call(MainWindow* w, const ReadJson& message, PendingReply* pending) {
  const nlohmann::json& call = message.value.at("call");
  const auto op_it = call.find("op");
  const std::string op = op_it != call.end() && op_it->is_string() ? op_it->get<std::string>() : "";

  if (op == "invoke") {
    const auto command = read_command_call(message, "call");
    if (!command) {
      reject(pending, "The call was malformed: expected a command name and an argument object.");
      return;
    }
    OutcomeCallback answer = [pending](Outcome outcome) { answer_from_worker(pending, outcome); };
    if (w->launch->early_reads && w->launch->early_reads->answer(*command, answer)) return;
    // Decoding happens here; the body runs on a worker and answers from there.
    w->launch->dispatcher->dispatch(*command, std::move(answer));
  } else if (op == "startFolder") {
    if (w->launch->early_reads) {
      w->launch->early_reads->when_opened([pending](const std::string& folder) {
        answer_from_worker(pending, Outcome::success(folder));
      });
      return;
    }
    const auto& folder = w->launch->start_folder;
    resolve(pending, folder ? nlohmann::json(*folder) : nlohmann::json());
  } else if (op == "minimize") {
    gtk_window_iconify(w->window);
    resolve(pending, nullptr);
  } else if (op == "toggleMaximize") {
    if (gtk_window_is_maximized(w->window))
      gtk_window_unmaximize(w->window);
    else
      gtk_window_maximize(w->window);
    resolve(pending, nullptr);
  } else if (op == "close") {
    resolve(pending, nullptr);
    // Closed once the answer is on its way; the window takes the page with it.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer window) -> gboolean {
          gtk_window_close(GTK_WINDOW(window));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(w->window), g_object_unref);
  } else if (op == "startDrag") {
    start_move(w);
    resolve(pending, nullptr);
  } else if (op == "setZoom") {
    const auto factor = call.find("factor");
    if (factor == call.end() || !factor->is_number() || !std::isfinite(factor->get<double>()) ||
        factor->get<double>() <= 0) {
      reject(pending, "The zoom factor must be a positive number.");
      return;
    }
    webkit_web_view_set_zoom_level(w->view, factor->get<double>());
    resolve(pending, nullptr);
  } else if (op == "pickFolder") {
    pick_folder(w->window, optional_text(call, "title", kDefaultFolderTitle),
                [pending](std::optional<std::string> folder) {
                  resolve(pending, folder ? nlohmann::json(*folder) : nlohmann::json());
                });
  } else if (op == "confirm") {
    const auto message = call.find("message");
    if (message == call.end() || !message->is_string()) {
      reject(pending, "The question to confirm is missing.");
      return;
    }
    confirm(w->window, message->get<std::string>(), optional_text(call, "title", w->launch->window.product_name),
            optional_text(call, "okLabel", "OK"), [pending](bool yes) { resolve(pending, yes); });
  } else {
    reject(pending, "Unknown shell operation: " + op);
  }
}

void drop_boot_screen(MainWindow* w, const char* phase) {
  if (!w->boot_screen) return;
  mark_start_phase(phase);
  gtk_widget_destroy(w->boot_screen);
  w->boot_screen = nullptr;
}

// Every message from the page: {key, call}, as one JSON text.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  // The page runs, and has drawn its own boot screen: it shows from here on.
  static bool first = true;
  if (first) mark_start_phase("page-first-message"), first = false;
  drop_boot_screen(w, "page-first-message");
  PendingReply* pending = keep_reply(value, reply);
  // Each view has a content manager of its own, so the sender is this window's view.
  if (!w->view || !is_own_page(webkit_web_view_get_uri(w->view))) {
    reject(pending, "The call was refused: it did not come from Tarn's own page.");
    return TRUE;
  }
  std::optional<ReadJson> message;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = read_json(text);
    g_free(text);
  }
  if (!message || !carries_launch_key(*message, w->launch->launch_key) || !message->value.contains("call") ||
      !message->value["call"].is_object()) {
    reject(pending, "The call was refused: it did not carry this launch's key.");
    return TRUE;
  }
  run_call(w, *message, pending);
  return TRUE;
}

// ---- The program's own pages -----------------------------------------------------------

void answer_not_found(WebKitURISchemeRequest* request) {
  static constexpr std::string_view kText = "Not found";
  GInputStream* stream = g_memory_input_stream_new_from_data(kText.data(), kText.size(), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, kText.size());
  webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve_own_page(WebKitURISchemeRequest* request, gpointer) {
  if (!is_own_page(webkit_uri_scheme_request_get_uri(request))) {
    answer_not_found(request);
    return;
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  std::string_view path = raw_path ? raw_path : "";
  while (path.starts_with('/')) path.remove_prefix(1);
  const auto asset = find_ui_asset(path.empty() ? "index.html" : path);
  if (!asset) {
    answer_not_found(request);
    return;
  }
  const std::string type(asset->content_type);
  GInputStream* stream = nullptr;
  gint64 length = 0;
  const bool opens_repository = main_window && main_window->launch->start_folder;
  if (opens_repository && (path.empty() || path == "index.html")) {
    // A repository is about to open: the page's boot screen draws its shape.
    std::string page = mark_page_opening_repository(asset->bytes);
    length = gint64(page.size());
    stream = g_memory_input_stream_new_from_data(g_strndup(page.data(), page.size()), length, g_free);
  } else {
    // The assets are compiled in and live as long as the program: the stream reads them in place.
    length = gint64(asset->bytes.size());
    stream = g_memory_input_stream_new_from_data(asset->bytes.data(), length, nullptr);
  }
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // fetch() reads the type from the headers, not from the response's own content type.
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Referrer-Policy", "no-referrer");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// ---- Navigation ------------------------------------------------------------------------

void open_outside(const char* uri) {
  if (auto failure = open_in_browser(uri)) std::fprintf(stderr, "Tarn could not open %s in the browser: %s\n", uri, failure->c_str());
}

// A web link the user followed opens in the browser; nothing else leaves the window.
void hand_web_link_to_browser(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && sign_in::is_web_link(uri) && webkit_navigation_action_is_user_gesture(action)) open_outside(uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* w = static_cast<MainWindow*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool allowed = is_own_page(uri) || (w->launch->automation && uri && std::string_view(uri) == "about:blank");
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && allowed) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  hand_web_link_to_browser(action);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  hand_web_link_to_browser(action);
  return nullptr;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  if (event->type == GDK_BUTTON_PRESS) {
    w->press_button = event->button;
    w->press_time = event->time;
  }
  return FALSE;
}

// ---- Automation --------------------------------------------------------------------------

WebKitWebView* on_automation_wants_view(WebKitAutomationSession*, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  // The one window there is goes to the driver; the program has no other browsing contexts.
  if (!w->view || w->handed_to_automation) return nullptr;
  w->handed_to_automation = true;
  return w->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, w->launch->window.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(w->launch->window.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, guint64(major), guint64(minor), guint64(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_wants_view), w);
}

// ---- The main window -------------------------------------------------------------------

WebKitWebContext* make_context(MainWindow* w) {
  // Driven sessions keep their page data in the same per-user place as normal runs, so a
  // driven restart sees what the last run stored; whoever drives the program chooses that
  // place through XDG_DATA_HOME (the tests give each run a folder of its own).
  WebKitWebContext* context = new_app_web_context();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_own_page, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  if (w->launch->automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), w);
  }
  return context;
}

WebKitUserContentManager* make_content_manager(MainWindow* w) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_page_message), w);
  // The key goes only into the top frame of the program's own pages.
  const char* const own_pages[] = {"tarn://app/*", nullptr};
  const std::string source = bridge_script(w->launch->launch_key);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

void open_main_window(MainWindow* w) {
  const WindowConfig& config = w->launch->window;
  w->context = make_context(w);
  WebKitUserContentManager* content = make_content_manager(w);
  w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w->context, "user-content-manager",
                                         content, "is-controlled-by-automation", gboolean(w->launch->automation),
                                         nullptr));
  g_object_unref(content);
  webkit_web_view_set_background_color(w->view, &kBackground);
  apply_app_view_settings(w->view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w->window = GTK_WINDOW(window);
  keep_running_while_open(w->window);
  gtk_widget_set_name(window, config.label.c_str());
  gtk_window_set_role(w->window, config.label.c_str());
  gtk_window_set_title(w->window, config.title.c_str());
  gtk_window_set_default_size(w->window, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(w->window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  // The interface draws its own title bar and buttons.
  gtk_window_set_decorated(w->window, FALSE);
  // Until the page paints, the window shows the interface's background, not the theme's.
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "window { background-color: " + std::string(kBackgroundCss) + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  GtkWidget* layers = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(layers), GTK_WIDGET(w->view));
  w->boot_screen = make_boot_screen(w->launch->start_folder.has_value());
  gtk_overlay_add_overlay(GTK_OVERLAY(layers), w->boot_screen);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(layers), w->boot_screen, TRUE);
  gtk_container_add(GTK_CONTAINER(window), layers);
  add_resize_edges(w->window, GTK_WIDGET(w->view));

  g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), w);
  g_signal_connect(w->view, "create", G_CALLBACK(on_create), w);
  g_signal_connect(w->view, "button-press-event", G_CALLBACK(on_press), w);
  g_signal_connect_swapped(w->view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* mw = static_cast<MainWindow*>(d);
                     mw->window = nullptr;
                     mw->view = nullptr;
                     mw->boot_screen = nullptr;
                   }),
                   w);

  g_signal_connect(w->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_COMMITTED) mark_start_phase("page-committed");
                     // A page that never calls (a blank one, say) shows once it has loaded.
                     if (event == WEBKIT_LOAD_FINISHED) drop_boot_screen(static_cast<MainWindow*>(data), "page-loaded");
                   }),
                   w);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     mark_start_phase("window-mapped");
                     return FALSE;
                   }),
                   nullptr);

  gtk_widget_show_all(window);
  // A driven session starts blank; the driver then navigates to the program's page.
  webkit_web_view_load_uri(w->view, w->launch->automation ? "about:blank" : config.start_page.c_str());
}

// Asked to stop from outside: the windows close as if the user closed them, so WebKit ends
// its own processes before the program leaves.
gboolean close_all_windows(gpointer) {
  const std::vector<GtkWindow*> windows = open_windows;
  for (GtkWindow* window : windows) gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_CONTINUE;
}

// WebKit's web and network processes end shortly after their context is gone. Waiting for
// them (briefly: a Git run still in flight is not worth holding the exit for) means none is
// left behind for the system to collect.
void let_child_processes_end() {
  for (int waited_ms = 0; waited_ms < 2000; waited_ms += 20) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended < 0) return;  // no children left
    if (ended > 0) continue;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20 * 1000);
  }
}

}  // namespace

void keep_running_while_open(GtkWindow* window) {
  open_windows.push_back(window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* closed, gpointer) {
                     std::erase(open_windows, GTK_WINDOW(closed));
                     if (open_windows.empty()) gtk_main_quit();
                   }),
                   nullptr);
}

GtkWindow* main_gtk_window() { return main_window ? main_window->window : nullptr; }

void prepare_environment() {
  // Neither the accessibility bus nor an autolaunched session bus may outlive the program.
  // With GTK's bridge off, WebKit's would only start the session's accessibility bus on
  // demand for a page no assistive tool can reach; a bus the session names still wins.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("AT_SPI_BUS_ADDRESS", "disabled:", 0);
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  // WebKit keeps its data under a folder named after the program.
  g_set_prgname("tarn");
}

DesktopFailure run_desktop_window(const DesktopLaunch& launch) {
  if (!gtk_init_check(nullptr, nullptr)) return DesktopFailure::no_display;
  mark_start_phase("gtk-ready");
  g_set_application_name(launch.window.product_name.c_str());
  MainWindow w;
  w.launch = &launch;
  main_window = &w;
  const guint stop_sources[] = {g_unix_signal_add(SIGTERM, close_all_windows, nullptr),
                                g_unix_signal_add(SIGINT, close_all_windows, nullptr),
                                g_unix_signal_add(SIGHUP, close_all_windows, nullptr)};
  open_main_window(&w);
  gtk_main();
  main_window = nullptr;
  for (guint source : stop_sources) g_source_remove(source);
  if (w.context) g_object_unref(w.context);
  let_child_processes_end();
  return DesktopFailure::none;
}

void emit_event(const std::string& name, const nlohmann::ordered_json& payload) {
  auto* script = new std::string("typeof window." + std::string(kEventReceiver) + " === 'function' && window." +
                                 kEventReceiver + "(" + dump_json(name) + ", " + dump_json(payload) + ");");
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const auto* text = static_cast<std::string*>(data);
        if (main_window && main_window->view && is_own_page(webkit_web_view_get_uri(main_window->view)))
          webkit_web_view_evaluate_javascript(main_window->view, text->c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                              nullptr);
        return G_SOURCE_REMOVE;
      },
      script, [](gpointer data) { delete static_cast<std::string*>(data); });
}

}  // namespace tarn::platform::gtk
