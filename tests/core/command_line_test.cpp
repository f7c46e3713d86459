#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace tarn {
namespace {

platform::ChildExit run(platform::ChildSpec spec) {
  const auto result = platform::run_child(spec);
  EXPECT_TRUE(std::holds_alternative<platform::ChildExit>(result));
  return std::holds_alternative<platform::ChildExit>(result) ? std::get<platform::ChildExit>(result)
                                                              : platform::ChildExit{};
}

// `tarn call` starts in a few milliseconds because it loads only what every command needs: the
// window's, the browser face's and the network and keyring libraries belong to other programs
// or are opened when a command first needs them. The dynamic loader lists every file it loads.
TEST(CommandLine, ACallLoadsNoLibraryOfTheOtherFacesNorOfTheNetworkOrTheKeyring) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", "app_version"};
  spec.env = {{"LD_DEBUG", "files"}};
  const auto exit = run(spec);
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.out, "\"0.2.0\"\n");
  ASSERT_NE(exit.err.find("file=libglib-2.0.so"), std::string::npos) << "the loader listed nothing:\n" << exit.err;
  for (const char* library : {"libgtk-3.so", "libwebkit2gtk", "libcpp-httplib", "libcurl", "libsecret-1.so"})
    EXPECT_EQ(exit.err.find(std::string("file=") + library), std::string::npos) << library;
}

TEST(CommandLine, WithoutTheProgramsBesideItTheBrowserAndWindowFacesSayWhatIsMissing) {
  test::TempFolder folder;
  const std::string alone = folder / "tarn";
  std::filesystem::copy_file(TARN_BINARY, alone);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* missing;
  };
  const std::vector<Case> cases = {
      {"serve", {"serve"}, "tarn-serve"},
      {"window", {folder.path()}, "tarn-desktop"},
  };
  for (const auto& c : cases) {
    platform::ChildSpec spec;
    spec.program = alone;
    spec.args = c.args;
    const auto exit = run(spec);
    EXPECT_EQ(exit.code, 101) << c.name;
    EXPECT_NE(exit.err.find(folder / c.missing), std::string::npos) << c.name << ": " << exit.err;
  }
}

}  // namespace
}  // namespace tarn
