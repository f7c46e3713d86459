// The browser face's program, started by `tarn serve` in its place.
#include <string>
#include <vector>

#include "faces/faces.h"

int main(int argc, char** argv) { return tarn::run_serve_face(std::vector<std::string>(argv + 1, argv + argc)); }
