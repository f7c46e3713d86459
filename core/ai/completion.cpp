/*
 * Sends a completion request to the provider its config names, after refusing an empty
 * conversation or an unset provider. HTTP providers get their stored settings and the command-line
 * tools get this machine's view.
 */
#include "ai/completion.h"

#include "ai/cli_providers.h"
#include "ai/http_providers.h"
#include "platform/machine.h"

namespace tarn::ai {

Result<std::string> complete(const CompletionRequest& request) {
  if (request.messages.empty()) return Result<std::string>::failure("Nothing to send.");
  const std::string& provider = request.config.provider;
  // An empty name and "none" both mean nothing was chosen, so the user is sent to Settings instead
  // of being told the provider is unknown.
  if (provider.empty() || provider == "none")
    return Result<std::string>::failure("Choose an AI provider in Settings → AI.");
  if (provider == "anthropic") return complete_anthropic(request, http_provider_settings());
  if (provider == "openai" || provider == "compatible") return complete_chat_completions(request, http_provider_settings());
  if (provider == "claude-code" || provider == "codex") return complete_with_tool(request, platform::system_machine_view());
  return Result<std::string>::failure("Unknown AI provider \"" + provider + "\".");
}

}  // namespace tarn::ai
