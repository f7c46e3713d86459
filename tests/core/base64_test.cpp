/*
 * Checks base64_encode against the RFC 4648 vectors, a four-byte case holding a zero byte, and
 * 3000 bytes for line breaks.
 */
#include <gtest/gtest.h>

#include "text/base64.h"

namespace tarn {
namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00\x3F", 4), "//4APw=="},
  };
  // Passing the size explicitly keeps the zero byte.
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(std::string_view(in.data(), in.size())), out) << out;
  EXPECT_EQ(base64_encode(std::string(3000, 'x')).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tarn
