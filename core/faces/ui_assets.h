#pragma once

#include <optional>
#include <string>
#include <string_view>

// kContentSecurityPolicy, the policy every page of the program is served with: only its own
// origin. Generated from page_policy.txt.
#include "faces/page_policy.h"

namespace tarn {

struct UiAsset {
  std::string_view bytes;
  std::string_view content_type;
  // The same file compressed at build time; empty when the build stored no smaller form.
  std::string_view brotli;
  std::string_view gzip;
  // Its name carries a hash of its content, so a copy of it never goes stale.
  bool immutable = false;
};

// A file of the built interface by its path relative to the interface's root ("index.html",
// "assets/index-1a2b.js"), compiled into the program.
std::optional<UiAsset> find_ui_asset(std::string_view path);

// Which stored form of an asset to send for a request's Accept-Encoding header: Brotli, then
// gzip, then the plain bytes. A coding the header lists with q=0 is not chosen.
struct UiAssetForm {
  std::string_view bytes;
  std::string_view encoding;  // empty for the plain bytes
};

// The page with its root element marked data-boot="repo", so that its boot screen draws a
// repository's shape while the interface loads; unchanged when it has no <html> element.
inline std::string mark_page_opening_repository(std::string_view page) {
  std::string marked(page);
  const auto at = marked.find("<html");
  if (at != std::string::npos) marked.insert(at + 5, " data-boot=\"repo\"");
  return marked;
}

inline bool accepts_encoding(std::string_view header, std::string_view coding) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
  };
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const auto semicolon = item.find(';');
    if (!same(trim(item.substr(0, semicolon)), coding)) continue;
    if (semicolon == std::string_view::npos) return true;
    // Refused only as q=0, q=0.0, q=0.00 or q=0.000.
    std::string_view weight = trim(item.substr(semicolon + 1));
    if (weight.size() < 2 || (weight[0] | 0x20) != 'q' || weight[1] != '=') return true;
    weight = trim(weight.substr(2));
    if (weight.empty() || weight[0] != '0') return true;
    for (const char c : weight.substr(1))
      if (c != '.' && c != '0') return true;
    return false;
  }
  return false;
}

inline UiAssetForm choose_ui_asset_form(const UiAsset& asset, std::string_view accept_encoding) {
  if (!asset.brotli.empty() && accepts_encoding(accept_encoding, "br")) return {asset.brotli, "br"};
  if (!asset.gzip.empty() && accepts_encoding(accept_encoding, "gzip")) return {asset.gzip, "gzip"};
  return {asset.bytes, {}};
}

}  // namespace tarn
