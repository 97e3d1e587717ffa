// The description of one track for the application: its language record, the channel
// configuration label of an audio set with its length, and the @id of an adaptation set.
//
// Results: 0 answered; 1 no period at the index, a set index not below the kind's set count, or
// no label to copy; 4 a handle of 4 or more, a missing output, a refused track type, or no table
// or presentation. Period indices follow DashPb_Table_getCurPeriod; empty periods are not skipped.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/export.h"
#include "zavdash/track_records.h"

extern "C" {

// Fills the language record of set `index` of track type 0 video, 1 audio or 2 subtitle. Only
// sets fields, never clears one; nothing is written on a failure. The kind is the set's own,
// unless a role rule makes it captions (2), description (3), main description (5) or subtitle (7).
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetLangsByIdx(uint32_t handle, uint32_t type,
                                                       int32_t period, uint32_t index,
                                                       IZAV_DASH_PB_LANG_INFO_T* info);

// The length in characters of the label that IZavDashPb_Table_GetLabelbyIdx copies for audio set
// `set`: its own channel configuration text, else the longest of its representations' texts; 0
// when none has one. A buffer of this size plus one holds the label for every representation.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetAudioLabelSizeByIdx(uint32_t handle, int32_t period,
                                                                uint32_t set, uint32_t* size);
// Copies the channel configuration text of audio set `set`, else that of its representation
// `rep`, with its terminator and never longer than IZavDashPb_Table_GetAudioLabelSizeByIdx gives
// for the set. 1 when neither has one.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetLabelbyIdx(uint32_t handle, int32_t period,
                                                       uint32_t set, uint32_t rep, char* text);

// The @id of set `set` of track type 0, 1 or 2 (-1 when absent, as an unsigned value). 1 for any
// other type.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetAdpSetIdNo(uint32_t handle, uint32_t type,
                                                      int32_t period, uint32_t set, uint32_t* id);
}
