/*
 * Tests the desktop front end. Started with no display variables, the binary exits with 1 and its
 * error text names the missing display and `tarn serve`. mark_page_opening_repository adds
 * data-boot="repo" right after "<html", and text without an html tag comes back unchanged.
 */
#include <gtest/gtest.h>

#include <variant>

#include "faces/ui_assets.h"
#include "platform/child_process.h"

namespace tarn {
namespace {

TEST(DesktopFace, WithoutADisplayPointsToTheBrowserModeAndFails) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  // A nullopt value removes the variable from the child's environment, so no display can be found.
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

namespace tarn {
namespace {

TEST(DesktopFace, ThePageOpeningARepositoryIsMarkedForItsBootScreen) {
  EXPECT_EQ(mark_page_opening_repository("<!doctype html>\n<html lang=\"en\"><body></body></html>"),
            "<!doctype html>\n<html data-boot=\"repo\" lang=\"en\"><body></body></html>");
  EXPECT_EQ(mark_page_opening_repository("no markup"), "no markup");
}

}  // namespace
}  // namespace tarn
