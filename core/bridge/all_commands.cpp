/*
 * Registers every command group on one dispatcher by calling each group's registration function in
 * a fixed order.
 */
#include "bridge/dispatcher.h"

namespace tarn {

void register_app_commands(Dispatcher& d);
void register_reading_commands(Dispatcher& d);
void register_change_commands(Dispatcher& d);
void register_file_commands(Dispatcher& d);
void register_ai_commands(Dispatcher& d);
void register_store_commands(Dispatcher& d);
void register_remote_commands(Dispatcher& d);
void register_sign_in_commands(Dispatcher& d);
void register_commit_graph_commands(Dispatcher& d);

// Adding a command group means declaring its registration above and calling it here; a group left
// out has none of its commands registered.
void register_all_commands(Dispatcher& d) {
  register_app_commands(d);
  register_reading_commands(d);
  register_change_commands(d);
  register_file_commands(d);
  register_ai_commands(d);
  register_store_commands(d);
  register_remote_commands(d);
  register_sign_in_commands(d);
  register_commit_graph_commands(d);
}

}  // namespace tarn
