/*
 * Fills one dispatcher with every area's commands; the sign-in window, possibly null, goes only to
 * the sign-in area. Since add replaces, a later area would override an earlier one's command of
 * the same name.
 */
#include "bridge/commands/command_areas.h"

namespace tarn {

void register_all_commands(Dispatcher& d, std::shared_ptr<sign_in::SignInWindow> sign_in_window) {
  register_app_commands(d);
  register_reading_commands(d);
  register_change_commands(d);
  register_file_commands(d);
  register_ai_commands(d);
  register_store_commands(d);
  register_remote_commands(d);
  register_sign_in_commands(d, std::move(sign_in_window));
  register_commit_graph_commands(d);
}

}  // namespace tarn
