#pragma once

#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "bridge/dispatcher.h"
#include "bridge/early_reads.h"

namespace tarn::platform::gtk {

// Everything the window needs that is fixed when the program is built.
struct WindowConfig {
  std::string product_name;
  std::string version;
  std::string app_identifier;
  std::string label;  // the window's name among the program's windows
  std::string title;
  int width = 0;  // initial inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string start_page;  // address of the page shown first, under tarn://app/
};

struct DesktopLaunch {
  WindowConfig window;
  const Dispatcher* dispatcher = nullptr;
  std::string launch_key;
  std::optional<std::string> start_folder;  // absolute
  // The start folder's first reads, begun before the window; null without a start folder.
  EarlyReads* early_reads = nullptr;
  bool automation = false;                  // let WebKit's WebDriver drive the window
};

// What keeps the desktop window from running.
enum class DesktopFailure { none, no_display };

// Sets up the process environment for GTK. Must run before any other thread exists.
void prepare_environment();

// Shows the main window and runs the event loop on the calling thread until the last window
// closes.
DesktopFailure run_desktop_window(const DesktopLaunch& launch);

// The event loop runs until the last window handed here is destroyed.
void keep_running_while_open(GtkWindow* window);

// The main window while it exists, else null; main thread only.
GtkWindow* main_gtk_window();

// Delivers an application event to listeners on the main window's page. Safe from any thread;
// dropped when no window of the program's own pages is showing.
void emit_event(const std::string& name, const nlohmann::ordered_json& payload);

}  // namespace tarn::platform::gtk
