/*
 * Registers app_version, which takes no arguments and answers with kVersion.
 */
#include "app_identity.h"
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"

namespace tarn {

void register_app_commands(Dispatcher& d) {
  d.add("app_version", [](ArgReader&) -> CommandBody {
    return [] { return answer(kVersion); };
  });
}

}  // namespace tarn
