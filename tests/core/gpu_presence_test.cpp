#include "platform/gpu_presence.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace tarn::platform {
namespace {

TEST(GpuPresence, ARenderNodeMeansAGraphicsDevice) {
  test::TempFolder dri("dri");
  EXPECT_FALSE(has_gpu_render_node(dri.path()));  // an empty folder
  test::write_file(dri / "card0", "");
  EXPECT_FALSE(has_gpu_render_node(dri.path()));  // a display device alone does not render
  test::write_file(dri / "renderD128", "");
  EXPECT_TRUE(has_gpu_render_node(dri.path()));
  EXPECT_FALSE(has_gpu_render_node(dri / "missing"));
}

}  // namespace
}  // namespace tarn::platform
