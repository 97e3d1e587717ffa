// Search by time in a representation's linked segment list. The list stays the record of truth;
// beside it a private index of the segments in list order is built on first use, so that a
// request for the day's last segment costs a binary search and not a walk of the whole list.
//
// Lists are in time order and their segments do not overlap, so the end of each segment is not
// below the end of the one before it.
//
// Each playback keeps indices of its own, over the table that it had when they were built: they
// are dropped when that table is replaced or released, and nothing that another playback does
// touches them.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// The first segment from `from` on whose start equals `units` or whose end lies beyond it: the
// segment that holds the time, or the next one after a gap. Null when every segment ends at or
// before the time. `from` lies in the current table of `handle`.
IZAV_DASH_SEGMENT_T* find_segment_from(uint32_t handle, IZAV_DASH_SEGMENT_T* from, uint64_t units);

// The segment from `from` on that holds the time: its start equals `units`, or `units` lies
// strictly inside it. Null in a gap or past the end.
IZAV_DASH_SEGMENT_T* find_holding_segment(uint32_t handle, IZAV_DASH_SEGMENT_T* from,
                                          uint64_t units);

// The last segment of the list that starts at `from`; null for none.
IZAV_DASH_SEGMENT_T* last_segment(uint32_t handle, IZAV_DASH_SEGMENT_T* from);

// End of a segment in timescale units, saturating.
uint64_t segment_end(const IZAV_DASH_SEGMENT_T& segment);

// Drops the indices of every playback whose table is no longer the one they were built over;
// called whenever a table is replaced or released.
void drop_stale_segment_indices();

}  // namespace zavdash
