// The segment lookup: for a handle, a track type, a URL kind and a presentation time, which
// segment the player fetches next, from which URL and byte range, and with which timing.
//
// A player request makes one media lookup (`reuse` 0), which finds the period, chooses the
// adaptation set and representation and caches that choice, then an index and an initialisation
// lookup (`reuse` 1) that take the cached choice. Results are kLookupOk and the other
// zavdash::LookupResult values; the request record keeps whatever was written before a failure.
//
// No lock: the caller holds the controller mutex for the whole player request, since the lookup
// cache is process-wide.
#pragma once

#include <cstdint>

#include "dash_table/lookup_record.h"

extern "C" {

// `xlink` may be null; it must be cleared by the caller and is written only for the result
// kLookupXlinkOnRequest (its position, actuate mode and an href shorter than its buffer).
int32_t IZavDashPb_Table_lookup(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup, uint32_t reuse,
                                IZAV_DASH_XLINK_ENTRY_T* xlink);

// Clears the 1024-byte `key` and writes "%d-%d-%d" of the three indices into it.
void DashPb_Table_assembleEntryKey(char* key, int32_t periodIndex, int32_t adaptIndex,
                                   int32_t repIndex);
}
