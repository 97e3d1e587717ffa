// What the table tells the DRM side about the content protection of a presentation: whether any
// of it is protected, and copies of the Marlin content ids and PlayReady headers for the key flow.
//
// Both walk the periods in list order; within a period the kinds video, audio, subtitle,
// thumbnail; within a kind the adaptation sets in order, each set's own DRM record before those of
// its representations.
//
// No lock: the callers hold the controller mutex. The copies handed out are independent of the
// table.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// The number of pairs that the DRM flow provides; a presentation with more protected records
// gets none.
inline constexpr uint32_t kDrmInfoPairCapacity = 64;

}  // namespace zavdash

extern "C" {

// One protected record's copies for the key flow, owned by the caller: a Marlin part with one
// content id of at most 127 characters, a PlayReady part with its own header bytes; either may be
// null. Released with IZavDashPb_Table_free_Marlin_DRM(part, 1) and
// IZavDashPb_Table_free_PlayReady20_DRM(part, 1).
typedef struct IZAV_DASH_DRM_INFO_T {
  IZAV_DASH_MARLIN_DRM_T* ptMarlin;
  IZAV_DASH_PLAYREADY20_DRM_T* ptPlayReady20;
} IZAV_DASH_DRM_INFO_T;

// 0 when some DRM record of the presentation names a DRM kind; 1 when none does (also without
// table, presentation or period); 4 for a handle of 4 or more.
uint32_t IZavDashPb_Table_DrmExist(uint32_t handle);

// Fills `pairs` (kDrmInfoPairCapacity of them, cleared by the caller) with copies from the
// protected records and `*count` with the number filled. 0 done (count 0 without table,
// presentation or period); 4 for a handle of 4 or more or a missing output; 1 out of memory, or
// more protected records than the pairs hold, when every copy made so far is released again, the
// pairs are cleared and the count is not written.
uint32_t IZavDashPb_Table_getDRMInfo(uint32_t handle, IZAV_DASH_DRM_INFO_T* pairs, uint32_t* count);
}
