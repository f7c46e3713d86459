#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Writes JSON text straight into a string, for answers too long to build as a JSON tree
// first (a 2000-commit log). Keys come out in the order they are written. Strings must be
// valid UTF-8, as Git's decoded output is; they are written unescaped apart from the
// characters JSON requires escaped.
class JsonText {
 public:
  explicit JsonText(std::size_t expected_size = 0) { out_.reserve(expected_size); }

  JsonText& begin_array() { return open('['); }
  JsonText& end_array() { return close(']'); }
  JsonText& begin_object() { return open('{'); }
  JsonText& end_object() { return close('}'); }
  // The key of the next member of the open object: a name of the program's own, written as it
  // is (no characters that need escaping).
  JsonText& key(std::string_view name);

  JsonText& string(std::string_view text);
  JsonText& optional_string(const std::optional<std::string>& text);
  JsonText& number(std::int64_t value);
  JsonText& boolean(bool value);
  JsonText& null();
  JsonText& string_array(const std::vector<std::string>& texts);

  std::string take() { return std::move(out_); }

 private:
  JsonText& open(char bracket);
  JsonText& close(char bracket);
  void before_value();
  void append_escaped(std::string_view text);

  std::string out_;
  // Per open array or object, innermost last: whether a value has been written yet (to place
  // the commas). Answers nest a few levels at most.
  std::vector<char> has_items_;
  bool after_key_ = false;
};

}  // namespace tarn
