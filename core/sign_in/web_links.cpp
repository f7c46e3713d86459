/*
 * Decides whether text is a web address fit to hand to a browser, and opens such addresses.
 * is_web_link checks the length, the lower-case http or https prefix and each character;
 * is_absolute_web_address checks the host and port. open_url applies only the first check.
 */
#include "sign_in/web_links.h"

#include <cctype>

#include "platform/open_in_browser.h"
#include "text/code_points.h"

namespace tarn::sign_in {

bool is_web_link(std::string_view text) {
  // Text of 2048 bytes or more is refused.
  if (text.size() >= 2048) return false;
  if (text.rfind("https://", 0) != 0 && text.rfind("http://", 0) != 0) return false;
  // Decodes whole code points, so a multi-byte character is tested as one value against the
  // whitespace, control-character and quote tests.
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = code_point_at(text, i);
    const char32_t c = cp.value;
    if (is_unicode_whitespace(c) || c < 32 || (c >= 127 && c <= 159) || c == '"' || c == '\\' || c == '`') return false;
    i += cp.length;
  }
  return true;
}

bool is_absolute_web_address(std::string_view text) {
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return false;
  std::string_view authority = text.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

  std::string_view host, port;
  bool has_port = false;
  // A bracketed IPv6 host must not be empty, may hold only hex digits, ':' and '.', and may be
  // followed only by a port.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      has_port = true;
      port = after.substr(1);
    }
    for (char c : host.substr(1, host.size() - 2))
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
  } else {
    // Otherwise the first ':' starts the port.
    const auto colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      has_port = true;
      port = authority.substr(colon + 1);
    }
    if (host.find_first_of("<>^|[]") != std::string_view::npos) return false;
  }
  if (host.empty()) return false;
  // Only decimal digits are allowed, and the port is refused as soon as its running value passes
  // 65535, so long digit strings cannot overflow.
  if (has_port) {
    unsigned long value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned long>(c - '0');
      if (value > 65535) return false;
    }
  }
  return true;
}

Done open_url(const std::string& url) {
  if (!is_web_link(url)) return Done::failure(kNotAWebLink);
  if (auto error = platform::open_in_browser(url)) return Done::failure("Couldn't open the browser (" + *error + ").");
  return done();
}

}  // namespace tarn::sign_in
