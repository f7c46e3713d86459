/*
 * Registers the AI commands: per-provider key storage, completions, model listing and the CLI
 * tool's version. Each handler reads its arguments on the dispatching thread and returns a body
 * that captures them by value, so the body can run later on a worker.
 */
#include "ai/cli_providers.h"
#include "ai/completion.h"
#include "ai/http_providers.h"
#include "ai/key_store.h"
#include "bridge/answer.h"
#include "bridge/commands/ai_arguments.h"
#include "bridge/commands/command_areas.h"
#include "platform/machine.h"

namespace tarn {

void register_ai_commands(Dispatcher& d) {
  d.add("ai_set_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    auto key = a.string("key");
    return [=] { return answer(ai::set_key(provider, key)); };
  });
  d.add("ai_has_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    return [=] { return answer(ai::lookup_key(provider).has_value()); };
  });
  d.add("ai_clear_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    return [=] { return answer(ai::clear_key(provider)); };
  });
  // All five arguments are read even if config fails; the dispatcher checks the reader after the
  // handler returns, so a fault in any of them refuses the call before the request is used.
  d.add("ai_complete", [](ArgReader& a) -> CommandBody {
    ai::CompletionRequest request;
    request.config = read_ai_config(a, "config");
    request.system = a.string("system");
    request.messages = read_chat_messages(a, "messages");
    request.effort = a.optional_string("effort");
    request.cwd = a.optional_string("cwd");
    return [=] { return answer(ai::complete(request)); };
  });
  d.add("ai_list_models", [](ArgReader& a) -> CommandBody {
    auto config = read_ai_config(a, "config");
    // The HTTP provider settings are fetched inside the body, so on the worker at the time the
    // call runs.
    return [=] { return answer(ai::list_models(config, ai::http_provider_settings())); };
  });
  d.add("ai_cli_version", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    // The machine view is likewise taken when the body runs, not when the call is decoded.
    return [=] { return answer(ai::tool_version(provider, platform::system_machine_view())); };
  });
}

}  // namespace tarn
