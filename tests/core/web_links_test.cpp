#include <gtest/gtest.h>

#include "git/web_links.h"

namespace tarn::git {
namespace {

struct LinkCase {
  const char* name;
  std::string text;
  bool web_link;
  bool absolute;  // only read when the text is a web link
};

TEST(WebLinks, CheckAndAbsoluteAddress) {
  const LinkCase cases[] = {
      {"https page", "https://example.com/login?next=%2F", true, true},
      {"http with port", "http://127.0.0.1:8080/", true, true},
      {"user information", "https://ana@example.com/", true, true},
      {"IPv6 literal", "https://[::1]:443/x", true, true},
      {"file scheme", "file:///etc/passwd", false, false},
      {"javascript", "javascript:alert(1)", false, false},
      {"upper-case scheme", "HTTPS://example.com", false, false},
      {"leading space", " https://example.com", false, false},
      {"trailing space", "https://example.com ", false, false},
      {"space inside", "https://example.com/a b", false, false},
      {"no-break space inside", "https://example.com/a\u00a0b", false, false},
      {"line feed", "https://example.com/\n", false, false},
      {"C1 control", "https://example.com/\u0085", false, false},
      {"DEL", "https://example.com/\x7f", false, false},
      {"double quote", "https://example.com/\"", false, false},
      {"backslash", "https://example.com\\x", false, false},
      {"backtick", "https://example.com/`", false, false},
      {"2047 bytes", "https://example.com/" + std::string(2027, 'a'), true, true},
      {"2048 bytes", "https://example.com/" + std::string(2028, 'a'), false, false},
      {"no host", "https://", true, false},
      {"only a path", "https:///path", true, false},
      {"port too large", "https://example.com:65536/", true, false},
      {"port not a number", "https://example.com:http/", true, false},
      {"unclosed IPv6", "https://[::1/", true, false},
      {"forbidden host character", "https://exa|mple.com/", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_web_link(c.text), c.web_link) << c.name;
    if (c.web_link) EXPECT_EQ(is_absolute_web_address(c.text), c.absolute) << c.name;
  }
}

}  // namespace
}  // namespace tarn::git
