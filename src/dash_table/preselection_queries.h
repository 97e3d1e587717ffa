// The preselections of a period as the control side sees them: their count and description, the
// active preselection, applying one to the handle's audio, the audio information for the player
// back-end, and the action text that tells an MPEG-H decoder which preselection to render.
//
// Results: 0 done; 1 a table part is missing or no period contains the time; 4 invalid argument
// (10001 for the two counts).
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/export.h"
#include "zavdash/preselection.h"

extern "C" {

// The preselection count of the period that contains `timeMs`.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetCurPeriodPreSelectNum(uint32_t handle, uint64_t timeMs,
                                                                  uint32_t* count);
// The preselection count of the period at `periodIndex` (past the end: the last period).
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetCurPeriodPreSelectNumEX(uint32_t handle,
                                                                    int32_t periodIndex,
                                                                    uint32_t* count);
// Describes preselection `index` of the period that contains `timeMs`; the Role text of the
// table's record is left lower-cased. 1 as well for an index past the period's preselections.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getPreselection(uint32_t handle, uint64_t timeMs,
                                                         uint16_t index,
                                                         IZAV_DASH_PRESELECTION_INFO_T* info);
// The active preselection index, -1 (all one bits) until one is set after opening.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetPreselect_ActiveIndex(uint32_t handle, uint32_t* index);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetPreselect_ActiveIndex(uint32_t handle, uint32_t index);
// Makes the audio sets that the description's components name, in the period that contains
// `timeMs`, the handle's audio, with the description's tag and codecs. 1 with the audio unchanged
// when no audio set is named.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetPreSelection(uint32_t handle, uint64_t timeMs,
                                                         const IZAV_DASH_PRESELECTION_INFO_T* info);
// The applied audio: the set count, three set indices (-1 in unused slots), the tag and the
// codecs text into a buffer of 64 bytes.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetAudioPreSelectInfo(uint32_t handle, uint32_t* count,
                                                               uint32_t* indices, uint32_t* tag,
                                                               char* codecs);
// Writes the MPEG-H preselection action for `paramInt` into `text` (at most 112 bytes with the
// terminator; callers give 1024).
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_CombineAction(uint32_t handle, char* text,
                                                       uint32_t paramInt);
}
