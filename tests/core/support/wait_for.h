#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tarn::test {

// Whether `condition` comes to hold within `limit`. It is checked again as soon as this thread
// gets the processor back, never after a pause of a fixed length, so a slow machine only makes
// the wait longer, not the answer different.
inline bool holds_within(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace tarn::test
