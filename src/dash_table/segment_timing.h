// The times that live playback takes from the first segments of a presentation: the duration and
// start of the first media segment, the delay kept behind the first segment's availability
// (`g_ntp_offset`), and the window in which segments are available.
//
// The first track of a handle is found in the first period that has a video, audio or subtitle
// adaptation set: the first existing set of those kinds, in that order, its first representation
// and the head of that representation's media segments.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/handle.h"

extern "C" {

// Seconds, per handle, zero at process start: the delay behind the availability of the first
// segment that live playback keeps. Set by IZavDashPb_Table_GetNtpOffsetTime; the stop operation
// clears all four.
extern uint64_t g_ntp_offset[zavdash::kHandleCount];

// `*duration` ← the first segment's duration in ms. 0 done; 10001 for a handle of 4 or more or no
// `duration`; 1 when the table has no first segment.
uint32_t IZavDashPb_Table_GetSegmentDuration(uint32_t handle, uint64_t* duration);
// `*start` ← the first segment's start in whole seconds. Results as for the duration.
uint32_t IZavDashPb_Table_GetSegmentStartTime(uint32_t handle, uint64_t* start);
// Sets the handle's `g_ntp_offset`: the suggested presentation delay, at least 45 s; without one,
// three first segments, at most 45 s, or 0 while the presentation has not yet been available that
// long by the handle's clock. 0 done, 1 without a first segment.
uint32_t IZavDashPb_Table_GetNtpOffsetTime(uint32_t handle);
// The availability window in seconds: `*start` ← `g_ntp_offset` + availability start + first
// segment start; `*end` ← the availability end, else `*start` + the presentation duration, else
// all one bits. 0 done; 4 bad handle or a missing output; 1 without a table, presentation, period
// or first segment.
uint32_t IZavDashPb_Table_getAvaibleTime(uint32_t handle, uint64_t* start, uint64_t* end);
// `*offset` ← 0: the presentation time offset is not applied to live times. 0 done; 10001 for a
// bad handle or no `offset`; 1 when the table has no track.
uint32_t IZavDashPb_Table_getOffsetTimeMs(uint32_t handle, uint64_t* offset);
}

namespace zavdash {

// An availability start of IZavDashPb_Table_getAvaibleTime, or of a lookup, in the time base of
// the positions: without the first segment's start, which the positions hold already and which a
// sliding timeline moves on with every refresh. Unchanged when that start cannot be read.
uint64_t without_first_segment_start(uint32_t handle, uint64_t available_start_s);

}  // namespace zavdash
