#pragma once

#include <cstddef>
#include <string_view>

namespace tarn {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes taken in the text
};

// The code point that starts at byte `i`; a byte that starts no valid sequence reads as
// U+FFFD of length 1, so scanning always moves forward.
CodePoint code_point_at(std::string_view text, std::size_t i);

// The characters with Unicode's White_Space property.
bool is_unicode_whitespace(char32_t c);

}  // namespace tarn
