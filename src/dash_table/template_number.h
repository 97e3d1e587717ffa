// The $Number$ of a live SegmentTemplate request. Where a live playback stands decides the
// number: its first request and the first after an MPD update start from the wall clock or the
// request time, a period change from the wall clock, and every other request follows its time.
// The number is kept per handle and track type, so that playbacks never disturb each other's
// numbering.
//
// Numbers are computed in the representation's timescale units, so a duration that is not whole
// milliseconds does not drift.
//
// No lock: the caller holds the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/lookup_record.h"

extern "C" {

// Milliseconds since the period start of the number handed out at the last first play or MPD
// update, per handle and track type; the entry provider subtracts it from its live request times.
extern uint64_t g_start_number_time[zavdash::kHandleCount][zavdash::kTrackTypeCount];
// Per handle: 1 when a default presentation delay is assumed for an MPD without one.
extern uint8_t g_shoulddelay[zavdash::kHandleCount];

// A copy of the segment URL with the number written over its number span, allocated with the
// module allocator and owned by the caller; `*number` ← that number. Null when the URL has no
// number span, a position lookup fails or memory runs out. The segment belongs to the
// representation of the lookup cache, whose timescale applies; `periodStart` points to the
// period's start in ms.
char* DashPb_Table_replaceUrl(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup,
                              IZAV_DASH_SEGMENT_T* segment, uint64_t* number,
                              const uint64_t* periodStart, uint32_t periodChanged);

// Position from 0 of the first segment with start ≤ `timeMs` < start + duration, copied into
// `out`; past the end, the last one. -1 for a missing list or `out`.
int64_t DashPb_Table_findOffsetNumber(uint64_t timeMs, const IZAV_DASH_SEGMENT_T* list,
                                      IZAV_DASH_SEGMENT_T* out);

// Seconds: `delay` when not 0; else, when `shouldDelay` is 1, the larger of three segments and
// 12 s; else 0.
uint64_t DashPb_Table_adjustDelayTm(uint64_t delay, uint64_t durationMs, uint8_t shouldDelay);
}

namespace zavdash {

// The handle clock counts whole seconds of a raw clock whose seconds need not begin with the wall
// clock's, so it may read up to this much ahead of the server's clock.
inline constexpr uint64_t kHandleClockLeadMs = 1000;
// A segment duration in the table is cut to milliseconds; its real end may lie this much later.
inline constexpr uint64_t kDurationCutMs = 1;

// How far before the live point of the handle clock the newest segment produced whole begins:
// the one that holds the live point is still being made.
uint64_t live_edge_lag_ms(uint64_t segment_duration_ms);

// Forgets the numbering of the handle; the open operation calls it.
void reset_template_numbers(uint32_t handle);

}  // namespace zavdash
