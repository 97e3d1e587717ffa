// What the live refresh thread keeps of each record besides the record itself: when it last
// looked at it and the update period that the MPD itself gives. Under the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/log.h"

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
// Ends an attempt that failed in a way that the next download may put right: the next one is due as
// a requested one would be, the least spacing after this attempt's start, and the MPD's own period
// comes back after it.
void retry_refresh_soon(uint32_t handle);

// Takes up a record that a new playback activated; a record seen before is left alone. The
// activation counts as a download of the MPD, which the opening has just made.
void adopt_record(uint32_t handle);
// A download of the MPD, or a re-arm in its place, starts now.
void note_refresh_start(uint32_t handle);
// How long the next download of the record's MPD must still wait: the handle clock counts whole
// seconds, so that its due times alone can bring a download up to a second early. An unrequested
// one comes `period_s` (at least a second) after the start of the last; a requested one, or one
// whose period was lowered, a second after it at least.
uint64_t refresh_spacing_left_ms(uint32_t handle, uint64_t period_s, bool requested);
// Unrequested passes of one record are this far apart at least.
inline constexpr uint64_t kLeastPassSpacingMs = 1000;
void note_pass(uint32_t handle);
// How long an unrequested pass of the record must still wait; 0 when it may run now.
uint64_t pass_spacing_left_ms(uint32_t handle);

// Play, Seek and the period-offset seek of a SegmentTimeline presentation: when the window end
// `end_ms` lies fewer whole seconds past `target_ms` than the update period, the next refresh of
// an active record comes one second before it (at once when that is less than a second away), and
// the live refresh thread is woken. One attempt only: the MPD's own period comes back after it.
// The change is logged as `kind` on behalf of `function`.
void bring_refresh_forward(uint32_t handle, uint64_t end_ms, uint64_t target_ms,
                           const char* function, LogKind kind);

}  // namespace zavdash
