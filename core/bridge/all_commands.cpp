#include "bridge/dispatcher.h"

namespace tarn {

void register_app_commands(Dispatcher& d);
void register_reading_commands(Dispatcher& d);
void register_change_commands(Dispatcher& d);

void register_all_commands(Dispatcher& d) {
  register_app_commands(d);
  register_reading_commands(d);
  register_change_commands(d);
}

}  // namespace tarn
