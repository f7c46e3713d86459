/*
 * Tests three text helpers against fixed expectations. Base64 encoding is checked on standard
 * vectors, and decimal parsing at the 64- and 32-bit limits and on malformed input. The streaming
 * JSON writer is compared byte for byte and also with what nlohmann's ordered_json writes after
 * reading the text back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "text/base64.h"
#include "text/decimal.h"
#include "text/json_text.h"

namespace tarn {
namespace {

TEST(Base64, StandardVectors) {
  // Padding follows the input length modulo 3. One leftover byte gives two characters and "==",
  // and two give three characters and "=". The last case checks that a NUL and bytes at or above
  // 0x80 encode by their byte value.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_encode(bytes), text) << text;
}

TEST(Decimal, SignsLimitsAndJunk) {
  EXPECT_EQ(parse_i64("+17"), 17);
  // The minimum is accepted even though its digits exceed INT64_MAX, while one more than INT64_MAX
  // is refused.
  EXPECT_EQ(parse_i64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_i64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(parse_i64("9223372036854775808"), std::nullopt);
  for (const char* junk : {"", "+", "-", "--1", "+-1", " 1", "1 ", "1a", "0x10"}) EXPECT_EQ(parse_i64(junk), std::nullopt) << junk;
  EXPECT_EQ(parse_u32("+4294967295"), 4294967295u);
  EXPECT_EQ(parse_u32("4294967296"), std::nullopt);
  EXPECT_EQ(parse_u32("-1"), std::nullopt);
  EXPECT_EQ(parse_u64("41943041"), 41943041u);
}

TEST(JsonText, WritesWhatAJsonReaderReadsBack) {
  JsonText out;
  out.begin_array();
  out.begin_object();
  out.key("text").string("quote \" backslash \\ controls \n\t\x01\x1f end");
  out.key("unicode").string("été 日本 \xF0\x9F\x98\x80");
  out.key("none").optional_string(std::nullopt);
  out.key("some").optional_string(std::string("x"));
  out.key("list").string_array({"a", "b"});
  out.key("empty").begin_array().end_array();
  out.key("n").number(-42);
  out.key("yes").boolean(true);
  out.end_object();
  out.null();
  out.end_array();
  const auto text = out.take();
  EXPECT_EQ(text, R"([{"text":"quote \" backslash \\ controls \n\t\u0001\u001f end","unicode":"été 日本 😀",)"
                  R"("none":null,"some":"x","list":["a","b"],"empty":[],"n":-42,"yes":true},null])");
  // The same as the JSON library writes for the same value.
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(), text);
}

}  // namespace
}  // namespace tarn
