#include "text/utf8.h"

#include <cstdint>

namespace tarn {
namespace {

// Length of the valid UTF-8 sequence starting at i, or 0 with `bad` set to the number of
// bytes that form the maximal invalid subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  const std::size_t n = s.size();
  if (c < 0x80) return 1;
  std::size_t len;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= n) {
      bad = k;
      return 0;
    }
    const std::uint8_t t = b(i + k);
    const std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (t < l || t > h) {
      bad = k;
      return 0;
    }
  }
  return len;
}

bool is_valid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Skip ASCII quickly; most Git output is ASCII.
    while (i < s.size() && static_cast<std::uint8_t>(s[i]) < 0x80) ++i;
    if (i == s.size()) return true;
    std::size_t bad = 0;
    const auto len = sequence_length(s, i, bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string repair(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bad = 0;
    const auto len = sequence_length(s, i, bad);
    if (len) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) { return is_valid(bytes) ? std::string(bytes) : repair(bytes); }

std::string utf8_lossy(std::string&& bytes) { return is_valid(bytes) ? std::move(bytes) : repair(bytes); }

std::string_view trim_whitespace(std::string_view text) {
  // Decodes one code point at `i` (valid UTF-8 assumed) and says whether it is white space.
  auto space_len_at = [&](std::size_t i) -> std::size_t {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c < 0x80) return 0;
    auto rest = text.substr(i);
    static constexpr std::string_view kMulti[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (auto m : kMulti)
      if (rest.substr(0, m.size()) == m) return m.size();
    return 0;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    auto n = space_len_at(start);
    if (!n) break;
    start += n;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last code point.
    std::size_t p = end - 1;
    while (p > start && (static_cast<std::uint8_t>(text[p]) & 0xC0) == 0x80) --p;
    auto n = space_len_at(p);
    if (n != end - p) break;
    end = p;
  }
  return text.substr(start, end - start);
}

}  // namespace tarn
