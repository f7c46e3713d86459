#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// Z85 text of bytes whose count is a multiple of four (16 bytes give 20 characters).
std::string z85_encode(const std::uint8_t* bytes, std::size_t size);

// Whether a key reads the same after percent-decoding ("%" and two hex digits), so that no layer
// that decodes escapes on its way (an address, a header parser) could turn it into another text.
// The browser face compares the key's bytes as sent all the same.
bool survives_header_decoding(std::string_view key);

// The per-launch key every bridge call must carry: 16 random bytes as Z85, drawn again in the
// rare case (about one key in seventy) that percent-decoding would change it.
std::string make_launch_key();

// Compares in time independent of where the texts differ.
bool keys_match(std::string_view expected, std::string_view given);

}  // namespace tarn
