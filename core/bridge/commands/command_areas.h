#pragma once

#include <memory>

#include "bridge/dispatcher.h"

namespace tarn {

// The commands of each area of the core; register_all_commands adds them all. Each command
// reads its arguments in order, then its body calls the domain and answers with what it returns.
void register_app_commands(Dispatcher& d);
void register_reading_commands(Dispatcher& d);
void register_change_commands(Dispatcher& d);
void register_file_commands(Dispatcher& d);
void register_ai_commands(Dispatcher& d);
void register_store_commands(Dispatcher& d);
void register_remote_commands(Dispatcher& d);
void register_sign_in_commands(Dispatcher& d, std::shared_ptr<sign_in::SignInWindow> window);
void register_commit_graph_commands(Dispatcher& d);

}  // namespace tarn
