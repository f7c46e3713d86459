/*
 * Reads typed arguments out of a command's JSON object for a handler and keeps only the first
 * fault as a sentence for the user. Every reader goes through find, which stops once a fault is
 * set and reports a missing key. Type faults are worded by describe_type and invalid, and string
 * reads under path-like keys refuse an embedded NUL. After any fault the readers return an empty
 * or zero default, so callers check failed() once after reading all their arguments.
 */
#include "bridge/arg_reader.h"

#include <limits>
#include <string_view>

namespace tarn {
namespace {

// Names the value's JSON type for an error sentence and quotes scalars; a string keeps its JSON
// quotes, as in string "abc".
std::string describe_type(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::string: return "string " + v.dump();
    case nlohmann::json::value_t::array: return "a sequence";
    case nlohmann::json::value_t::object: return "a map";
    default: return "an unsupported value";
  }
}

std::string invalid(const nlohmann::json& v, const char* expected) {
  return "invalid type: " + describe_type(v) + ", expected " + expected;
}

// Arguments under these names are paths. The system reads a path only up to its first NUL, so
// `a.txt\0b` would act on `a.txt` while every check saw another name: such text is refused here,
// once for every command.
bool names_a_path(std::string_view key) {
  static constexpr std::string_view kPathKeys[] = {"path", "file",    "files", "tracked", "untracked", "from", "to",
                                                   "folder", "target", "oldPath", "dest", "cwd", "repo"};
  for (auto k : kPathKeys)
    if (k == key) return true;
  return false;
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

constexpr const char* kNulInPath = "invalid value: a path holding a NUL character, expected a path";

}  // namespace

ArgReader::ArgReader(const std::string& command, const nlohmann::json& args, const std::vector<std::string>& repeated_key)
    : command_(command), args_(args) {
  // With a non-object value, every later read stops at find without naming a key, because the
  // error is already set.
  if (!args_.is_object()) error_ = "Invalid arguments for command `" + command_ + "`: expected a JSON object";
  // Named after the argument that holds it, as any other fault of that argument.
  else if (!repeated_key.empty())
    fail(repeated_key.front().c_str(), "duplicate field `" + repeated_key.back() + "`");
}

void ArgReader::fail(const char* key, const std::string& fault) {
  // Only the first fault is kept, so the sentence names the earliest problem even when later reads
  // fail too.
  if (error_.empty()) error_ = "Invalid argument `" + std::string(key) + "` for command `" + command_ + "`: " + fault;
}

const nlohmann::json* ArgReader::find(const char* key) {
  if (failed()) return nullptr;
  auto it = args_.find(key);
  if (it == args_.end()) {
    fail(key, "missing field `" + std::string(key) + "`");
    return nullptr;
  }
  return &*it;
}

std::string ArgReader::string(const char* key) {
  const auto* v = find(key);
  if (!v) return {};
  if (!v->is_string()) {
    fail(key, invalid(*v, "a string"));
    return {};
  }
  auto text = v->get<std::string>();
  if (names_a_path(key) && holds_nul(text)) {
    fail(key, kNulInPath);
    return {};
  }
  return text;
}

std::optional<std::string> ArgReader::optional_string(const char* key) {
  if (failed()) return std::nullopt;
  auto it = args_.find(key);
  // Unlike find, a missing key and null both give nothing and record no fault.
  if (it == args_.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    fail(key, invalid(*it, "a string or null"));
    return std::nullopt;
  }
  auto text = it->get<std::string>();
  if (names_a_path(key) && holds_nul(text)) {
    fail(key, kNulInPath);
    return std::nullopt;
  }
  return text;
}

bool ArgReader::boolean(const char* key) {
  const auto* v = find(key);
  if (!v) return false;
  if (!v->is_boolean()) {
    fail(key, invalid(*v, "a boolean"));
    return false;
  }
  return v->get<bool>();
}

std::uint32_t ArgReader::u32(const char* key) {
  const auto* v = find(key);
  if (!v) return 0;
  // nlohmann parses non-negative integers as unsigned, so this is the usual path; 4294967296 is
  // over the u32 maximum and is refused.
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
    fail(key, "invalid value: integer `" + v->dump() + "`, expected u32");
    return 0;
  }
  // A signed integer within range is accepted too, while -1 falls through to the refusal below.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0 &&
      v->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(v->get<std::int64_t>());
  if (v->is_number_integer()) {
    fail(key, "invalid value: integer `" + v->dump() + "`, expected u32");
    return 0;
  }
  fail(key, invalid(*v, "u32"));
  return 0;
}

std::vector<std::string> ArgReader::string_list(const char* key) {
  const auto* v = find(key);
  if (!v) return {};
  if (!v->is_array()) {
    fail(key, invalid(*v, "a sequence of strings"));
    return {};
  }
  std::vector<std::string> out;
  out.reserve(v->size());
  // One element that is not a string rejects the whole list and returns it empty rather than
  // partly read.
  for (const auto& item : *v) {
    if (!item.is_string()) {
      fail(key, invalid(item, "a string"));
      return {};
    }
    out.push_back(item.get<std::string>());
    if (names_a_path(key) && holds_nul(out.back())) {
      fail(key, kNulInPath);
      return {};
    }
  }
  return out;
}

nlohmann::json ArgReader::object(const char* key) {
  const auto* v = find(key);
  // On failure it returns an empty object, so callers still get a usable value.
  if (!v) return nlohmann::json::object();
  if (!v->is_object()) {
    fail(key, invalid(*v, "a map"));
    return nlohmann::json::object();
  }
  return *v;
}

nlohmann::json ArgReader::value(const char* key) {
  const auto* v = find(key);
  // A missing key still records a fault, so value() cannot serve for an optional argument.
  return v ? *v : nlohmann::json();
}

}  // namespace tarn
