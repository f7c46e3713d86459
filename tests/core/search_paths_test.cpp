/*
 * Tests the search-path helpers against a fake machine made of an environment map and sets of
 * files and folders, with a windows or unix `PathStyle`. The tests cover finding the real
 * executable of a Git for Windows installation from its cmd folder on PATH, and the per-user and
 * fixed extra folders with their order. They also cover the numeric order of nvm version folders,
 * the merged search path that drops repeats, and splitting and joining path lists with quotes.
 * Each test builds its `MachineView` with `machine()` and checks only what the helpers return.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/search_paths.h"

namespace tarn::platform {
namespace {

// A machine made of an environment, a set of files and a set of folders.
MachineView machine(std::map<std::string, std::string> env, std::set<std::string> files = {},
                    std::set<std::string> folders = {}) {
  MachineView m;
  m.environment = std::move(env);
  // The lambdas capture copies of the sets, so the returned `MachineView` does not depend on the
  // caller's arguments.
  m.is_file = [files](const std::string& p) { return files.count(p) > 0; };
  m.is_folder = [folders](const std::string& p) { return folders.count(p) > 0; };
  // Lists only direct children: the entries of a known folder are the other known folders exactly
  // one level below it. A folder not in the set gives nullopt, as an unreadable folder would.
  m.list_folder = [folders](const std::string& p) -> std::optional<std::vector<std::string>> {
    if (!folders.count(p)) return std::nullopt;
    std::vector<std::string> names;
    // Both separators are tried so one helper serves both styles. A windows path that already ends
    // in a backslash, such as "C:\", gets no second one.
    const std::string prefix = p + (p.back() == '\\' ? "" : "\\");
    const std::string uprefix = p + "/";
    for (const auto& f : folders) {
      for (const auto& pre : {prefix, uprefix}) {
        if (f.rfind(pre, 0) == 0 && f.size() > pre.size()) {
          auto rest = f.substr(pre.size());
          // Deeper folders are skipped. For "/n" and "/n/v1/bin" the rest is "v1/bin", which holds
          // a slash, so only "/n/v1" adds "v1".
          if (rest.find('\\') == std::string::npos && rest.find('/') == std::string::npos) names.push_back(rest);
        }
      }
    }
    return names;
  };
  return m;
}

const PathStyle win = PathStyle::windows_style();
const PathStyle nix = PathStyle::unix_style();

TEST(GitForWindowsLocation, FindsTheRealExecutableBehindTheCmdFolder) {
  auto m = machine({{"PATH", R"(C:\Windows\system32;C:\Program Files\Git\cmd)"}},
                   {R"(C:\Program Files\Git\cmd\git.exe)", R"(C:\Program Files\Git\mingw64\bin\git.exe)"});
  // The first git.exe on PATH is in a cmd folder, so the result is found under the cmd folder's
  // parent, in mingw64\bin.
  auto loc = locate_git_for_windows(m, win);
  ASSERT_TRUE(loc.direct_executable);
  EXPECT_EQ(*loc.direct_executable, R"(C:\Program Files\Git\mingw64\bin\git.exe)");
  // The installation's mingw64\bin and usr\bin come first, and the inherited PATH follows
  // unchanged, cmd folder included.
  EXPECT_EQ(*loc.direct_search_path,
            R"(C:\Program Files\Git\mingw64\bin;C:\Program Files\Git\usr\bin;C:\Windows\system32;C:\Program Files\Git\cmd)");
}

TEST(GitForWindowsLocation, Cases) {
  struct Case {
    const char* name;
    std::string path;
    std::set<std::string> files;
    std::optional<std::string> expected;
  };
  // Each case gives PATH and the files that exist; nullopt means no direct executable is reported.
  const std::vector<Case> cases = {
      {"first git.exe not in a cmd folder wins, even with an installation later",
       R"(C:\tools\git\bin;C:\Program Files\Git\cmd)",
       {R"(C:\tools\git\bin\git.exe)", R"(C:\Program Files\Git\cmd\git.exe)", R"(C:\Program Files\Git\mingw64\bin\git.exe)"},
       std::nullopt},
      {"cmd compared without case", R"(D:\Git\CMD)", {R"(D:\Git\CMD\git.exe)", R"(D:\Git\clangarm64\bin\git.exe)"},
       R"(D:\Git\clangarm64\bin\git.exe)"},
      {"mingw64 before clangarm64 before mingw32", R"(D:\Git\cmd)",
       {R"(D:\Git\cmd\git.exe)", R"(D:\Git\mingw32\bin\git.exe)", R"(D:\Git\clangarm64\bin\git.exe)"},
       R"(D:\Git\clangarm64\bin\git.exe)"},
      {"no known subfolder", R"(D:\Git\cmd)", {R"(D:\Git\cmd\git.exe)"}, std::nullopt},
      {"no git.exe anywhere", R"(C:\a;C:\b)", {}, std::nullopt},
      {"a folder named git.exe does not count", R"(C:\x\cmd;D:\Git\cmd)",
       {R"(D:\Git\cmd\git.exe)", R"(D:\Git\mingw64\bin\git.exe)"}, R"(D:\Git\mingw64\bin\git.exe)"},
      {"quoted folder with a semicolon", R"("D:\My;Git\cmd")", {R"(D:\My;Git\cmd\git.exe)", R"(D:\My;Git\mingw64\bin\git.exe)"},
       R"(D:\My;Git\mingw64\bin\git.exe)"},
  };
  for (const auto& c : cases) {
    // Only files are passed, so `is_folder` is false for every path in these cases.
    auto loc = locate_git_for_windows(machine({{"PATH", c.path}}, c.files), win);
    EXPECT_EQ(loc.direct_executable, c.expected) << c.name;
  }
}

TEST(ExtraSearchFolders, HomeNvmAppdataAndFixedFoldersInOrder) {
  const std::string nvm = "/home/ana/.nvm/versions/node";
  // vbroken has no bin folder and is absent from the result. v20.1.0 comes before v20.1 (the
  // longer list is newer), and v18.2.0 before v9.11.2 (numbers are compared, not text).
  auto m = machine({{"HOME", "/home/ana"}, {"APPDATA", "/roaming"}}, {},
                   {nvm, nvm + "/v18.2.0", nvm + "/v18.2.0/bin", nvm + "/v20.1.0", nvm + "/v20.1.0/bin", nvm + "/v9.11.2",
                    nvm + "/v9.11.2/bin", nvm + "/v20.1", nvm + "/v20.1/bin", nvm + "/vbroken"});
  const std::vector<std::string> expected = {
      "/home/ana/.local/bin", "/home/ana/.claude/local", "/home/ana/.npm-global/bin", "/home/ana/.bun/bin",
      "/home/ana/.volta/bin", "/home/ana/.asdf/shims", "/home/ana/.local/share/mise/shims",
      nvm + "/v20.1.0/bin", nvm + "/v20.1/bin", nvm + "/v18.2.0/bin", nvm + "/v9.11.2/bin",
      "/roaming/npm", "/opt/homebrew/bin", "/usr/local/bin", "/usr/local/share/gcm-core"};
  // The order is the seven home folders, the nvm bins newest first, APPDATA's npm, and then the
  // three fixed folders.
  EXPECT_EQ(extra_search_folders(m, nix), expected);
}

TEST(ExtraSearchFolders, WithoutHomeOnlyTheFixedFolders) {
  // An empty environment leaves only the three fixed folders.
  EXPECT_EQ(extra_search_folders(machine({}), nix),
            (std::vector<std::string>{"/opt/homebrew/bin", "/usr/local/bin", "/usr/local/share/gcm-core"}));
}

TEST(ExtraSearchFolders, UserprofileStandsInForHomeAndNvmDirIsHonoured) {
  auto m = machine({{"USERPROFILE", R"(C:\Users\ana)"}, {"NVM_DIR", R"(D:\nvm)"}}, {},
                   {R"(D:\nvm\versions\node)", R"(D:\nvm\versions\node\v22.0.0)", R"(D:\nvm\versions\node\v22.0.0\bin)"});
  auto folders = extra_search_folders(m, win);
  EXPECT_EQ(folders.front(), R"(C:\Users\ana\.local\bin)");
  // The seven home-based folders take indices 0 to 6, so the only nvm version lands at index 7.
  // Its root comes from NVM_DIR instead of the home folder.
  EXPECT_EQ(folders[7], R"(D:\nvm\versions\node\v22.0.0\bin)");
}

TEST(NvmVersionOrder, Cases) {
  EXPECT_TRUE(nvm_version_newer("v20.1.0", "v20.0.9"));
  EXPECT_TRUE(nvm_version_newer("v10.0.0", "v9.99.99"));  // numbers, not text
  EXPECT_TRUE(nvm_version_newer("v20.1.0", "v20.1"));     // the longer list is newer
  EXPECT_FALSE(nvm_version_newer("v20.1", "v20.1.0"));
  EXPECT_TRUE(nvm_version_newer("vv1.0", "x"));           // a part that is not a number counts as 0
  // Equal versions are not newer, so the order is strict.
  EXPECT_FALSE(nvm_version_newer("v1.2.3", "v1.2.3"));
}

TEST(PlainSearchPath, InheritedFirstThenExtrasWithoutRepeats) {
  auto m = machine({{"PATH", "/usr/bin:/home/ana/.local/bin:/usr/local/bin"}, {"HOME", "/home/ana"}});
  // /home/ana/.local/bin and /usr/local/bin are already inherited, so they are not repeated. The
  // other extras follow in `extra_search_folders` order.
  EXPECT_EQ(*plain_search_path(m, nix),
            "/usr/bin:/home/ana/.local/bin:/usr/local/bin:/home/ana/.claude/local:/home/ana/.npm-global/bin:"
            "/home/ana/.bun/bin:/home/ana/.volta/bin:/home/ana/.asdf/shims:/home/ana/.local/share/mise/shims:"
            "/opt/homebrew/bin:/usr/local/share/gcm-core");
}

TEST(PlainSearchPath, WindowsFolderWrittenWithBackslashesIsNotAddedAgain) {
  auto m = machine({{"PATH", R"(C:\Windows;C:\Users\ana\.local\bin)"}, {"USERPROFILE", R"(C:\Users\ana)"}});
  auto path = *plain_search_path(m, win);
  // `find` and `rfind` agree only if the folder occurs exactly once.
  EXPECT_EQ(path.find(R"(C:\Users\ana\.local\bin)"), path.rfind(R"(C:\Users\ana\.local\bin)"));
  // `rfind(..., 0) == 0` is a prefix check: the inherited entries come first, then the first new
  // extra.
  EXPECT_EQ(path.rfind(R"(C:\Windows;C:\Users\ana\.local\bin;C:\Users\ana\.claude\local;)", 0), 0u);
}

TEST(PlainSearchPath, UnsetPathGivesOnlyExtrasAndUnjoinableFolderGivesNone) {
  // With no PATH, only the fixed extras are joined with ':'.
  EXPECT_EQ(*plain_search_path(machine({}), nix), "/opt/homebrew/bin:/usr/local/bin:/usr/local/share/gcm-core");
  // Splitting removes quotes, so only a home folder can bring one in.
  EXPECT_FALSE(plain_search_path(machine({{"PATH", "C:\\a"}, {"USERPROFILE", "C:\\Users\\a\"b"}}), win));
}

TEST(PathLists, SplitAndJoin) {
  // A quoted entry keeps its semicolon, and the empty entry between ";;" is kept as an empty
  // string.
  EXPECT_EQ(split_path_list(R"(C:\a;"C:\b;c";;D:\d)", win), (std::vector<std::string>{R"(C:\a)", R"(C:\b;c)", "", R"(D:\d)"}));
  // Join quotes only the entry that holds the separator.
  EXPECT_EQ(*join_path_list({R"(C:\a)", R"(C:\b;c)"}, win), R"(C:\a;"C:\b;c")");
  EXPECT_EQ(split_path_list("/a::/b", nix), (std::vector<std::string>{"/a", "", "/b"}));
  // A unix entry that holds ':' cannot be written in a list, so join gives nullopt.
  EXPECT_FALSE(join_path_list({"/a:b"}, nix));
  // A trailing backslash is ignored, and the parent of a top-level folder keeps the root's
  // separator.
  EXPECT_EQ(parent_folder(R"(C:\Program Files\Git\cmd\)", win), R"(C:\Program Files\Git)");
  EXPECT_EQ(parent_folder(R"(C:\cmd)", win), R"(C:\)");
  EXPECT_EQ(parent_folder("/cmd", nix), "/");
}

}  // namespace
}  // namespace tarn::platform
