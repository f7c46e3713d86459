#pragma once

#include <string>

namespace tarn::ai {

// The first `count` characters (code points) of valid UTF-8 text.
inline std::string first_chars(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) break;
  }
  return text.substr(0, i);
}

}  // namespace tarn::ai
