#pragma once

#include <string>
#include <string_view>

namespace tarn::platform {

// Lower-cases every letter, ASCII and beyond, one code point at a time with the Unicode
// simple case mapping; no locale takes part. Invalid UTF-8 bytes are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace tarn::platform
