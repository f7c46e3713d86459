#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace tarn::sign_in {

// The sentence refusing an address that fails the checks below.
inline constexpr const char* kNotAWebLink = "That doesn't look like a web link.";

// The check every address passes before a page is opened for it: an http or https address
// under 2048 bytes with no white space, control character, quote, backslash or backtick.
// The text is judged as given, without trimming.
bool is_web_link(std::string_view text);

// Whether a text that passed the web-link check reads as an absolute address: a host that is
// not empty (a bracketed IPv6 literal, or a name without forbidden characters) and, when a
// port follows, a port of at most 65535.
bool is_absolute_web_address(std::string_view text);

// Hands a checked web link to the desktop's default browser and does not wait for it.
Done open_url(const std::string& url);

}  // namespace tarn::sign_in
