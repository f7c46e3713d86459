/*
 * Tests Dispatcher, which maps a command name to a builder. The builder reads typed arguments
 * through ArgReader and returns a CommandBody that later yields an Outcome. sample_dispatcher
 * registers three commands that share a run counter. This lets the tests tell an argument fault,
 * which must stop before the body, from a body that ran. Faults come back with ok false and a
 * sentence naming the command and key, a throwing body becomes a task panic text, and two calls
 * may be in flight at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "bridge/dispatcher.h"

namespace tarn {
namespace {

Dispatcher sample_dispatcher(int* runs) {
  Dispatcher d;
  // The builder reads every argument before returning the body, so a bad argument fails the call
  // while runs stays unchanged; only the returned lambda increments it.
  d.add("get_log", [runs](ArgReader& a) -> CommandBody {
    auto path = a.string("path");
    auto limit = a.u32("limit");
    return [=] {
      ++*runs;
      return Outcome::success(path + ":" + std::to_string(limit));
    };
  });
  d.add("mixed", [](ArgReader& a) -> CommandBody {
    auto files = a.string_list("files");
    auto start = a.optional_string("start");
    auto force = a.boolean("force");
    return [=] { return Outcome::success({{"files", files}, {"start", start.value_or("<none>")}, {"force", force}}); };
  });
  // The body throws instead of returning, to check that the exception becomes a failed Outcome.
  d.add("boom", [](ArgReader&) -> CommandBody { return []() -> Outcome { throw std::runtime_error("kaput"); }; });
  return d;
}

TEST(Dispatcher, ArgumentFaultsNameTheKeyAndCommandAndRunNothing) {
  int runs = 0;
  auto d = sample_dispatcher(&runs);
  struct Case {
    nlohmann::json args;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {{{"path", "/tmp"}}, "missing field `limit`"},
      {{{"path", "/tmp"}, {"limit", -1}}, "invalid value: integer `-1`, expected u32"},
      {{{"path", "/tmp"}, {"limit", 4294967296LL}}, "invalid value: integer `4294967296`, expected u32"},
      {{{"path", "/tmp"}, {"limit", "10"}}, "invalid type: string \"10\", expected u32"},
      {{{"path", "/tmp"}, {"limit", 1.5}}, "invalid type: floating point `1.5`, expected u32"},
      {{{"path", 7}, {"limit", 1}}, "invalid type: integer `7`, expected a string"},
  };
  // Each case breaks exactly one argument, and the text must name the command, the fault and the
  // key.
  for (const auto& c : cases) {
    auto out = d.call("get_log", c.args);
    ASSERT_FALSE(out.ok) << c.args;
    const auto text = out.value.get<std::string>();
    EXPECT_NE(text.find("get_log"), std::string::npos) << text;
    EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    // Works out to `path` when path is a number and `limit` in every other case, matching the one
    // argument each case breaks.
    const std::string key = c.args.contains("limit") && !c.args["path"].is_number() ? "`limit`" : (c.args["path"].is_number() ? "`path`" : "`limit`");
    EXPECT_NE(text.find(key), std::string::npos) << text;
  }
  // None of the six faulty calls reached the body; the valid call below runs it once and returns
  // path and limit joined by a colon.
  EXPECT_EQ(runs, 0);
  auto ok = d.call("get_log", {{"path", "/tmp"}, {"limit", 5}});
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.value, "/tmp:5");
  EXPECT_EQ(runs, 1);
}

TEST(Dispatcher, AKeyTheCallsTextGaveTwiceIsTheFaultOfTheArgumentHoldingItAndRunsNothing) {
  int runs = 0;
  auto d = sample_dispatcher(&runs);
  // The third field is the key the call's text repeated, as a path from the argument down; the
  // fault names the first element as the argument and the last as the field, so
  // {"path","inner","field"} blames `path` with duplicate `field`.
  CommandCall call{"get_log", {{"path", "/tmp"}, {"limit", 5}}, {"limit"}};
  EXPECT_EQ(d.call(call).value, "Invalid argument `limit` for command `get_log`: duplicate field `limit`");
  call.repeated_key = {"path", "inner", "field"};
  EXPECT_EQ(d.call(call).value, "Invalid argument `path` for command `get_log`: duplicate field `field`");
  call.name = "no_such_thing";
  // An unknown name is reported ahead of the repeated key.
  EXPECT_EQ(d.call(call).value, "Unknown command: no_such_thing");
  EXPECT_EQ(runs, 0);
}

TEST(Dispatcher, ListsOptionalsAndBooleans) {
  int runs = 0;
  auto d = sample_dispatcher(&runs);
  // A null `start` reads as absent, so the body substitutes the placeholder.
  auto out = d.call("mixed", {{"files", {"a", "b"}}, {"start", nullptr}, {"force", true}});
  EXPECT_EQ(out.value.dump(), R"({"files":["a","b"],"start":"<none>","force":true})");
  auto bad = d.call("mixed", {{"files", {"a", 1}}, {"force", true}});
  EXPECT_NE(bad.value.get<std::string>().find("`files`"), std::string::npos);
  auto not_bool = d.call("mixed", {{"files", nlohmann::json::array()}, {"force", "yes"}});
  EXPECT_NE(not_bool.value.get<std::string>().find("`force`"), std::string::npos);
}

TEST(Dispatcher, UnknownCommandAndFailingWorker) {
  int runs = 0;
  auto d = sample_dispatcher(&runs);
  EXPECT_EQ(d.call("no_such_thing", nlohmann::json::object()).value, "Unknown command: no_such_thing");
  auto boom = d.call("boom", nlohmann::json::object());
  EXPECT_FALSE(boom.ok);
  const auto text = boom.value.get<std::string>();
  // rfind from position 0 checks that the text starts with "task ".
  EXPECT_EQ(text.rfind("task ", 0), 0u);
  EXPECT_NE(text.find(" panicked with message kaput"), std::string::npos);
}

TEST(Dispatcher, TwoCallsInFlightBothComplete) {
  // The first call waits until the second one has run: with a single worker this would hang.
  std::mutex m;
  std::condition_variable cv;
  bool second_done = false;
  Dispatcher d;
  d.add("slow", [&](ArgReader&) -> CommandBody {
    return [&] {
      std::unique_lock lock(m);
      // Waits at most ten seconds for fast to set the flag; a timeout yields false instead of
      // hanging the test.
      const bool ok = cv.wait_for(lock, std::chrono::seconds(10), [&] { return second_done; });
      return Outcome::success(ok);
    };
  });
  d.add("fast", [&](ArgReader&) -> CommandBody {
    return [&] {
      {
        std::lock_guard lock(m);
        second_done = true;
      }
      cv.notify_all();
      return Outcome::success("fast");
    };
  });
  // slow starts on another thread and blocks inside its body, so fast must run while slow is still
  // in flight.
  auto first = std::async(std::launch::async, [&] { return d.call("slow", nlohmann::json::object()); });
  auto second = d.call("fast", nlohmann::json::object());
  EXPECT_EQ(second.value, "fast");
  EXPECT_EQ(first.get().value, true);
}

TEST(Dispatcher, AppVersionIsRegistered) {
  Dispatcher d;
  register_all_commands(d);
  EXPECT_EQ(d.call("app_version", nlohmann::json::object()).value, "0.2.0");
}

}  // namespace
}  // namespace tarn
