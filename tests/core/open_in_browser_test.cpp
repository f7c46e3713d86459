#include "platform/open_in_browser.h"

#include <gtest/gtest.h>

namespace tarn::platform {
namespace {

// Nothing on any machine handles this scheme, so no program is started and the system's
// reason comes back as text.
TEST(OpenInBrowser, ReturnsTheSystemsReasonWhenNothingCanOpenTheAddress) {
  const auto failure = open_in_browser("tarn-test-unhandled://example/page");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
}

}  // namespace
}  // namespace tarn::platform
