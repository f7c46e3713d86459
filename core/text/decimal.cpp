/*
 * Parses whole decimal texts into 64- and 32-bit integers, checking signs by hand and leaving the
 * digits and overflow to std::from_chars.
 */
#include "text/decimal.h"

#include <charconv>
#include <limits>

namespace tarn {
namespace {

template <class T>
std::optional<T> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  T value{};
  const auto* end = digits.data() + digits.size();
  // from_chars reports out_of_range on overflow; both that and trailing characters such as "12a"
  // give nullopt.
  auto [stop, ec] = std::from_chars(digits.data(), end, value, 10);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> parse_i64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Digits only from here: from_chars would accept a second sign.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  auto magnitude = parse_digits<std::uint64_t>(text);
  if (!magnitude) return std::nullopt;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
  }
  // The magnitude can exceed INT64_MAX by one only when the number is negative.
  // "-9223372036854775808" equals max + 1 and maps straight to the minimum, since max + 1 cannot
  // be cast to int64 and then negated.
  if (*magnitude > max + 1) return std::nullopt;
  if (*magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // A leading "-" is refused here, so "-0" is not a u64.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  return parse_digits<std::uint64_t>(text);
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  auto value = parse_u64(text);
  // Parsed as 64 bits and then bounded, so "4294967296" gives nullopt.
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace tarn
