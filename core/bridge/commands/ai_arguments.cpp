/*
 * Decodes the AI commands' nested records, a provider config and a list of chat messages, from a
 * call's JSON arguments through the ArgReader. Each reader fetches the raw value by key and stops
 * if the reader has already failed. It then pulls string fields with field(), which records a
 * fault on the reader under the outer key; describe() words the offending value for those faults.
 * Callers learn of a fault from the reader, not from the returned value.
 */
#include "bridge/commands/ai_arguments.h"

namespace tarn {
namespace {

// Words a value for a type fault: strings keep their quotes from dump(), numbers and booleans are
// backquoted, and arrays and objects are named only by kind. Floats are tested before is_number
// because is_number is also true for floats, so 2.5 gives "floating point `2.5`".
std::string describe(const nlohmann::json& v) {
  if (v.is_string()) return "string " + v.dump();
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "boolean `" + v.dump() + "`";
  if (v.is_number_float()) return "floating point `" + v.dump() + "`";
  if (v.is_number()) return "integer `" + v.dump() + "`";
  if (v.is_array()) return "a sequence";
  return "a map";
}

// Reads one string field of a nested record; `required` decides whether a missing field is a fault.
std::string field(ArgReader& args, const char* key, const nlohmann::json& record, const char* name, bool required) {
  auto it = record.find(name);
  if (it == record.end()) {
    if (required) args.fail(key, "missing field `" + std::string(name) + "`");
    return {};
  }
  if (!it->is_string()) {
    args.fail(key, "invalid type: " + describe(*it) + ", expected a string");
    return {};
  }
  return it->get<std::string>();
}

}  // namespace

ai::AiConfig read_ai_config(ArgReader& args, const char* key) {
  const nlohmann::json record = args.object(key);
  ai::AiConfig config;
  // object() may have failed on a missing or wrong value; returning the default config then avoids
  // reading fields from that record.
  if (args.failed()) return config;
  config.provider = field(args, key, record, "provider", true);
  // Only provider is required; model and baseUrl come back empty when absent.
  config.model = field(args, key, record, "model", false);
  config.base_url = field(args, key, record, "baseUrl", false);
  return config;
}

std::vector<ai::ChatMessage> read_chat_messages(ArgReader& args, const char* key) {
  const nlohmann::json list = args.value(key);
  std::vector<ai::ChatMessage> out;
  if (args.failed()) return out;
  if (!list.is_array()) {
    args.fail(key, "invalid type: " + describe(list) + ", expected a sequence");
    return out;
  }
  for (const auto& item : list) {
    if (!item.is_object()) {
      args.fail(key, "invalid type: " + describe(item) + ", expected struct ChatMessage");
      // A bad item discards the messages already read, so a failed call yields an empty list
      // rather than a partial one.
      return {};
    }
    ai::ChatMessage message;
    message.role = field(args, key, item, "role", true);
    message.content = field(args, key, item, "content", true);
    // field() reports a fault by returning an empty string, so the reader must be checked here; an
    // item without role is refused rather than pushed with empty text.
    if (args.failed()) return {};
    out.push_back(std::move(message));
  }
  return out;
}

}  // namespace tarn
