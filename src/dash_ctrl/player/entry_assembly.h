// One answer of the segment lookup becomes one sub-entry of the player back-end's entry list: the
// segment URL is made absolute against the MPD's URL, then copied with its byte range, timing and
// key, and the playback's bookkeeping of what it has handed over is brought up to date.
//
// Locking: both run inside the entry provider with the controller mutex held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dash_table/lookup_record.h"
#include "dash_table/url_join.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// Resolves `url` against the absolute `base` into `out` (`size` bytes). An absolute `url` is
// copied as it is. False when `base` is not absolute, the result does not fit or does not parse;
// `out` is then empty.
bool resolve_against(const char* base, const char* url, char* out, size_t size);

}  // namespace zavdash

extern "C" {

// The back-end's profile code for the MPD's profile type.
uint32_t DashPb_mapProfile(uint32_t profileType);
// The back-end's subtitle type: 1 and 2 are kept, everything else is 0.
uint32_t DashPb_mapSubType(uint32_t subtitleType);

// Makes the URL at `lookup->pu1Url` absolute, rewriting it in place against the playback's MPD
// URL. 0 when it is absolute now, 1 when it cannot be made so (the URL is then untouched).
uint32_t DashPb_Handle_BaseUrl(IZAV_DASH_TABLE_LOOKUP_T* lookup, uint32_t handle);

// Appends the lookup's answer as the next sub-entry of `entry`. An answer of an unknown URL kind,
// with an empty URL, or to a full list adds nothing.
void DashPb_Copy_Data_To_Entry(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup,
                               IZAV_PB_CTRL_DASH_ENTRY_T* entry);
}
