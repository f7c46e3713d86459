#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Whether a request's Host header names this loopback server itself: 127.0.0.1 or localhost
// with its port. Any other name may be one a page of another site made resolve here.
inline bool is_own_loopback_host(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

}  // namespace tarn
