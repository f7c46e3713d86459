/*
 * Tests the two link checks and the open_url command. is_web_link is judged on its own, and
 * is_absolute_web_address is asked only about texts that pass it. FakeDesktop gives the built
 * binary XDG data and configuration that name a script as the browser for http and https. Each
 * call runs tarn call open_url with the address in a JSON argument.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "sign_in/web_links.h"
#include "platform/child_process.h"
#include "support/named_pipe.h"
#include "support/temp_folder.h"

namespace tarn::sign_in {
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

// A desktop whose only web browser is a script that sends the address it was given through a
// named pipe.
struct FakeDesktop {
  // root is declared before opened, so the folder exists when the pipe is made inside it.
  test::TempFolder root{"desktop"};
  test::NamedPipe opened{root / "opened"};
  FakeDesktop() {
    const std::string browser = root / "browser.sh";
    test::write_file(browser, "#!/bin/sh\nexec </dev/null >/dev/null 2>&1\nprintf '%s\\n' \"$1\" > " + opened.path() + "\n");
    // owner_all makes the script executable, so it can be launched as the browser.
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    test::write_file(root / "data/applications/fake-browser.desktop",
                     "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + browser +
                         " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    test::write_file(root / "config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n"
                     "x-scheme-handler/http=fake-browser.desktop\n");
    // An empty folder for the XDG system paths keeps system-wide applications and defaults out of
    // the lookup.
    std::filesystem::create_directories(root / "system");
  }
  platform::ChildExit call(const std::string& url) const {
    platform::ChildSpec spec;
    spec.program = TARN_BINARY;
    // The address travels inside a JSON object, so the library quotes and escapes it.
    spec.args = {"call", "open_url", nlohmann::json({{"url", url}}).dump()};
    spec.env = {{"XDG_DATA_HOME", root / "data"},
                {"XDG_CONFIG_HOME", root / "config"},
                {"XDG_DATA_DIRS", root / "system"},
                {"XDG_CONFIG_DIRS", root / "system"},
                {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    return std::get<platform::ChildExit>(platform::run_child(spec));
  }
};

TEST(WebLinks, OpenUrlHandsCheckedLinksToTheDefaultBrowser) {
  FakeDesktop desktop;
  // Each refused link exits with code 1 and prints the sentence as a JSON string.
  for (const char* refused : {"file:///etc/passwd", "https://example.com/a b", " https://example.com"}) {
    const auto out = desktop.call(refused);
    EXPECT_EQ(out.code, 1) << refused;
    EXPECT_EQ(out.out, "\"That doesn't look like a web link.\"\n") << refused;
  }

  const auto out = desktop.call("https://example.com/settings/tokens?x=1&y=2");
  EXPECT_EQ(out.code, 0) << out.out << out.err;
  EXPECT_EQ(out.out, "null\n");
  // A refused link that had started the browser would have sent its address first.
  EXPECT_EQ(desktop.opened.read_message(), "https://example.com/settings/tokens?x=1&y=2\n");
}

TEST(WebLinks, OpenUrlWithoutABrowserSaysWhy) {
  FakeDesktop desktop;
  std::filesystem::remove(desktop.root / "config/mimeapps.list");
  std::filesystem::remove(desktop.root / "data/applications/fake-browser.desktop");
  const auto out = desktop.call("https://example.com/");
  EXPECT_EQ(out.code, 1);
  // The reason in parentheses comes from the system and may vary, so only the start and end of the
  // sentence are checked.
  EXPECT_EQ(out.out.rfind("\"Couldn't open the browser (", 0), 0u) << out.out;
  EXPECT_EQ(out.out.substr(out.out.size() - 4), ").\"\n") << out.out;
}

}  // namespace
}  // namespace tarn::sign_in
