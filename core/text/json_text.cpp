/*
 * Builds JSON text step by step. open and close push and pop a per-level flag in has_items_, and
 * before_value consults it to place commas. key sets after_key_ so that the value which follows
 * gets no comma of its own. Strings go through append_escaped, which copies unescaped runs whole.
 * Calls must pair and nest as JSON does, with a key before each member of an object.
 */
#include "text/json_text.h"

#include <array>
#include <charconv>
#include <cstring>

namespace tarn {

void JsonText::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // At top level there is no stack entry, so no comma is written there.
  if (!has_items_.empty()) {
    if (has_items_.back()) out_.push_back(',');
    has_items_.back() = 1;
  }
}

JsonText& JsonText::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  has_items_.push_back(0);
  return *this;
}

// There is no before_value call here: closing a level writes no comma, and the parent's flag was
// already set when this level opened.
JsonText& JsonText::close(char bracket) {
  out_.push_back(bracket);
  has_items_.pop_back();
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  before_value();
  out_.push_back('"');
  out_.append(name);
  out_.append("\":", 2);
  after_key_ = true;
  return *this;
}

JsonText& JsonText::string(std::string_view text) {
  before_value();
  append_escaped(text);
  return *this;
}

JsonText& JsonText::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

JsonText& JsonText::number(std::int64_t value) {
  before_value();
  // 24 bytes hold the longest int64, "-9223372036854775808", at 20 characters.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, end);
  return *this;
}

JsonText& JsonText::boolean(bool value) {
  before_value();
  out_.append(value ? "true" : "false");
  return *this;
}

JsonText& JsonText::null() {
  before_value();
  out_.append("null");
  return *this;
}

JsonText& JsonText::string_array(const std::vector<std::string>& texts) {
  begin_array();
  for (const auto& t : texts) string(t);
  return end_array();
}

namespace {

// Bytes JSON requires escaped inside a string: the quote, the backslash and the controls.
constexpr std::array<bool, 256> kMustEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = table['\\'] = true;
  return table;
}();

// Whether any of the 8 bytes in `word` must be escaped (bit tricks: a byte below 0x20, or one
// equal to the quote or the backslash, sets its top bit in the result).
bool any_must_escape(std::uint64_t word) {
  // A false result means none of the eight bytes needs escaping, so the word is stepped over
  // whole; on true, the loop below checks byte by byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto has_zero = [&](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return (below_space | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) != 0;
}

}  // namespace

void JsonText::append_escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  // run_start marks the first byte not yet copied; unescaped bytes are appended in one run when an
  // escape or the end is reached.
  const char* run_start = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = run_start; p != end; ++p) {
    // Most text needs no escape at all: step over it eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (any_must_escape(word)) break;
      p += 8;
    }
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p);
    // Bytes 0x80 and above pass unescaped, so multi-byte UTF-8 is copied as it is.
    if (!kMustEscape[c]) continue;
    out_.append(run_start, static_cast<std::size_t>(p - run_start));
    run_start = p + 1;
    switch (c) {
      case '"': out_.append("\\\""); break;
      case '\\': out_.append("\\\\"); break;
      case '\b': out_.append("\\b"); break;
      case '\f': out_.append("\\f"); break;
      case '\n': out_.append("\\n"); break;
      case '\r': out_.append("\\r"); break;
      case '\t': out_.append("\\t"); break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out_.append(escaped, sizeof escaped);
      }
    }
  }
  out_.append(run_start, static_cast<std::size_t>(end - run_start));
  out_.push_back('"');
}

}  // namespace tarn
