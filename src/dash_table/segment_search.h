// Search by time in a representation's linked segment list. The list stays the record of truth;
// beside it a private index of the segments in list order is built on first use, so that a
// request for the day's last segment costs a binary search and not a walk of the whole list.
//
// Lists are in time order and their segments do not overlap, so the end of each segment is not
// below the end of the one before it.
//
// No lock: the callers hold the controller mutex. The index is cleared with the lookup cache
// whenever a table is replaced or released.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// The first segment from `from` on whose start equals `units` or whose end lies beyond it: the
// segment that holds the time, or the next one after a gap. Null when every segment ends at or
// before the time.
IZAV_DASH_SEGMENT_T* find_segment_from(IZAV_DASH_SEGMENT_T* from, uint64_t units);

// The segment from `from` on that holds the time: its start equals `units`, or `units` lies
// strictly inside it. Null in a gap or past the end.
IZAV_DASH_SEGMENT_T* find_holding_segment(IZAV_DASH_SEGMENT_T* from, uint64_t units);

// The last segment of the list that starts at `from`; null for none.
IZAV_DASH_SEGMENT_T* last_segment(IZAV_DASH_SEGMENT_T* from);

// End of a segment in timescale units, saturating.
uint64_t segment_end(const IZAV_DASH_SEGMENT_T& segment);

// Forgets every index built so far.
void clear_segment_index();

}  // namespace zavdash
