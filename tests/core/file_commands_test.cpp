/*
 * Drives the file commands end to end through `tarn call`, one step after another on a single test
 * repository, so each step sees what earlier steps left. Each step states the expected exit code
 * and the JSON parsed from standard output: null on success, a sentence on failure, except
 * list_tree, which is checked separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/child_process.h"
#include "support/tarn_call.h"
#include "support/test_repo.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct CallResult {
  int code;
  nlohmann::json value;
};

CallResult tarn_call(const std::string& command, const nlohmann::json& args) {
  auto run = test::tarn_call(command, args);
  // Output is parsed as JSON for every call, failures included, since failures also print a JSON
  // string.
  return {run.code, nlohmann::json::parse(run.out)};
}

// The eight commands answer through `tarn call`, one step after another on one repository.
TEST(FileCommands, AnswerThroughTarnCall) {
  test::TestRepo repo;
  repo.write(".gitignore", "node_modules/\n");
  repo.write("node_modules/x/index.js", "x");
  const std::string p = repo.path();
  struct Step {
    const char* command;
    nlohmann::json args;
    nlohmann::json expected;
    int code;
  };
  const Step steps[] = {
      {"create_file", {{"path", p}, {"file", "docs/plan.md"}}, nullptr, 0},
      {"create_file", {{"path", p}, {"file", " docs/plan.md"}}, " docs/plan.md already exists.", 1},
      {"write_file", {{"path", p}, {"file", "docs/plan.md"}, {"content", "héllo"}}, nullptr, 0},
      {"read_file", {{"path", p}, {"file", "docs/plan.md"}}, {{"text", "héllo"}, {"binary", false}, {"size", 6}, {"truncated", false}}, 0},
      {"read_file_base64", {{"path", p}, {"file", "docs/plan.md"}}, "aMOpbGxv", 0},
      {"create_folder", {{"path", p}, {"folder", "empty"}}, nullptr, 0},
      {"create_folder", {{"path", p}, {"folder", "docs"}}, "docs already exists.", 1},
      {"rename_path", {{"path", p}, {"from", "docs"}, {"to", "notes"}}, nullptr, 0},
      {"list_tree", {{"path", p}}, nlohmann::json::array(), 0},  // checked below
      {"delete_path", {{"path", p}, {"target", "notes"}}, nullptr, 0},
      {"read_file", {{"path", p}, {"file", "../etc/passwd"}}, "Paths must stay inside the repository.", 1},
      {"delete_path", {{"path", p}}, "Invalid argument `target` for command `delete_path`: missing field `target`", 1},
  };
  for (const auto& s : steps) {
    const auto r = tarn_call(s.command, s.args);
    EXPECT_EQ(r.code, s.code) << s.command << " " << s.args;
    // Tree order is not fixed, so entries are compared as a set of path and folder flag;
    // node_modules is absent because .gitignore lists it.
    if (std::string(s.command) == "list_tree") {
      std::set<std::pair<std::string, bool>> entries;
      for (const auto& e : r.value) entries.emplace(e.at("path").get<std::string>(), e.at("dir").get<bool>());
      const std::set<std::pair<std::string, bool>> expected = {
          {".gitignore", false}, {"empty", true}, {"notes", true}, {"notes/plan.md", false}};
      EXPECT_EQ(entries, expected);
    } else {
      EXPECT_EQ(r.value, s.expected) << s.command << " " << s.args;
    }
  }
  EXPECT_FALSE(fs::exists(p + "/notes"));
}

}  // namespace
}  // namespace tarn
