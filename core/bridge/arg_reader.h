#pragma once

#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// Decodes a command's argument object by key. The first fault is remembered and every later
// read returns a default, so a handler can read all its arguments in a row and the dispatcher
// refuses the call afterwards without running anything.
class ArgReader {
 public:
  // `repeated_key`: the first key the call's text gave twice within `args`, as the keys from
  // `args` down to it; it is the reader's first fault.
  ArgReader(const std::string& command, const nlohmann::json& args, const std::vector<std::string>& repeated_key = {});

  std::string string(const char* key);
  std::optional<std::string> optional_string(const char* key);  // null or missing -> nullopt
  bool boolean(const char* key);
  std::uint32_t u32(const char* key);
  std::vector<std::string> string_list(const char* key);
  nlohmann::json object(const char* key);  // any JSON object, validated by the caller
  nlohmann::json value(const char* key);   // any JSON value present under the key

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Lets a handler refuse a value whose shape it checks itself (nested records).
  void fail(const char* key, const std::string& fault);

 private:
  const nlohmann::json* find(const char* key);
  const std::string& command_;
  const nlohmann::json& args_;
  std::string error_;
};

}  // namespace tarn
