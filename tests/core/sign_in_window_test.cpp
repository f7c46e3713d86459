/*
 * Tests the sign-in window commands through the `Dispatcher`. With no window registered,
 * `open_auth_window` only checks the address, focus reports false and close reports null. With a
 * window, checked addresses reach it, a null title becomes "Sign in", an open failure is wrapped
 * in a sentence, and focus and close pass on the window's own answers. `FakeSignInWindow` records
 * each open under a mutex and returns whatever error the test has set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "bridge/dispatcher.h"
#include "sign_in/sign_in_window.h"

namespace tarn::sign_in {
namespace {

using nlohmann::json;

// A window that records what it was asked to open and answers as told.
class FakeSignInWindow final : public SignInWindow {
 public:
  // Records every open that reaches the window, then returns `open_error`, where nullopt means the
  // open succeeded.
  std::optional<std::string> open(const std::string& url, const std::string& title) override {
    std::lock_guard lock(m);
    opened.emplace_back(url, title);
    return open_error;
  }
  bool focus() override { return true; }
  // A fixed text, so the test can see that close passes the window's answer through unchanged.
  std::optional<std::string> close() override { return "the window is gone"; }

  std::mutex m;
  std::vector<std::pair<std::string, std::string>> opened;
  std::optional<std::string> open_error;
};

TEST(SignInWindow, WithoutWindowsTheAddressIsOnlyChecked) {
  Dispatcher d;
  register_all_commands(d);
  // A valid address with a null title succeeds, and the command's value is null.
  EXPECT_EQ(d.call("open_auth_window", {{"url", "https://example.com/login"}, {"title", nullptr}}).value, nullptr);
  const auto refused = d.call("open_auth_window", {{"url", "https://"}, {"title", "x"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "That doesn't look like a web link.");
  EXPECT_EQ(d.call("focus_auth_window", json::object()).value, false);
  EXPECT_EQ(d.call("close_auth_window", json::object()).value, nullptr);
}

TEST(SignInWindow, AFaceWithWindowsGetsCheckedAddressesAndTheDefaultTitle) {
  auto window = std::make_shared<FakeSignInWindow>();
  Dispatcher d;
  register_all_commands(d, window);

  EXPECT_TRUE(d.call("open_auth_window", {{"url", "https://example.com/a"}, {"title", nullptr}}).ok);
  EXPECT_TRUE(d.call("open_auth_window", {{"url", "https://example.com/b"}, {"title", "New token · example.com"}}).ok);
  // A leading space makes the address invalid, so it never reaches the window and is missing from
  // the recorded list.
  EXPECT_EQ(d.call("open_auth_window", {{"url", " https://example.com/c"}, {"title", nullptr}}).value,
            "That doesn't look like a web link.");
  window->open_error = "no display";
  EXPECT_EQ(d.call("open_auth_window", {{"url", "https://example.com/d"}, {"title", nullptr}}).value,
            "Couldn't open the sign-in window (no display).");
  // Address d is recorded even though its open failed, because the error came from the window
  // itself.
  EXPECT_EQ(window->opened, (std::vector<std::pair<std::string, std::string>>{
                                {"https://example.com/a", "Sign in"},
                                {"https://example.com/b", "New token · example.com"},
                                {"https://example.com/d", "Sign in"}}));
  EXPECT_EQ(d.call("focus_auth_window", json::object()).value, true);
  EXPECT_EQ(d.call("close_auth_window", json::object()).value, "the window is gone");
}

}  // namespace
}  // namespace tarn::sign_in
