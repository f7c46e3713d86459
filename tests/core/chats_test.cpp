/*
 * Tests the chat store behind chats_save and chats_load, which keeps one file per repository,
 * named from the path's bytes, in app.tarn.desktop/chats under the data folder. The fixture points
 * XDG_DATA_HOME at a temporary folder and registers every command on its own Dispatcher. The tests
 * check replacement without leftover files, the system's error text on failure, whole texts under
 * parallel saves and loads, file modes, and a round trip through the built binary.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "bridge/dispatcher.h"
#include "platform/child_process.h"
#include "store/chats.h"
#include "support/commands.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace tarn::store {
namespace {

using test::TempFolder;

// Each test keeps its conversations in a data folder of its own.
struct Chats : testing::Test {
  // data is declared before env so the folder exists when env reads its path, since members are
  // built in declaration order.
  TempFolder data{"data"};
  test::ScopedEnv env{"XDG_DATA_HOME", data.path()};
  std::string chats() const { return data / "app.tarn.desktop/chats"; }
  Dispatcher d;
  Chats() { register_all_commands(d); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Lists every entry, so a leftover temporary file makes a comparison fail.
    for (const auto& entry : std::filesystem::directory_iterator(chats())) out.push_back(entry.path().filename());
    return out;
  }
};

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask keeps the permission bits and drops the file type.
  return info.st_mode & 07777;
}

TEST(ChatsNames, Fnv1a64OfThePathBytes) {
  struct Case {
    std::string repo;
    std::string file;
  };
  // Each name is 16 hex digits and .json, taken from the repository path as given.
  for (const auto& c : std::vector<Case>{{"", "cbf29ce484222325.json"},
                                         {"a", "af63dc4c8601ec8c.json"},
                                         {"foobar", "85944171f73967e8.json"}}) {
    EXPECT_EQ(chat_file_name(c.repo), c.file) << c.repo;
  }
  // Spellings of one folder are different files.
  EXPECT_NE(chat_file_name("/src/app"), chat_file_name("/src/app/"));
  EXPECT_NE(chat_file_name("/src/app"), chat_file_name("/src/App"));
}

// A load that finds no file answers null, yet it still creates the chats folder.
TEST_F(Chats, NeverSavedIsNullAndLeavesTheFolder) {
  auto loaded = d.call("chats_load", {{"repo", "/src/app"}});
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.value, nullptr);
  ASSERT_TRUE(std::filesystem::is_directory(chats()));
  EXPECT_TRUE(std::filesystem::is_empty(chats()));
}

TEST_F(Chats, SecondSaveReplacesTheFirstAndLeavesNoTemporaryFile) {
  const std::string first = R"({"conversations":[{"title":"one"}]})";
  // The second text holds a non-ASCII letter and is shorter, so the file must hold it exactly,
  // with nothing left of the first.
  const std::string second = "{\"conversations\":[],\"note\":\"zwei ü\"}";
  EXPECT_TRUE(d.call("chats_save", {{"repo", ""}, {"data", first}}).ok);
  auto saved = d.call("chats_save", {{"repo", ""}, {"data", second}});
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.value, nullptr);
  EXPECT_EQ(test::read_file(chats() + "/cbf29ce484222325.json"), second);
  EXPECT_EQ(names(), std::vector<std::string>{"cbf29ce484222325.json"});
  EXPECT_EQ(d.call("chats_load", {{"repo", ""}}).value, second);
}

TEST_F(Chats, InvalidUtf8FailsWithTheSystemDescription) {
  // The file is written directly with bytes that are not UTF-8, and the load answers with the
  // system's text for that error.
  test::write_file(chats() + "/" + chat_file_name("/r"), "{\"x\":\"\xff\xfe\"}");
  auto loaded = d.call("chats_load", {{"repo", "/r"}});
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.value, "Invalid or incomplete multibyte or wide character");
}

TEST_F(Chats, FailedWriteLeavesTheStoredTextAloneAndNoTemporaryFile) {
  ASSERT_TRUE(d.call("chats_save", {{"repo", "/r"}, {"data", "old"}}).ok);
  // A file size limit makes the write fail part way; ignoring SIGXFSZ turns it into EFBIG.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // A four-byte limit is below the new text's length, so its write fails part way.
  small.rlim_cur = 4;
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto saved = d.call("chats_save", {{"repo", "/r"}, {"data", "a longer new text"}});
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.value, "File too large");
  // The old text survives and the folder holds only its file, so the failed temporary file was
  // removed.
  EXPECT_EQ(d.call("chats_load", {{"repo", "/r"}}).value, "old");
  EXPECT_EQ(names(), std::vector<std::string>{chat_file_name("/r")});
}

TEST_F(Chats, ParallelSavesAndLoadsEachSeeOneWholeText) {
  const std::string repo = "/src/busy";
  // Each text one letter repeated, lengths 1 to 4 MiB: a mixed or cut text can't pass for another.
  std::vector<std::string> texts = {"first"};
  // For example, i = 5 gives 2 MiB of `f` and i = 11 gives 4 MiB of `l`.
  for (int i = 0; i < 12; ++i) texts.push_back(std::string(std::size_t(i % 4 + 1) << 20, char('a' + i)));
  auto is_a_text = [&](const nlohmann::json& value) {
    return value.is_string() &&
           std::find(texts.begin(), texts.end(), value.get_ref<const std::string&>()) != texts.end();
  };
  ASSERT_TRUE(d.call("chats_save", {{"repo", repo}, {"data", texts[0]}}).ok);

  std::atomic<bool> saving{true};
  std::mutex lock;
  std::vector<std::string> bad_loads;
  int loads = 0;
  std::vector<std::thread> loaders;
  for (int i = 0; i < 3; ++i)
    loaders.emplace_back([&] {
      // The do-while makes each loader load at least once, so loads reaches 3 even if saving ends
      // first.
      do {
        auto loaded = d.call("chats_load", {{"repo", repo}});
        std::lock_guard hold(lock);
        ++loads;
        if (loaded.ok && is_a_text(loaded.value)) continue;
        bad_loads.push_back(loaded.ok && loaded.value.is_string()
                                ? std::to_string(loaded.value.get_ref<const std::string&>().size()) + " bytes"
                                : test::describe(loaded));
      } while (saving);
    });
  std::vector<std::future<Outcome>> saves;
  for (std::size_t i = 1; i < texts.size(); ++i)
    saves.push_back(std::async(std::launch::async, [&, i] {
      return d.call("chats_save", {{"repo", repo}, {"data", texts[i]}});
    }));
  for (std::size_t i = 0; i < saves.size(); ++i) {
    auto saved = saves[i].get();
    EXPECT_TRUE(saved.ok) << "save " << i + 1 << ": " << test::describe(saved);
  }
  saving = false;
  for (auto& loader : loaders) loader.join();

  EXPECT_GE(loads, 3);
  EXPECT_EQ(bad_loads, std::vector<std::string>{});
  auto last = d.call("chats_load", {{"repo", repo}});
  // Any of the saved texts may be last, but not the first one.
  EXPECT_TRUE(last.ok && is_a_text(last.value) && last.value != texts[0]) << test::describe(last).substr(0, 80);
  EXPECT_EQ(names(), std::vector<std::string>{chat_file_name(repo)});
}

TEST_F(Chats, EarlierSaveThatFinishesLastLeavesTheLaterText) {
  std::promise<Outcome> big_done, small_done;
  // The 32 MiB save is dispatched first and the short one second. The stored text must be the one
  // dispatched later, even though the big write may end after it.
  d.dispatch("chats_save", {{"repo", "/r"}, {"data", std::string(32 << 20, 'o')}},
             [&](Outcome o) { big_done.set_value(std::move(o)); });
  d.dispatch("chats_save", {{"repo", "/r"}, {"data", "newer"}}, [&](Outcome o) { small_done.set_value(std::move(o)); });
  EXPECT_TRUE(small_done.get_future().get().ok);
  EXPECT_TRUE(big_done.get_future().get().ok);  // its text was replaced, which is not a failure
  EXPECT_EQ(d.call("chats_load", {{"repo", "/r"}}).value, "newer");
  EXPECT_EQ(names(), std::vector<std::string>{chat_file_name("/r")});
}

// Sets the process's file-creation mask for one scope.
struct ScopedUmask {
  mode_t old;
  // umask returns the mask it replaced, and the destructor puts that mask back.
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
};

TEST(ChatsModes, FoldersTarnMakesAndTheFileAreTheUsersAlone) {
  struct Case {
    const char* name;
    std::optional<std::string> data_home;     // XDG_DATA_HOME inside the case's folder
    std::vector<std::string> user_folders;    // made 0755 beforehand, as the user would
    std::vector<std::pair<std::string, mode_t>> modes;
  };
  const std::vector<Case> cases = {
      {"data folder Tarn makes, with its parent",
       "new/data",
       {},
       {{"new", 0700},
        {"new/data", 0700},
        {"new/data/app.tarn.desktop", 0700},
        {"new/data/app.tarn.desktop/chats", 0700}}},
      {"data folder the user made",
       "data",
       {"data"},
       {{"data", 0755}, {"data/app.tarn.desktop", 0700}, {"data/app.tarn.desktop/chats", 0700}}},
      {"no XDG_DATA_HOME, a fresh home",
       std::nullopt,
       {"home"},
       {{"home", 0755},
        {"home/.local", 0700},
        {"home/.local/share", 0700},
        {"home/.local/share/app.tarn.desktop", 0700},
        {"home/.local/share/app.tarn.desktop/chats", 0700}}},
  };
  // With mask 022, folders the store creates still come out 0700 and the file 0600, while folders
  // the user made keep 0755. Without XDG_DATA_HOME, the store lives under HOME/.local/share.
  ScopedUmask mask(022);
  for (const auto& c : cases) {
    // Each case gets a fresh root, so no folder is left over from the previous case.
    TempFolder root("modes");
    for (const auto& folder : c.user_folders) ASSERT_EQ(::mkdir((root / folder).c_str(), 0755), 0) << c.name;
    test::ScopedEnv home("HOME", root / "home");
    test::ScopedEnv data_home("XDG_DATA_HOME", c.data_home ? std::optional(root / *c.data_home) : std::nullopt);
    auto saved = test::call("chats_save", {{"repo", "/r"}, {"data", "[]"}});
    ASSERT_TRUE(saved.ok) << c.name << ": " << test::describe(saved);
    for (const auto& [folder, mode] : c.modes) EXPECT_EQ(mode_of(root / folder), mode) << c.name << ": " << folder;
    // The file lies in the last listed folder, which is the chats folder.
    const std::string file = root / (c.modes.back().first + "/" + chat_file_name("/r"));
    EXPECT_EQ(mode_of(file), 0600) << c.name;
  }
}

TEST_F(Chats, RoundTripThroughTarnCall) {
  // Runs the built binary with XDG_DATA_HOME in the child's environment set to the fixture's
  // folder, so the file lands where chats() looks.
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
  // The load answers with the stored text as a JSON string on one line.
  EXPECT_EQ(loaded.out, "\"[1,2]\"\n");
  EXPECT_TRUE(std::filesystem::exists(chats() + "/" + chat_file_name("/src/app")));
}

}  // namespace
}  // namespace tarn::store
