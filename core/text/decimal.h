#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn {

// Decimal numbers as Git prints them. The whole text must be the number: no white space, no
// other characters; a value that does not fit the type is nullopt.

// An optional "+" or "-", then digits.
std::optional<std::int64_t> parse_i64(std::string_view text);
// An optional "+", then digits.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace tarn
