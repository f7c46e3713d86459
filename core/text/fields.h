#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tarn {

// Hands out the pieces of a text between separators one at a time, skipping empty ones (Git's
// NUL-separated lists end with a separator).
class NonEmptyTokens {
 public:
  NonEmptyTokens(std::string_view text, char separator) : rest_(text), separator_(separator) {}
  std::optional<std::string_view> next() {
    while (!rest_.empty()) {
      const auto end = rest_.find(separator_);
      const auto token = rest_.substr(0, end);
      rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
      if (!token.empty()) return token;
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
  char separator_;
};

// Every piece between separators, empty ones included: "a,,b" gives "a", "", "b".
inline std::vector<std::string_view> split_fields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The same with a separator of several characters: "a, b" split at ", " gives "a", "b".
inline std::vector<std::string_view> split_fields(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto end = text.find(separator);
    if (end == std::string_view::npos) {
      fields.push_back(text);
      return fields;
    }
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
}

}  // namespace tarn
