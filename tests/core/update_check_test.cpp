/*
 * Tests check_for_update against a local HTTP server that replies with a fixed status and body and
 * records each request. Successful answers are reduced to the current version plus a latest object
 * with fields in a fixed order, and failures come back as sentences. Two tests run the built
 * binary through tarn call: one reads the address from TARN_UPDATE_URL, and the AuthorSite fixture
 * gives open_author_site a throwaway desktop whose only browser writes the address it receives to
 * a named pipe.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <sys/stat.h>

#include "platform/child_process.h"
#include "store/update_check.h"
#include "support/loopback_server.h"
#include "support/named_pipe.h"
#include "support/temp_folder.h"

namespace tarn::store {
namespace {

using test::LoopbackServer;
using test::reply;
using test::TempFolder;

TEST(UpdateCheck, SuccessShapeAndRequest) {
  LoopbackServer server(reply(200, R"({"url":"https://tarn.example/download","notes":["Faster","Fixes"],)"
                                   R"("date":"2026-11-02","version":"v0.3.0","extra":1})"));
  auto result = check_for_update(server.url() + "/latest.json");
  ASSERT_TRUE(result.ok()) << result.error();
  // Keys are rewritten in the order version, date, notes, url, and the unknown "extra" field is
  // dropped. current and the user agent both carry 0.2.0.
  EXPECT_EQ(result->dump(), R"({"current":"0.2.0","latest":{"version":"v0.3.0","date":"2026-11-02",)"
                            R"("notes":["Faster","Fixes"],"url":"https://tarn.example/download"}})");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/latest.json");
  EXPECT_EQ(requests[0].header("user-agent"), "Tarn/0.2.0");
}

TEST(UpdateCheck, OptionalFields) {
  LoopbackServer server(reply(200, R"({"version":"0.3.0","url":"https://x/","date":null,"notes":null})"));
  // A null date stays null, while null notes become an empty list.
  EXPECT_EQ(check_for_update(server.url())->dump(),
            R"({"current":"0.2.0","latest":{"version":"0.3.0","date":null,"notes":[],"url":"https://x/"}})");
}

TEST(UpdateCheck, FailureSentences) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain http link", 200, R"({"version":"0.3.0","url":"http://x/"})",
       "Unexpected download link in the update information."},
      {"upper-case scheme", 200, R"({"version":"0.3.0","url":"HTTPS://x/"})",
       "Unexpected download link in the update information."},
      {"server error", 500, "oops", "The Tarn website answered 500 Internal Server Error."},
      {"not found", 404, "", "The Tarn website answered 404 Not Found."},
      {"code without a reason", 599, "", "The Tarn website answered 599 <unknown status code>."},
      {"not JSON", 200, "<html>",
       "Unexpected update information (parse error at line 1, column 1: syntax error while parsing value - invalid "
       "literal; last read: '<')."},
      {"version missing", 200, R"({"url":"https://x/"})", "Unexpected update information (missing field `version`)."},
      {"url missing", 200, R"({"version":"1"})", "Unexpected update information (missing field `url`)."},
      {"notes of the wrong type", 200, R"({"version":"1","url":"https://x/","notes":[1]})",
       "Unexpected update information (field `notes`: expected a list of strings, found a number in it)."},
      {"version a number", 200, R"({"version":0.3,"url":"https://x/"})",
       "Unexpected update information (field `version`: expected a string, found a number)."},
  };
  for (const auto& c : cases) {
    LoopbackServer server(reply(c.status, c.body));
    // Each case gets a new server, so each call sees only its own reply.
    EXPECT_EQ(check_for_update(server.url()).error(), c.expected) << c.name;
  }
}

TEST(UpdateCheck, UnreachableSite) {
  std::string closed;
  {
    // The server stops at the end of this block, leaving an address with nothing listening.
    LoopbackServer gone(reply(200, "{}"));
    closed = gone.url();
  }
  auto result = check_for_update(closed + "/latest.json");
  const std::string prefix = "Couldn't reach the Tarn website (";
  // The reason in the parentheses comes from the connection failure and can vary, so only the
  // fixed start and end are checked.
  EXPECT_EQ(result.error().substr(0, prefix.size()), prefix) << result.error();
  EXPECT_EQ(result.error().substr(result.error().size() - 2), ").");
}

TEST(UpdateCheck, AddressFromTheEnvironmentThroughTarnCall) {
  LoopbackServer server(reply(200, R"({"version":"0.3.0","url":"https://x/"})"));
  platform::ChildSpec spec;
  spec.program = TARN_BINARY;
  spec.args = {"call", "check_for_update"};
  spec.env = {{"TARN_UPDATE_URL", server.url() + "/release/latest.json"}};
  auto exit = std::get<platform::ChildExit>(platform::run_child(spec));
  EXPECT_EQ(exit.code, 0) << exit.out << exit.err;
  // Both sides are parsed, so spacing and key order in the child's output do not matter.
  EXPECT_EQ(nlohmann::json::parse(exit.out),
            nlohmann::json::parse(R"({"current":"0.2.0","latest":{"version":"0.3.0","date":null,"notes":[],"url":"https://x/"}})"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/release/latest.json");
}

// `tarn call open_author_site` in a desktop environment of its own, whose only web browser
// records the address it is given.
struct AuthorSite : testing::Test {
  TempFolder root{"desktop"};
  platform::ChildExit open_site() {
    platform::ChildSpec spec;
    spec.program = TARN_BINARY;
    spec.args = {"call", "open_author_site"};
    // HOME and each XDG folder point into the temporary root, so only files a test writes there
    // can name a browser. The D-Bus address keeps the child off any real session bus.
    spec.env = {{"HOME", root.path()},
                {"XDG_DATA_HOME", root / "data"},
                {"XDG_DATA_DIRS", root / "system-data"},
                {"XDG_CONFIG_HOME", root / "config"},
                {"XDG_CONFIG_DIRS", root / "system-config"},
                {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"BROWSER", std::nullopt}};
    return std::get<platform::ChildExit>(platform::run_child(spec));
  }
};

TEST_F(AuthorSite, OpensTheMakersPageInTheDefaultBrowser) {
  const std::string recorder = root / "record-url";
  const test::NamedPipe opened(root / "opened");
  // The script drops its inherited streams and then writes its first argument, without a newline,
  // into the named pipe, where read_message picks it up.
  test::write_file(recorder, "#!/bin/sh\nexec </dev/null >/dev/null 2>&1\nprintf '%s' \"$1\" > '" + opened.path() + "'\n");
  ::chmod(recorder.c_str(), 0755);
  test::write_file(root / "data/applications/fake-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + recorder +
                       " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
  test::write_file(root / "config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n");
  auto exit = open_site();
  EXPECT_EQ(exit.code, 0) << exit.out << exit.err;
  // The command prints JSON null on success.
  EXPECT_EQ(exit.out, "null\n");
  EXPECT_EQ(opened.read_message(), "https://tarn.app/");
}

TEST_F(AuthorSite, NoBrowserGivesTheSentence) {
  auto exit = open_site();
  EXPECT_EQ(exit.code, 1);
  // With no desktop files the open fails, and the sentence comes back as a JSON string with exit
  // code 1.
  EXPECT_EQ(exit.out, "\"Couldn't open the browser (Operation not supported).\"\n") << exit.err;
}

}  // namespace
}  // namespace tarn::store
