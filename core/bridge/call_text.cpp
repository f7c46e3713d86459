/*
 * Reads and writes the bridge's JSON messages. read_json parses text while tracking the keys seen
 * in each open object, so the first repeated key can be reported with its path. read_command_call
 * then picks the call out of a message and passes a repeat inside its arguments on for ArgReader
 * to refuse. The launch key is checked either in a message's "key" or, for HTTP, in the raw
 * request head, and answers are spliced as text around the outcome's own dump.
 */
#include "bridge/call_text.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <span>

#include "bridge/launch_key.h"

namespace tarn {

std::optional<ReadJson> read_json(std::string_view text) {
  // Per open object or array, innermost last: the keys an object gave so far, and its key being
  // read.
  struct Open {
    bool object;
    std::set<std::string, std::less<>> keys;
    std::string key;
  };
  std::vector<Open> open;
  ReadJson read;
  using Event = nlohmann::json::parse_event_t;
  // The callback only tracks structure and always returns true. The final false turns a parse
  // error into a discarded value instead of an exception.
  read.value = nlohmann::json::parse(
      text,
      [&](int, Event event, nlohmann::json& parsed) {
        switch (event) {
          case Event::object_start:
          case Event::array_start:
            open.push_back({event == Event::object_start, {}, {}});
            break;
          case Event::object_end:
          case Event::array_end:
            open.pop_back();
            break;
          case Event::key: {
            auto& object = open.back();
            object.key = parsed.get<std::string>();
            // Only the first repeat is recorded, as the current key of each open object with
            // arrays skipped; for {"args":{"a":1,"a":2}} the path is ["args","a"].
            if (read.repeated_key.empty() && !object.keys.insert(object.key).second)
              for (const auto& level : open)
                if (level.object) read.repeated_key.push_back(level.key);
            break;
          }
          case Event::value:
            break;
        }
        return true;
      },
      false);
  if (read.value.is_discarded()) return std::nullopt;
  return read;
}

bool carries_launch_key(const ReadJson& message, std::string_view launch_key) {
  // A path of length one means a field of the message itself came twice, possibly "key", so the
  // message is refused.
  if (message.repeated_key.size() == 1 || !message.value.is_object()) return false;
  const auto key = message.value.find("key");
  return key != message.value.end() && key->is_string() && keys_match(launch_key, key->get_ref<const std::string&>());
}

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view without_spaces_around(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A header's value as it stands in the head: nothing when the head does not give it exactly once.
std::optional<std::string_view> header_as_sent(std::string_view head, std::string_view name) {
  std::optional<std::string_view> found;
  // The first line is the request line.
  for (auto end = head.find('\n'); end != std::string_view::npos; end = head.find('\n')) {
    head.remove_prefix(end + 1);
    std::string_view line = head.substr(0, head.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !same_name(line.substr(0, colon), name)) continue;
    // A second occurrence makes the header ambiguous, so nothing is returned rather than picking
    // one of them.
    if (found) return std::nullopt;
    found = without_spaces_around(line.substr(colon + 1));
  }
  return found;
}

}  // namespace

bool head_carries_launch_key(std::string_view head, std::string_view launch_key) {
  const auto given = header_as_sent(head, "X-Tarn-Key");
  return given && keys_match(launch_key, *given);
}

std::optional<CommandCall> read_command_call(const ReadJson& message, const char* member) {
  const nlohmann::json* call = &message.value;
  std::span<const std::string> repeated = message.repeated_key;
  if (member) {
    if (!call->is_object() || !call->contains(member)) return std::nullopt;
    call = &(*call)[member];
    if (!repeated.empty()) {
      // With a member named, a repeat must lie inside that member; a repeated member, or a repeat
      // anywhere else, refuses the message.
      if (repeated.size() == 1 || repeated.front() != member) return std::nullopt;
      repeated = repeated.subspan(1);
    }
  }
  // A field of the call itself given twice: it is not known which one was meant.
  if (!repeated.empty() && (repeated.size() < 2 || repeated.front() != "args")) return std::nullopt;
  if (!call->is_object()) return std::nullopt;
  const auto name = call->find("cmd");
  const auto args = call->find("args");
  if (name == call->end() || !name->is_string() || (args != call->end() && !args->is_object())) return std::nullopt;
  CommandCall read;
  read.name = name->get<std::string>();
  if (args != call->end()) read.args = *args;
  // The leading "args" is dropped, leaving the path ArgReader expects, which starts at the
  // argument's own key.
  if (!repeated.empty()) read.repeated_key.assign(repeated.begin() + 1, repeated.end());
  return read;
}

std::string answer_text(const Outcome& outcome) {
  return std::string(outcome.ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") + outcome.dump() + "}";
}

std::string answer_text(const nlohmann::json& id, const Outcome& outcome) {
  // The id goes through dump_json, so an id holding invalid UTF-8 cannot make writing the answer
  // throw.
  return "{\"id\":" + dump_json(id) + (outcome.ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"error\":") +
         outcome.dump() + "}";
}

std::string dump_json(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tarn
