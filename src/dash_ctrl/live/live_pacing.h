// What the live refresh thread keeps of each record besides the record itself: when it last
// looked at it and the update period that the MPD itself gives. Under the controller mutex.
#pragma once

#include <cstdint>

namespace zavdash {

inline constexpr const char kLiveThreadFunction[] = "DashPb_Dynamic_Thread_Main";

// Monotonic milliseconds.
uint64_t pacing_clock_ms();

// The MPD's own update period of the handle's record, as the refresh or the re-arm last took it.
// An early refresh asked for by lowering `update_period` is a one-time request: after every
// attempt the record gets this period back.
void note_own_update_period(uint32_t handle, uint64_t period_s);
void restore_own_update_period(uint32_t handle);
// Ends an attempt on the record, and a record's activity: the period comes back and the request
// flags are cleared, the in-band update request too, so that a record counts as requested only
// until its refresh has been tried.
void end_refresh_attempt(uint32_t handle);

// Takes up a record that a new playback activated; a record seen before is left alone.
void adopt_record(uint32_t handle);
// Unrequested passes of one record are this far apart at least.
inline constexpr uint64_t kLeastPassSpacingMs = 1000;
void note_pass(uint32_t handle);
// How long an unrequested pass of the record must still wait; 0 when it may run now.
uint64_t pass_spacing_left_ms(uint32_t handle);

}  // namespace zavdash
