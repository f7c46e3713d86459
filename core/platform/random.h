#pragma once

#include <array>
#include <cstdint>

namespace tarn::platform {

// 16 bytes from the operating system's random source.
std::array<std::uint8_t, 16> random_16_bytes();

}  // namespace tarn::platform
