#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// Z85 text of bytes whose count is a multiple of four (16 bytes give 20 characters).
std::string z85_encode(const std::uint8_t* bytes, std::size_t size);

// Whether a key reaches the core unchanged in an HTTP header: the server's HTTP library decodes
// "%" and two hex digits in every header value, which would turn such a key into another text.
bool survives_header_decoding(std::string_view key);

// The per-launch key every bridge call must carry: 16 random bytes as Z85, drawn again in the
// rare case (about one key in seventy) that a header would not carry it intact.
std::string make_launch_key();

// Compares in time independent of where the texts differ.
bool keys_match(std::string_view expected, std::string_view given);

}  // namespace tarn
