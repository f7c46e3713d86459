/*
 * Registers the AI commands with the dispatcher. Each handler reads its arguments from the
 * ArgReader when it is invoked and returns a body that captures copies of them by value for later.
 * The bodies call the key store, the config and message readers, and the HTTP and command-line
 * providers. The two `from` overloads turn each optional error or Result into an Outcome. A
 * completion first goes through `complete`, which refuses an empty conversation or an unset
 * provider before it chooses a provider by name.
 */
#include "ai/ai_config.h"
#include "ai/cli_providers.h"
#include "ai/http_providers.h"
#include "ai/key_store.h"
#include "bridge/dispatcher.h"
#include "platform/machine.h"

namespace tarn {
namespace {

// An empty optional means the call succeeded, and a present one carries the failure message.
Outcome from(const std::optional<std::string>& error) {
  return error ? Outcome::failure(*error) : Outcome::success();
}

// On success the Result's value becomes the outcome's value; otherwise its error text becomes the
// failure.
template <class T>
Outcome from(const Result<T>& result) {
  return result ? Outcome::success(*result) : Outcome::failure(result.error());
}

// The front of every completion: checks in a fixed order, then the provider.
Result<std::string> complete(const ai::CompletionRequest& request) {
  using namespace ai;
  // An empty conversation fails here, before any provider is chosen or contacted.
  if (request.messages.empty()) return Result<std::string>::failure("Nothing to send.");
  const std::string& provider = request.config.provider;
  // An empty provider and the literal `none` are both treated as no provider chosen.
  if (provider.empty() || provider == "none")
    return Result<std::string>::failure("Choose an AI provider in Settings → AI.");
  // The HTTP providers get the HTTP settings, and `openai` and `compatible` share the
  // chat-completions path. The two command-line tools instead run against the system machine view.
  if (provider == "anthropic") return complete_anthropic(request, http_provider_settings());
  if (provider == "openai" || provider == "compatible") return complete_chat_completions(request, http_provider_settings());
  if (provider == "claude-code" || provider == "codex") return complete_with_tool(request, platform::system_machine_view());
  return Result<std::string>::failure("Unknown AI provider \"" + provider + "\".");
}

}  // namespace

void register_ai_commands(Dispatcher& d) {
  // Arguments are copied into the body, so the body needs nothing from the reader once it runs.
  d.add("ai_set_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    auto key = a.string("key");
    return [provider, key] { return from(ai::set_key(provider, key)); };
  });
  d.add("ai_has_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    // The answer is only a boolean for whether a key is stored, not the key itself.
    return [provider] { return Outcome::success(ai::lookup_key(provider).has_value()); };
  });
  d.add("ai_clear_key", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    return [provider] { return from(ai::clear_key(provider)); };
  });
  d.add("ai_complete", [](ArgReader& a) -> CommandBody {
    // Missing `effort` or `cwd` arguments stay nullopt rather than failing the read.
    ai::CompletionRequest request;
    request.config = ai::read_config(a, "config");
    request.system = a.string("system");
    request.messages = ai::read_messages(a, "messages");
    request.effort = a.optional_string("effort");
    request.cwd = a.optional_string("cwd");
    return [request] { return from(complete(request)); };
  });
  d.add("ai_list_models", [](ArgReader& a) -> CommandBody {
    auto config = ai::read_config(a, "config");
    return [config] { return from(ai::list_models(config, ai::http_provider_settings())); };
  });
  d.add("ai_cli_version", [](ArgReader& a) -> CommandBody {
    auto provider = a.string("provider");
    return [provider] {
      auto version = ai::tool_version(provider, platform::system_machine_view());
      // A tool that is missing or gives no version yields JSON null as a success, not a failure.
      return Outcome::success(version ? nlohmann::json(*version) : nlohmann::json(nullptr));
    };
  });
}

}  // namespace tarn
