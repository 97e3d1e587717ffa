// Presentation- and period-level facts for the control side, and the two facts that the control
// side records in the table object: the DASH type with the dynamic flag, and the MPD anchor.
//
// Results: 0 answered; 1 no presentation, no (first) period, no period at the index, a missing
// text buffer, or no parental rating; 4 a handle of 4 or more or no table object, unless an
// operation says otherwise. Period indices follow DashPb_Table_getCurPeriod; empty periods are
// not skipped. Text outputs are buffers of at least 1024 bytes.
//
// No lock: the callers hold the controller mutex, which also orders the anchor writes against the
// segment lookup that reads them.
#pragma once

#include <cstdint>

#include "runtime/export.h"
#include "zavdash/parental_rating.h"
#include "zavdash/track_records.h"

extern "C" {

// The table object's dynamic flag (low 8 bits) and DASH type. Both expect a handle with a table;
// for any other handle the setter stores nothing and the getter answers 0.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetDashType(uint32_t handle, uint8_t isDynamic,
                                                    int32_t dashType);
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetDashType(uint32_t handle);

// With `present` not 0 stores the anchor flag 1 and `timeMs`; else clears the flag and keeps the
// stored time.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetMpdAnchor(uint32_t handle, uint8_t present,
                                                      int32_t timeMs);

// availabilityStartTime in ms plus the first period's start, in ms since 1970.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetStartDate(uint32_t handle, double* startDateMs);
// @publishTime in seconds since 1970, 0 when absent.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetPublishTime(uint32_t handle, uint64_t* publishTimeS);
// The presentation duration in ms; all bits set when the MPD gives none.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetPresentationDuration(uint32_t handle,
                                                                 uint64_t* durationMs);

// The media kinds of the presentation: 0x1 video, 0x2 audio, 0x4 subtitles, each when some period
// has sets of the kind. 1 also for no table object.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetEnginePlayFlag(uint32_t handle,
                                                           uint32_t* enginePlayFlag);

// 0 when the period at the index carries a parental rating, copied into `rating` unless that is
// null; 1 when it does not or cannot be found.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetCurrentPeriodParetalRating(
    uint32_t handle, int32_t period, IZAV_DASH_PARENTALRATING_T* rating);

// The period's content identifier and id, and the MPD's content identifier and mrsUrl: at most
// 1023 characters, the rest of the first 1023 bytes cleared, terminated.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getPeriodCI(uint32_t handle, int32_t period, char* text);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getPeriodID(uint32_t handle, int32_t period, char* text);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getMPDCI(uint32_t handle, char* text);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getMPDmrsUrl(uint32_t handle, char* text);

// Fills the caller's cleared record: the first 32 periods in order and the presentation duration
// (0 when none). Fields the record keeps unused are not written.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getMPDInfo(uint32_t handle, IZAV_DASH_PB_MPD_INFO_T* info);
}
