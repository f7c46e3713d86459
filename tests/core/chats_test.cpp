#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/dispatcher.h"
#include "platform/child_process.h"
#include "store/chats.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace tarn::store {
namespace {

using test::TempFolder;

// Each test keeps its conversations in a data folder of its own.
struct Chats : testing::Test {
  TempFolder data{"data"};
  test::ScopedEnv env{"XDG_DATA_HOME", data.path()};
  std::string chats() const { return data / "app.tarn.desktop/chats"; }
  Dispatcher d;
  Chats() { register_all_commands(d); }
};


TEST(ChatsNames, Fnv1a64OfThePathBytes) {
  struct Case {
    std::string repo;
    std::string file;
  };
  for (const auto& c : std::vector<Case>{{"", "cbf29ce484222325.json"},
                                         {"a", "af63dc4c8601ec8c.json"},
                                         {"foobar", "85944171f73967e8.json"}}) {
    EXPECT_EQ(chat_file_name(c.repo), c.file) << c.repo;
  }
  // Spellings of one folder are different files.
  EXPECT_NE(chat_file_name("/src/app"), chat_file_name("/src/app/"));
  EXPECT_NE(chat_file_name("/src/app"), chat_file_name("/src/App"));
}

TEST_F(Chats, NeverSavedIsNullAndLeavesTheFolder) {
  auto loaded = d.call("chats_load", {{"repo", "/src/app"}});
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.value, nullptr);
  ASSERT_TRUE(std::filesystem::is_directory(chats()));
  EXPECT_TRUE(std::filesystem::is_empty(chats()));
}

TEST_F(Chats, SecondSaveReplacesTheFirstAndLeavesNoTemporaryFile) {
  const std::string first = R"({"conversations":[{"title":"one"}]})";
  const std::string second = "{\"conversations\":[],\"note\":\"zwei ü\"}";
  EXPECT_TRUE(d.call("chats_save", {{"repo", ""}, {"data", first}}).ok);
  auto saved = d.call("chats_save", {{"repo", ""}, {"data", second}});
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.value, nullptr);
  EXPECT_EQ(test::read_file(chats() + "/cbf29ce484222325.json"), second);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(chats())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"cbf29ce484222325.json"});
  EXPECT_EQ(d.call("chats_load", {{"repo", ""}}).value, second);
}

TEST_F(Chats, InvalidUtf8FailsWithTheSystemDescription) {
  test::write_file(chats() + "/" + chat_file_name("/r"), "{\"x\":\"\xff\xfe\"}");
  auto loaded = d.call("chats_load", {{"repo", "/r"}});
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.value, "Invalid or incomplete multibyte or wide character");
}

TEST_F(Chats, FailedWriteLeavesTheStoredTextAlone) {
  ASSERT_TRUE(d.call("chats_save", {{"repo", "/r"}, {"data", "old"}}).ok);
  // A folder where the temporary file would go makes the write fail.
  const std::string name = chat_file_name("/r");
  std::filesystem::create_directories(chats() + "/" + name.substr(0, 16) + ".json.tmp");
  auto saved = d.call("chats_save", {{"repo", "/r"}, {"data", "new"}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.value, "Is a directory");
  EXPECT_EQ(d.call("chats_load", {{"repo", "/r"}}).value, "old");
}

TEST_F(Chats, RoundTripThroughTarnCall) {
  auto call = [&](const std::string& command, const std::string& args) {
    platform::ChildSpec spec;
    spec.program = TARN_BINARY;
    spec.args = {"call", command, args};
    spec.env = {{"XDG_DATA_HOME", data.path()}};
    return std::get<platform::ChildExit>(platform::run_child(spec));
  };
  EXPECT_EQ(call("chats_save", R"({"repo":"/src/app","data":"[1,2]"})").out, "null\n");
  auto loaded = call("chats_load", R"({"repo":"/src/app"})");
  EXPECT_EQ(loaded.code, 0);
  EXPECT_EQ(loaded.out, "\"[1,2]\"\n");
  EXPECT_TRUE(std::filesystem::exists(chats() + "/" + chat_file_name("/src/app")));
}

}  // namespace
}  // namespace tarn::store
