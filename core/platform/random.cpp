/*
 * Fills 16 bytes with getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted; any other error throws.
 */
#include "platform/random.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace tarn::platform {

std::array<std::uint8_t, 16> random_16_bytes() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace tarn::platform
