// The desktop window's program, started by `tarn [folder]` in its place.
#include <string>
#include <vector>

#include "faces/faces.h"

int main(int argc, char** argv) {
  const auto options = tarn::read_desktop_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    tarn::print_usage();
    return 2;
  }
  return tarn::run_desktop_face(*options);
}
