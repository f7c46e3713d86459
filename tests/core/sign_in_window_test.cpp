#include <gtest/gtest.h>

#include <mutex>

#include "bridge/dispatcher.h"
#include "sign_in/sign_in_window.h"

namespace tarn::sign_in {
namespace {

using nlohmann::json;

TEST(SignInWindow, WithoutWindowsTheAddressIsOnlyChecked) {
  Dispatcher d;
  register_all_commands(d);
  EXPECT_EQ(d.call("open_auth_window", {{"url", "https://example.com/login"}, {"title", nullptr}}).value, nullptr);
  const auto refused = d.call("open_auth_window", {{"url", "https://"}, {"title", "x"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "That doesn't look like a web link.");
  EXPECT_EQ(d.call("focus_auth_window", json::object()).value, false);
  EXPECT_EQ(d.call("close_auth_window", json::object()).value, nullptr);
}

TEST(SignInWindow, AFaceWithWindowsGetsCheckedAddressesAndTheDefaultTitle) {
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> opened;
  std::optional<std::string> open_error;
  SignInWindowHost host;
  host.open = [&](const std::string& url, const std::string& title) {
    std::lock_guard lock(m);
    opened.emplace_back(url, title);
    return open_error;
  };
  host.focus = [] { return true; };
  host.close = [] { return std::optional<std::string>("the window is gone"); };
  Dispatcher d;
  register_all_commands(d);
  register_sign_in_window_commands(d, host);

  EXPECT_TRUE(d.call("open_auth_window", {{"url", "https://example.com/a"}, {"title", nullptr}}).ok);
  EXPECT_TRUE(d.call("open_auth_window", {{"url", "https://example.com/b"}, {"title", "New token · example.com"}}).ok);
  EXPECT_EQ(d.call("open_auth_window", {{"url", " https://example.com/c"}, {"title", nullptr}}).value,
            "That doesn't look like a web link.");
  open_error = "no display";
  EXPECT_EQ(d.call("open_auth_window", {{"url", "https://example.com/d"}, {"title", nullptr}}).value,
            "Couldn't open the sign-in window (no display).");
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"https://example.com/a", "Sign in"},
                                                                       {"https://example.com/b", "New token · example.com"},
                                                                       {"https://example.com/d", "Sign in"}}));
  EXPECT_EQ(d.call("focus_auth_window", json::object()).value, true);
  EXPECT_EQ(d.call("close_auth_window", json::object()).value, "the window is gone");
}

}  // namespace
}  // namespace tarn::sign_in
