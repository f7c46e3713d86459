#pragma once

#include <string>
#include <string_view>

namespace tarn::platform {

// The SHA-1 digest of `data`, as its 20 bytes.
std::string sha1_digest(std::string_view data);

}  // namespace tarn::platform
