#pragma once

#include <cstddef>
#include <functional>

namespace tarn::platform {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to finish.
// Returns false, without running `work`, when the system cannot create such a thread.
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tarn::platform
