#include <cstdio>

#include "faces/faces.h"

namespace tarn {

int run_desktop_face(const DesktopOptions&) {
  std::fprintf(stderr, "The desktop window is not built yet; use `tarn serve`.\n");
  return 1;
}

}  // namespace tarn
