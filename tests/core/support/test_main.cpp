#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

// Every test runs with a HOME of its own, so the machine's Git configuration, credentials and
// trash never take part, and nothing a test does reaches the user's files.
int main(int argc, char** argv) {
  static tarn::test::TempFolder home("home");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/.local/share").c_str(), 1);
  setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  unsetenv("GIT_DIR");
  unsetenv("GIT_WORK_TREE");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
