/*
 * Drives the AI key commands through a Dispatcher holding every registered command, and checks
 * what lands in the system secret service, read back with lookup_key or written past the commands
 * with platform::store_secret and key_entry. The cases cover trimming, replacing and clearing, the
 * 16-bit length limit, refusal of control characters, and keys reaching a loopback server as
 * request headers, looked up afresh for each request. Fixture tests share one keyring session, so
 * most clear the providers they used at the end. Two tests reach outside the fixture: one freezes
 * the secret service process, and one runs the binary against a bus that does not exist.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

#include "ai/key_store.h"
#include "bridge/dispatcher.h"
#include "platform/child_process.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace tarn::ai {
namespace {

// These tests write keys. They run only in the throwaway session that CTest's `keystore`
// entry starts (its own bus and keyring), never against the keyring of whoever runs them.
struct KeyStore : testing::Test {
  // Filled by register_all_commands in SetUp only after the environment check passes.
  Dispatcher d;
  void SetUp() override {
    // Both variables must be set; without either, the test is skipped rather than failed, and no
    // key is written anywhere.
    if (!std::getenv("TARN_TEST_THROWAWAY_KEYRING") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "needs the throwaway secret service of scripts/with-desktop-session.sh (ctest -R keystore)";
    register_all_commands(d);
  }
  Outcome call(const std::string& command, const nlohmann::json& args) { return d.call(command, args); }
  bool has(const std::string& provider) {
    auto out = call("ai_has_key", {{"provider", provider}});
    EXPECT_TRUE(out.ok);
    // Only a JSON true counts; a failed call records a failure through EXPECT_TRUE and then reads
    // as no key.
    return out.value == true;
  }
};

TEST_F(KeyStore, SetHasClear) {
  // Relies on the keyring holding no openai entry when the test starts.
  EXPECT_FALSE(has("openai"));
  // Surrounding space, tab and line feed are removed before storing; the command answers with a
  // null value.
  auto set = call("ai_set_key", {{"provider", "openai"}, {"key", " \t sk-live-1234 \n"}});
  EXPECT_TRUE(set.ok);
  EXPECT_EQ(set.value, nullptr);
  EXPECT_TRUE(has("openai"));
  EXPECT_EQ(lookup_key("openai"), "sk-live-1234");  // stored trimmed
  EXPECT_FALSE(has("claude-code"));                 // every id has an entry of its own

  ASSERT_TRUE(call("ai_set_key", {{"provider", "openai"}, {"key", "sk-second"}}).ok);
  EXPECT_EQ(lookup_key("openai"), "sk-second");  // replaced, not added

  auto cleared = call("ai_clear_key", {{"provider", "openai"}});
  EXPECT_TRUE(cleared.ok);
  EXPECT_EQ(cleared.value, nullptr);
  EXPECT_FALSE(has("openai"));
  EXPECT_TRUE(call("ai_clear_key", {{"provider", "openai"}}).ok);  // nothing left to remove
}

TEST_F(KeyStore, EntryOfOnlySpacesIsNoKey) {
  // As another keyring tool would leave it: untrimmed, under the same service and account.
  ASSERT_FALSE(platform::store_secret(key_entry("anthropic"), "   "));
  EXPECT_FALSE(has("anthropic"));
  EXPECT_EQ(lookup_key("anthropic"), std::nullopt);
  // With only blanks stored, the completion's value is the sentence asking for a key, as if no
  // entry existed.
  EXPECT_EQ(call("ai_complete", {{"config", {{"provider", "anthropic"}}},
                                 {"system", ""},
                                 {"messages", {{{"role", "user"}, {"content", "hi"}}}}})
                .value,
            "Add your Anthropic API key in Settings → AI.");
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "anthropic"}}).ok);
}

TEST_F(KeyStore, LengthLimitIn16BitUnits) {
  std::string emoji;
  // 640 copies of a four-byte UTF-8 sequence; utf16_length counts each as 2 units, so the string
  // is 1280 units, the same count as 1280 ASCII bytes.
  for (int i = 0; i < 640; ++i) emoji += "\xF0\x9F\x94\x91";  // each one a surrogate pair
  struct Case {
    const char* name;
    std::string key;
    bool accepted;
  };
  // The limit sits between 1280 and 1281 units: 1280 units take 2560 bytes in UTF-16, the figure
  // the refusal names. The case wrapped in spaces passes because trimming comes before the count.
  const std::vector<Case> cases = {
      {"1280 ASCII", std::string(1280, 'k'), true},
      {"1281 ASCII", std::string(1281, 'k'), false},
      {"1280 ASCII inside spaces", "  " + std::string(1280, 'k') + "  ", true},
      {"640 surrogate pairs", emoji, true},
      {"640 surrogate pairs and one more", emoji + "k", false},
  };
  for (const auto& c : cases) {
    auto out = call("ai_set_key", {{"provider", "limit"}, {"key", c.key}});
    EXPECT_EQ(out.ok, c.accepted) << c.name;
    // A refusal carries the keychain's own text behind the save sentence.
    if (!c.accepted)
      EXPECT_EQ(out.value,
                "Couldn't save the key to the system keychain: Attribute 'password encoded as UTF-16' is longer than "
                "platform limit of 2560 chars")
          << c.name;
  }
  // The emoji string was the last accepted key; the refused attempt after it left it in place.
  EXPECT_EQ(lookup_key("limit"), emoji);
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "limit"}}).ok);
}

// Any control character inside a key, tab, NUL and DEL included, is refused with one sentence,
// while line breaks at either end are trimmed first, and punctuation and inner spaces are kept.
TEST_F(KeyStore, KeyWithAControlCharacterIsRefusedBeforeAnythingIsStored) {
  struct Case {
    const char* name;
    std::string key;
    std::optional<std::string> stored;  // nullopt: refused, the earlier key stays
  };
  const std::vector<Case> cases = {
      {"line feed inside", "sk-a\nX-Injected: yes", std::nullopt},
      {"carriage return inside", "sk-a\rX-Injected: yes", std::nullopt},
      {"CR LF inside", "sk-a\r\nX-Injected: yes", std::nullopt},
      {"NUL inside", std::string("sk-a\0b", 6), std::nullopt},
      {"tab inside", "sk-a\tb", std::nullopt},
      {"escape inside", "sk-a\x1b[0mb", std::nullopt},
      {"DEL at the end", "sk-a\x7f", std::nullopt},
      {"line break around it, as pasted", "\r\nsk-ok\r\n", "sk-ok"},
      {"the punctuation real keys use", "sk-proj-Ab_9.x~+/=:", "sk-proj-Ab_9.x~+/=:"},
      {"a space inside", "sk a", "sk a"},
  };
  for (const auto& c : cases) {
    // Storing a known key before every case makes a refusal visible, because the lookup must still
    // return sk-before.
    ASSERT_TRUE(call("ai_set_key", {{"provider", "ctl"}, {"key", "sk-before"}}).ok) << c.name;
    auto out = call("ai_set_key", {{"provider", "ctl"}, {"key", c.key}});
    EXPECT_EQ(out.ok, c.stored.has_value()) << c.name;
    if (!c.stored) EXPECT_EQ(out.value, "The key contains characters that can't be sent to the provider.") << c.name;
    EXPECT_EQ(lookup_key("ctl"), c.stored.value_or("sk-before")) << c.name;
  }
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "ctl"}}).ok);
}

// Entries written straight into the keyring bypass the refusal in ai_set_key, so reading them must
// still keep a line break out of every header.
TEST_F(KeyStore, StoredKeyWithAControlCharacterNeverReachesAHeader) {
  // Every request gets an empty model list, so ai_list_models succeeds with or without a key.
  test::LoopbackServer server(test::reply(200, R"({"data":[]})"));
  struct Case {
    const char* name;
    std::string stored;  // as another keyring tool could leave it
    std::string sent;    // the authorization header; empty when none
  };
  const std::vector<Case> cases = {
      {"CR LF and a header of its own", "sk-a\r\nX-Injected: yes", ""},
      {"line feed and a header of its own", "sk-a\nX-Injected: yes", ""},
      {"line feed at the end, as a shell leaves it", "sk-b\n", "Bearer sk-b"},
  };
  for (const auto& c : cases) {
    // A trailing line feed is trimmed on reading, while an inner one makes the entry read as no
    // key.
    ASSERT_FALSE(platform::store_secret(key_entry("compatible"), c.stored)) << c.name;
    EXPECT_EQ(has("compatible"), !c.sent.empty()) << c.name;
    const nlohmann::json config = {{"provider", "compatible"}, {"baseUrl", server.url() + "/v1"}};
    // Listing still succeeds without a key; the request just goes out with no authorization
    // header.
    EXPECT_TRUE(call("ai_list_models", {{"config", config}}).ok) << c.name;
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty()) << c.name;
    EXPECT_EQ(requests.back().header("authorization"), c.sent) << c.name;
    EXPECT_FALSE(requests.back().has_header("x-injected")) << c.name;
  }
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "compatible"}}).ok);
}

// The environment points both provider base URLs at the loopback server; the one reply body holds
// a content array, a choices array and an empty model list, so every call below gets "ok".
TEST_F(KeyStore, KeysReachTheProvidersAndAreReadForEveryRequest) {
  test::LoopbackServer server(test::reply(200, R"({"content":[{"type":"text","text":"ok"}],)"
                                               R"("choices":[{"message":{"content":"ok"}}],"data":[]})"));
  test::ScopedEnv anthropic_base("ANTHROPIC_BASE_URL", server.url());
  test::ScopedEnv openai_base("OPENAI_BASE_URL", server.url() + "/v1");
  const nlohmann::json messages = {{{"role", "user"}, {"content", "hi"}}};
  auto complete = [&](const nlohmann::json& config) {
    return call("ai_complete", {{"config", config}, {"system", ""}, {"messages", messages}});
  };

  // Stored as "first" after trimming, which request 0 must carry exactly.
  ASSERT_TRUE(call("ai_set_key", {{"provider", "anthropic"}, {"key", " first "}}).ok);
  EXPECT_EQ(complete({{"provider", "anthropic"}}).value, "ok");
  // Replacing the key between two completions shows it is looked up per request: request 1 carries
  // "second".
  ASSERT_TRUE(call("ai_set_key", {{"provider", "anthropic"}, {"key", "second"}}).ok);
  EXPECT_EQ(complete({{"provider", "anthropic"}}).value, "ok");
  ASSERT_TRUE(call("ai_set_key", {{"provider", "openai"}, {"key", "sk-oa"}}).ok);
  EXPECT_TRUE(call("ai_list_models", {{"config", {{"provider", "openai"}}}}).ok);
  // The compatible provider takes its base from the config; the trailing slash still yields
  // /v1/chat/completions.
  EXPECT_EQ(complete({{"provider", "compatible"}, {"model", "m"}, {"baseUrl", server.url() + "/v1/"}}).value, "ok");

  auto requests = server.requests();
  // Four requests in call order: two Anthropic completions, the OpenAI model list, then the
  // compatible completion.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].header("x-api-key"), "first");
  EXPECT_EQ(requests[1].header("x-api-key"), "second");
  EXPECT_EQ(requests[2].target, "/v1/models");
  EXPECT_EQ(requests[2].header("authorization"), "Bearer sk-oa");
  EXPECT_EQ(requests[3].target, "/v1/chat/completions");
  EXPECT_FALSE(requests[3].has_header("authorization"));  // no key stored for "compatible"
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "anthropic"}}).ok);
  ASSERT_TRUE(call("ai_clear_key", {{"provider", "openai"}}).ok);
}

// The process that owns the secret service's bus name in this session.
std::optional<pid_t> secret_service_pid() {
  // Asks the bus daemon through gdbus which process owns the org.freedesktop.secrets name.
  platform::ChildSpec spec;
  spec.program = "gdbus";
  spec.args = {"call",     "--session", "--dest",   "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
               "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.secrets"};
  auto ran = platform::run_child(spec);
  auto* exit = std::get_if<platform::ChildExit>(&ran);
  // A child that could not start or exited non-zero gives no pid.
  if (!exit || exit->code != 0) return std::nullopt;
  const std::string prefix = "(uint32 ";  // the answer reads "(uint32 1234,)"
  // rfind from position 0 matches only at the start, so this is a prefix test.
  if (exit->out.rfind(prefix, 0) != 0) return std::nullopt;
  // strtol stops at the comma after the digits; text without digits yields 0.
  const long pid = std::strtol(exit->out.c_str() + prefix.size(), nullptr, 10);
  // Rejects 0 from a failed parse and also 1, so the test never stops either process.
  if (pid <= 1) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// SIGSTOP freezes the service while it keeps its bus name, so calls wait instead of failing at
// once, and each must give up at the given limit.
TEST_F(KeyStore, ServiceThatNeverAnswersGivesUpAtTheTimeLimit) {
  auto pid = secret_service_pid();
  ASSERT_TRUE(pid);
  // Only a successful stop is followed by the guard below.
  ASSERT_EQ(::kill(*pid, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    // Sends SIGCONT when the test leaves scope, also after a failed ASSERT, so the frozen service
    // never outlives the test.
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{*pid};
  const std::chrono::milliseconds limit(300);
  // Setting wraps the storage error in the save sentence, and the 300 ms limit shows in the text.
  EXPECT_EQ(set_key("stalled", "k", limit).error(),
            "Couldn't save the key to the system keychain: Couldn't access platform secure storage: The secret service "
            "did not answer within 300 milliseconds");
  // A lookup that times out reads as no key rather than as an error.
  EXPECT_EQ(lookup_key("stalled", limit), std::nullopt);
  // Clearing reports the storage error without the save sentence.
  EXPECT_EQ(clear_key("stalled", limit).error(),
            "Couldn't access platform secure storage: The secret service did not answer within 300 milliseconds");
}

// Runs the built binary as a child so its environment can point the session bus at a socket path
// inside an empty folder.
TEST(NoSecretService, SentencesWhenTheStoreCannotBeReached) {
  test::TempFolder nowhere("nobus");
  auto call = [&](const std::string& command, const std::string& args) {
    platform::ChildSpec spec;
    spec.program = TARN_BINARY;
    spec.args = {"call", command, args};
    spec.env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nowhere / "bus"}, {"DISPLAY", std::nullopt}};
    // Each answer is the JSON value printed on standard output, followed by a line feed.
    return std::get<platform::ChildExit>(platform::run_child(spec)).out;
  };
  EXPECT_EQ(call("ai_set_key", R"({"provider":"openai","key":"sk"})"),
            "\"Couldn't save the key to the system keychain: Couldn't access platform secure storage: Could not "
            "connect: No such file or directory\"\n");
  EXPECT_EQ(call("ai_clear_key", R"({"provider":"openai"})"),
            "\"Couldn't access platform secure storage: Could not connect: No such file or directory\"\n");
  // Checking for a key does not fail without a store; it answers false.
  EXPECT_EQ(call("ai_has_key", R"({"provider":"openai"})"), "false\n");
}

// Each provider gets an account of its own under one shared service. utf16_length counts 16-bit
// units: é and € count as one each, a four-byte UTF-8 sequence as two.
TEST(KeyStoreNames, EntryAndUtf16Length) {
  auto entry = key_entry("anthropic");
  EXPECT_EQ(entry.service, "app.tarn.desktop");
  EXPECT_EQ(entry.account, "ai-anthropic");
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("é€"), 2u);
  EXPECT_EQ(utf16_length("\xF0\x9F\x94\x91"), 2u);
}

}  // namespace
}  // namespace tarn::ai
