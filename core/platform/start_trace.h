#pragma once

namespace tarn::platform {

// When TARN_START_TRACE is set, writes `tarn-start <ms> <phase>` to standard error: the
// steady clock's milliseconds (the clock a launcher outside reads too) as the phase is reached.
// Benchmarks read these to tell where a launch spends its time. Safe from any thread.
void mark_start_phase(const char* phase);

}  // namespace tarn::platform
