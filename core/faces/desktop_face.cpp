#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app_identity.h"
#include "bridge/dispatcher.h"
#include "bridge/early_reads.h"
#include "bridge/launch_key.h"
#include "faces/faces.h"
#include "faces/ui_assets.h"
#include "platform/big_stack_thread.h"
#include "platform/start_trace.h"
#include "platform/gtk/desktop_window.h"
#include "platform/gtk/sign_in_window.h"

namespace tarn {
namespace {

constexpr std::size_t kConfigStack = 8 * 1024 * 1024;

// The window's fixed settings; fails when the interface is not compiled into the program.
std::optional<platform::gtk::WindowConfig> build_window_config() {
  if (!find_ui_asset("index.html")) return std::nullopt;
  platform::gtk::WindowConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.app_identifier = kAppIdentifier;
  config.label = "main";
  config.title = "Tarn";
  config.width = 1360;
  config.height = 860;
  config.min_width = 680;
  config.min_height = 480;
  config.start_page = "tarn://app/index.html";
  return config;
}

[[noreturn]] void leave(int code) {
  // Workers of calls still in flight may be running; there is nothing of theirs to wait for.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace

int run_desktop_face(const DesktopOptions& options) {
  platform::mark_start_phase("desktop-main");
  // Before any thread exists: this sets environment variables.
  platform::gtk::prepare_environment();

  platform::gtk::DesktopLaunch launch;
  launch.launch_key = make_launch_key();
  Dispatcher dispatcher;
  register_all_commands(dispatcher, platform::gtk::sign_in_window());
  launch.dispatcher = &dispatcher;
  launch.start_folder = options.start_folder;
  // Git reads the first History while GTK, WebKit and the page start.
  std::optional<EarlyReads> early;
  if (options.start_folder) launch.early_reads = &early.emplace(dispatcher, *options.start_folder);
  launch.automation = options.automation;

  std::optional<platform::gtk::WindowConfig> config;
  if (!platform::run_on_thread_with_stack(kConfigStack, [&] { config = build_window_config(); })) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    leave(101);
  }
  if (!config) {
    std::fprintf(stderr, "Tarn could not be built: the interface's index.html is not compiled into the program.\n");
    leave(101);
  }
  launch.window = std::move(*config);

  switch (platform::gtk::run_desktop_window(launch)) {
    case platform::gtk::DesktopFailure::none:
      leave(0);
    case platform::gtk::DesktopFailure::no_display:
      std::fprintf(stderr,
                   "Tarn cannot open its window: no graphical display could be reached. "
                   "Run `tarn serve` to use Tarn in a web browser instead.\n");
      leave(1);
  }
  leave(101);
}

}  // namespace tarn
