#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/repo_path.h"

namespace tarn::files {
namespace {

const std::string kRoot = "/work/repo";

TEST(RepoPathRule, Table) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;  // the path, or the sentence
    bool ok;
  };
  const std::vector<Case> cases = {
      {"plain", "src/a.txt", kRoot + "/src/a.txt", true},
      {"surrounding spaces", "  notes.md  ", kRoot + "/notes.md", true},
      {"unicode spaces", "\xE3\x80\x80notes.md\xC2\xA0", kRoot + "/notes.md", true},
      {"leading slash", "/x", kRoot + "/x", true},
      {"leading backslash", "\\src\\a.txt", kRoot + "/src/a.txt", true},
      {"share form", "\\\\x", kRoot + "/x", true},
      {"dot component", "./x", kRoot + "/x", true},
      {"doubled separators", "a//b", kRoot + "/a/b", true},
      {"trailing separator", "a/b/", kRoot + "/a/b", true},
      {"dots inside a name", "a..b/..c", kRoot + "/a..b/..c", true},
      {"colon later", "a/C:", kRoot + "/a/C:", true},
      {"only a dot", ".", kRoot, true},
      {"empty", "", kEnterName, false},
      {"only spaces", "   ", kEnterName, false},
      {"only slashes", "//\\/", kEnterName, false},
      {"parent", "../x", kStayInside, false},
      {"parent later", "a/../../x", kStayInside, false},
      {"parent that would stay inside", "a/../b", kStayInside, false},
      {"parent with backslashes", "a\\..\\x", kStayInside, false},
      {"only a parent", "..", kStayInside, false},
      {"drive", "C:\\x", kStayInside, false},
      {"drive relative", "c:x", kStayInside, false},
      {"NUL", std::string("a\0b", 3), kStayInside, false},
  };
  for (const auto& c : cases) {
    const auto r = resolve_path_in_repo(kRoot, c.input);
    ASSERT_EQ(r.ok(), c.ok) << c.name;
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.expected) << c.name;
  }
  EXPECT_EQ(resolve_path_in_repo("/work/repo/", "x").value(), "/work/repo/x");
}

// Whatever the text, an accepted path is the root or lies below it once "." and ".." are
// worked out, and holds no NUL.
void expect_inside(const std::string& root, const std::string& input) {
  const auto r = resolve_path_in_repo(root, input);
  if (!r.ok()) {
    EXPECT_TRUE(r.error() == kEnterName || r.error() == kStayInside) << r.error();
    return;
  }
  const std::string& out = r.value();
  ASSERT_EQ(out.find('\0'), std::string::npos);
  const auto relative = std::filesystem::path(out).lexically_normal().lexically_relative(root);
  ASSERT_FALSE(relative.empty()) << input << " -> " << out;
  ASSERT_NE(*relative.begin(), "..") << input << " -> " << out;
  ASSERT_TRUE(out == root || out.starts_with(root + "/")) << out;
}

TEST(RepoPathRule, NeverLeavesTheRootForRandomTexts) {
  const std::vector<std::string> pieces = {"..", ".", "/", "\\", "a", "b.txt", " ", "\t", "C:", "~", ":",
                                           "\xC2\xA0", "...", std::string(1, '\0'), "\xFF", "%2e", "//", "\\\\?\\"};
  std::mt19937 rng(20241213);
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const int n = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < n; ++i) input += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    expect_inside(kRoot, input);
  }
}

}  // namespace
}  // namespace tarn::files
