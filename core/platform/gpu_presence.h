#pragma once

#include <string>

namespace tarn::platform {

// Whether the machine has a graphics device the web view can draw with: a render node
// (`renderD…`) in `dri_folder`. Without one, every frame the web view composites is drawn
// by a software renderer.
bool has_gpu_render_node(const std::string& dri_folder = "/dev/dri");

}  // namespace tarn::platform
