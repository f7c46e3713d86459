/*
 * Registers the app_version command, which answers with the build's version string.
 */
#include "app_identity.h"
#include "bridge/dispatcher.h"

namespace tarn {

void register_app_commands(Dispatcher& d) {
  d.add("app_version", [](ArgReader&) -> CommandBody { return [] { return Outcome::success(kVersion); }; });
}

}  // namespace tarn
