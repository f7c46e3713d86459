#include <gtest/gtest.h>

#include "bridge/launch_key.h"
#include "text/utf8.h"

namespace tarn {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE2\x82", r},                             // truncated sequence: one replacement
      {"\xE2\x82" "A", r + "A"},
      {"\xC0\xAF", r + r},                         // overlong lead byte is never valid
      {"\xED\xA0\x80", r + r + r},                 // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},         // above U+10FFFF
      {"\xF0\x9F\x98", r},
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(std::string_view(c.in)), c.out) << c.in;
}

TEST(TrimWhitespace, TrimsAsciiAndUnicodeSpaceOnly) {
  EXPECT_EQ(trim_whitespace("  \t\r\n fatal: x \n\n"), "fatal: x");
  EXPECT_EQ(trim_whitespace("\xE3\x80\x80" "x\xC2\xA0"), "x");
  EXPECT_EQ(trim_whitespace(" \n "), "");
  EXPECT_EQ(trim_whitespace("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(LaunchKey, Z85OfSixteenBytesIsTwentyCharacters) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};  // the reference vector
  EXPECT_EQ(z85_encode(hello, 8), "HelloWorld");
  const auto a = make_launch_key(), b = make_launch_key();
  EXPECT_EQ(a.size(), 20u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(keys_match(a, a));
  EXPECT_FALSE(keys_match(a, b));
  EXPECT_FALSE(keys_match(a, a.substr(0, 19)));
  EXPECT_FALSE(keys_match(a, ""));
}

// The serving library decodes "%" and two hex digits in header values, so such a key would
// never match; no key drawn holds one.
TEST(LaunchKey, NeverHoldsWhatAHeaderWouldDecode) {
  struct Case {
    const char* key;
    bool survives;
  };
  for (const auto& c : {Case{"abc%41def", false}, Case{"abc%4", true}, Case{"%zz", true}, Case{"x%af", false},
                        Case{"%%41", false}, Case{"ab%", true}})
    EXPECT_EQ(survives_header_decoding(c.key), c.survives) << c.key;
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(survives_header_decoding(make_launch_key()));
}

}  // namespace
}  // namespace tarn
