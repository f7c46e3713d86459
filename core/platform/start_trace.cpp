/*
 * Prints startup phase timing marks to standard error only when the trace variable was set at the
 * first call.
 */
#include "platform/start_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tarn::platform {

void mark_start_phase(const char* phase) {
  // Read once, so setting the variable later has no effect.
  static const bool tracing = std::getenv("TARN_START_TRACE") != nullptr;
  if (!tracing) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(now).count();
  std::fprintf(stderr, "tarn-start %.1f %s\n", ms, phase);
}

}  // namespace tarn::platform
