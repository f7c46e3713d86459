#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/repo_path.h"

namespace tarn::files {
namespace {

const std::string kRoot = "/work/repo";

// The table of cases the interface's demonstration is tested against too.
nlohmann::json path_rule_cases() {
  std::ifstream in(std::string(TARN_SOURCE_DIR) + "/tests/path-rule-cases.json");
  return nlohmann::json::parse(in);
}

TEST(RepoPathRule, Table) {
  const nlohmann::json cases = path_rule_cases();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const auto name = c.at("name").get<std::string>();
    const auto input = c.at("input").get<std::string>();
    const bool ok = c.contains("path");
    const auto expected = c.at(ok ? "path" : "refusal").get<std::string>();
    const auto clean = clean_relative_path(input);
    ASSERT_EQ(clean.ok(), ok) << name;
    EXPECT_EQ(clean.ok() ? clean.value() : clean.error(), expected) << name;
    // Under a root: the root joined with the path kept, or the same sentence.
    const auto resolved = resolve_path_in_repo(kRoot, input);
    const std::string in_root = !ok ? expected : expected.empty() ? kRoot : kRoot + "/" + expected;
    EXPECT_EQ(resolved.ok() ? resolved.value() : resolved.error(), in_root) << name;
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
