#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Returns the bytes as valid UTF-8: every maximal invalid subsequence becomes one U+FFFD,
// as the Unicode standard recommends. Valid input is returned unchanged.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::string&& bytes);

// Trims ASCII white space (space, tab, line feed, carriage return, form feed, vertical tab)
// and the Unicode white-space characters from both ends.
std::string_view trim_whitespace(std::string_view text);

}  // namespace tarn
