/*
 * Makes and checks the per-launch key. Random bytes become Z85 text, drawn again until
 * percent-decoding would leave the text unchanged. A given key is compared with a loop whose
 * length depends only on the expected key.
 */
#include "bridge/launch_key.h"

#include "platform/random.h"

namespace tarn {

std::string z85_encode(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::string out;
  out.reserve(size / 4 * 5);
  // Each group of four bytes, read big-endian, becomes five base-85 digits filled from the last
  // place back, so 16 bytes give four groups and 20 characters.
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    std::uint32_t value = (std::uint32_t(bytes[i]) << 24) | (std::uint32_t(bytes[i + 1]) << 16) |
                          (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
    char chunk[5];
    for (int k = 4; k >= 0; --k) {
      chunk[k] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(chunk, 5);
  }
  return out;
}

bool survives_header_decoding(std::string_view key) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  for (std::size_t i = 0; i + 2 < key.size(); ++i)
    if (key[i] == '%' && hex(key[i + 1]) && hex(key[i + 2])) return false;
  return true;
}

std::string make_launch_key() {
  while (true) {
    const auto bytes = platform::random_16_bytes();
    auto key = z85_encode(bytes.data(), bytes.size());
    if (survives_header_decoding(key)) return key;
  }
}

bool keys_match(std::string_view expected, std::string_view given) {
  // The size difference is folded in first, so a shorter given key that matches as far as it goes
  // still fails; its missing bytes compare as zero.
  unsigned diff = expected.size() ^ given.size();
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(i < given.size() ? given[i] : 0);
  return diff == 0;
}

}  // namespace tarn
