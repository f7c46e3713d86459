#include <gtest/gtest.h>

#include <variant>

#include "platform/child_process.h"

namespace tarn {
namespace {

TEST(DesktopFace, WithoutADisplayPointsToTheBrowserModeAndFails) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"GDK_BACKEND", std::nullopt}};
  const auto result = platform::run_child(spec);
  ASSERT_TRUE(std::holds_alternative<platform::ChildExit>(result));
  const auto& exit = std::get<platform::ChildExit>(result);
  EXPECT_EQ(exit.code, 1);
  EXPECT_NE(exit.err.find("no graphical display"), std::string::npos) << exit.err;
  EXPECT_NE(exit.err.find("`tarn serve`"), std::string::npos) << exit.err;
}

}  // namespace
}  // namespace tarn
