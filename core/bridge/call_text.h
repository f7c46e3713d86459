#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.h"
#include "bridge/outcome.h"

namespace tarn {

// The bridge's messages as text, the same for every face: a call read from the JSON the page
// sent, and the answer written back.

// JSON text as the bridge reads it. JSON lets an object give a key twice, which the parsed
// value cannot show (the last one would win): `repeated_key` is the first key given twice, as
// the keys of the objects from the top down to it, positions in arrays left out. Empty when
// every object gives each key once.
struct ReadJson {
  nlohmann::json value;
  std::vector<std::string> repeated_key;
};

// Nothing when the text is not JSON.
std::optional<ReadJson> read_json(std::string_view text);

// Whether a message carries this launch's key as its "key", byte for byte, and gives none of
// its own fields twice.
bool carries_launch_key(const ReadJson& message, std::string_view launch_key);

// Whether the head of an HTTP request carries this launch's key in its one X-Tarn-Key header,
// byte for byte as the client sent it: an HTTP library may hand on header values with their
// percent escapes decoded, which would let "%41" pass for "A".
bool head_carries_launch_key(std::string_view head, std::string_view launch_key);

// The call in a message, {"cmd": name, "args": {…}}, or in its member `member` when one is
// named. The arguments may be left out for a command without any. Nothing when the call is
// malformed, or gives one of its own fields twice; a key given twice within the arguments is
// kept with the call, and refuses it when it is dispatched.
std::optional<CommandCall> read_command_call(const ReadJson& message, const char* member = nullptr);

// The answer to a call: {"ok":true,"value":…} or {"ok":false,"error":…}. Spliced as text, so
// an answer a command wrote as JSON text itself is not parsed and written again.
std::string answer_text(const Outcome& outcome);
// The same with the call's id first: {"id":…,"ok":…}.
std::string answer_text(const nlohmann::json& id, const Outcome& outcome);

// A value as the bridge writes it: compact, with invalid UTF-8 replaced instead of thrown on.
std::string dump_json(const nlohmann::ordered_json& value);

}  // namespace tarn
