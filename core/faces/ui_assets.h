#pragma once

#include <optional>
#include <string_view>

namespace tarn {

struct UiAsset {
  std::string_view bytes;
  std::string_view content_type;
};

// A file of the built interface by its path relative to the interface's root ("index.html",
// "assets/index-1a2b.js"), compiled into the program.
std::optional<UiAsset> find_ui_asset(std::string_view path);

// The policy every page of the program is served with: only its own origin.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
    "form-action 'none'";

}  // namespace tarn
