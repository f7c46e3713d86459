/*
 * Checks run_on_thread_with_stack. The work must run on a thread other than the caller's, and that
 * thread's stack size, read back with pthread_getattr_np, must be at least the 8 MiB asked for. A
 * size no thread can get must return false with nothing run.
 */
#include "platform/big_stack_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <thread>

namespace tarn::platform {
namespace {

TEST(BigStackThread, RunsTheWorkOnAnotherThreadWithTheAskedStack) {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  std::thread::id worker;
  std::size_t stack = 0;
  ASSERT_TRUE(run_on_thread_with_stack(kStack, [&] {
    worker = std::this_thread::get_id();
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }));
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_GE(stack, kStack);
}

TEST(BigStackThread, ReportsAThreadItCannotCreateAndRunsNothing) {
  bool ran = false;
  EXPECT_FALSE(run_on_thread_with_stack(SIZE_MAX / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tarn::platform
