/*
 * Tests the bridge's text handling: read_json with read_command_call, the launch-key checks on a
 * request head and on a message, and answer_text's splicing of an Outcome into the answer object.
 * It also checks, through the built binary, how the `call` face reads duplicate fields.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/call_text.h"
#include "platform/child_process.h"

namespace tarn {
namespace {

using Keys = std::vector<std::string>;

TEST(CallText, ReadsACallAndTheFirstKeyItsArgumentsGiveTwice) {
  struct Case {
    const char* name;
    std::string text;
    const char* member;
    bool read;             // whether a call is read at all
    nlohmann::json args;   // when read
    Keys repeated;         // when read
  };
  const nlohmann::json config = {{"provider", "none"}};
  // A repeated key inside the arguments still yields the call, with repeated_key naming the path
  // to the first repeat found. A repeat among the call's own fields, the member or the message's
  // other fields yields nothing. In `the first of several`, a.x repeats inside the first `a`
  // before `a` itself repeats, so the path is {a, x}, and the later `a` gives the value 2. The
  // same key in sibling objects is no repeat.
  const std::vector<Case> cases = {
      {"arguments left out", R"({"cmd":"c"})", nullptr, true, nlohmann::json::object(), {}},
      {"one key in two objects", R"({"cmd":"c","args":{"a":{"k":1},"b":{"k":1}}})", nullptr, true,
       {{"a", {{"k", 1}}}, {"b", {{"k", 1}}}}, {}},
      {"a record's field twice", R"({"cmd":"c","args":{"config":{"provider":"none","provider":"none"}}})", nullptr,
       true, {{"config", config}}, {"config", "provider"}},
      {"an argument twice", R"({"cmd":"c","args":{"path":"/a","path":"/a"}})", nullptr, true, {{"path", "/a"}},
       {"path"}},
      {"a field twice in a list", R"({"cmd":"c","args":{"m":[{"role":"user","role":"user"}]}})", nullptr, true,
       {{"m", {{{"role", "user"}}}}}, {"m", "role"}},
      {"the first of several", R"({"cmd":"c","args":{"a":{"x":1,"x":1},"a":2}})", nullptr, true, {{"a", 2}},
       {"a", "x"}},
      {"in a message's member", R"({"key":"k","call":{"cmd":"c","args":{"p":1,"p":1}}})", "call", true,
       {{"p", 1}}, {"p"}},
      {"the name twice", R"({"cmd":"c","cmd":"d","args":{}})", nullptr, false, {}, {}},
      {"the arguments twice", R"({"cmd":"c","args":{},"args":{}})", nullptr, false, {}, {}},
      {"the member twice", R"({"call":{"cmd":"c"},"call":{"cmd":"c"}})", "call", false, {}, {}},
      {"another field of the message twice", R"({"key":"k","key":"k","call":{"cmd":"c"}})", "call", false, {}, {}},
      {"arguments not an object", R"({"cmd":"c","args":[]})", nullptr, false, {}, {}},
      {"no name", R"({"args":{}})", nullptr, false, {}, {}},
      {"not an object", R"(["c"])", nullptr, false, {}, {}},
      {"not JSON", R"({"cmd":"c")", nullptr, false, {}, {}},
  };
  for (const auto& c : cases) {
    const auto message = read_json(c.text);
    // A member name picks the call out of the message, and nullptr reads the message itself as the
    // call.
    const auto call = message ? read_command_call(*message, c.member) : std::nullopt;
    ASSERT_EQ(call.has_value(), c.read) << c.name;
    if (!call) continue;
    EXPECT_EQ(call->name, "c") << c.name;
    EXPECT_EQ(call->args, c.args) << c.name;
    EXPECT_EQ(call->repeated_key, c.repeated) << c.name;
  }
}

TEST(CallText, ARequestHeadCarriesTheKeyOnlyByteForByteAndOnce) {
  const std::string key = "t0p(s3cr3t]key.%41x";
  const std::string line = "POST /api/invoke HTTP/1.1\r\nHost: 127.0.0.1:1\r\n";
  // The header name matches in any case, and surrounding tabs and spaces are dropped from its
  // value. Each of these gives false: a value written with other escapes, a repeated header, a
  // longer header name, the key text in the request line, or no header at all.
  const std::vector<std::pair<std::string, bool>> cases = {
      {line + "X-Tarn-Key: t0p(s3cr3t]key.%41x\r\n\r\n", true},
      {line + "x-tarn-key:\t t0p(s3cr3t]key.%41x \r\nContent-Length: 0\r\n\r\n", true},
      {line + "X-Tarn-Key: t0p(s3cr3t]key.Ax\r\n\r\n", false},
      {line + "X-Tarn-Key: %74%30%70%28%73%33%63%72%33%74%5D%6B%65%79%2E%25%34%31%78\r\n\r\n", false},
      {line + "X-Tarn-Key: t0p(s3cr3t]key.%41x\r\nX-Tarn-Key: t0p(s3cr3t]key.%41x\r\n\r\n", false},
      {line + "X-Tarn-Keys: t0p(s3cr3t]key.%41x\r\n\r\n", false},
      {"POST /X-Tarn-Key: t0p(s3cr3t]key.%41x\r\n\r\n", false},
      {line + "\r\n", false},
  };
  for (const auto& [head, carries] : cases) EXPECT_EQ(head_carries_launch_key(head, key), carries) << head;
}

TEST(CallText, AMessageCarriesTheKeyOnlyByteForByteAndOnce) {
  const std::string key = "t0p(s3cr3t]key.%41x";
  // The key must be the message's only `key` field and a string equal byte for byte; a second copy
  // refuses even when one copy matches.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"key":"t0p(s3cr3t]key.%41x"})", true},
      {R"({"key":"t0p(s3cr3t]key.Ax"})", false},
      {R"({"key":"t0p(s3cr3t]key.%41"})", false},
      {R"({"key":"t0p(s3cr3t]key.%41x","key":"t0p(s3cr3t]key.%41x"})", false},
      {R"({"key":"wrong","key":"t0p(s3cr3t]key.%41x"})", false},
      {R"({"key":["t0p(s3cr3t]key.%41x"]})", false},
      {R"(["t0p(s3cr3t]key.%41x"])", false},
  };
  for (const auto& [text, carries] : cases) EXPECT_EQ(carries_launch_key(*read_json(text), key), carries) << text;
}

TEST(CallText, AnswersAreSplicedAroundTheOutcomesText) {
  // Object members keep their order, JSON text passes as written, an id comes first when given,
  // and a byte in the error that is not valid UTF-8 becomes U+FFFD.
  EXPECT_EQ(answer_text(Outcome::success({{"b", 1}, {"a", 2}})), R"({"ok":true,"value":{"b":1,"a":2}})");
  EXPECT_EQ(answer_text(Outcome::success_json_text("[1, 2]")), R"({"ok":true,"value":[1, 2]})");
  EXPECT_EQ(answer_text(Outcome::failure("It \"failed\".")), R"({"ok":false,"error":"It \"failed\"."})");
  EXPECT_EQ(answer_text(7, Outcome::success()), R"({"id":7,"ok":true,"value":null})");
  EXPECT_EQ(answer_text(nullptr, Outcome::failure("bad \xff")), "{\"id\":null,\"ok\":false,\"error\":\"bad \xEF\xBF\xBD\"}");
}

TEST(CallText, TheCallFaceReadsItsArgumentsTheSameWay) {
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", "ai_list_models", R"({"config":{"provider":"none","provider":"none"}})"};
  const auto run = platform::run_child(spec);
  ASSERT_TRUE(std::holds_alternative<platform::ChildExit>(run));
  const auto& exit = std::get<platform::ChildExit>(run);
  // The child prints the rejection as a JSON string and exits with code 1.
  EXPECT_EQ(exit.code, 1);
  EXPECT_EQ(exit.out, "\"Invalid argument `config` for command `ai_list_models`: duplicate field `provider`\"\n");
}

}  // namespace
}  // namespace tarn
