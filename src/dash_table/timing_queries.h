// Small questions about the periods and the timing of a handle's presentation: total duration,
// adaptation-set counts, the period at a time, the container kind, whether the first period
// starts late, whether the period being played has changed, and T0. Times are milliseconds.
//
// No lock: the callers hold the controller mutex, which also guards the track-index record.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// The total duration of an open-ended live presentation.
inline constexpr uint64_t kOpenEndedDurationMs = UINT64_MAX;

}  // namespace zavdash

extern "C" {

// `*durationMs` receives the end of the last period, cut to the presentation duration when that
// is given and shorter, or kOpenEndedDurationMs for a dynamic presentation without a duration
// unless both the DASH type and the availability end are set. Notes in the table whether the
// presentation is dynamic. 0; 1 no presentation or no period (output 0 for the latter); 4 bad
// handle, missing output or no table.
uint32_t IZavDashPb_Table_GetTotalDuration(uint32_t handle, uint64_t* durationMs);

// `*count` receives the number of adaptation sets of `kind` (0 video, 1 audio, 2 subtitle) in the
// period at `periodIndex`, empty periods skipped. 0; 1 no such period (count 0); 4 bad handle,
// kind, index or output, or no table or presentation.
uint32_t IZavDashPb_Table_GetAdaptNumberonPeriod(uint32_t handle, int32_t kind, int32_t periodIndex,
                                                 uint32_t* count);

// The first period from `period` on with start <= timeMs < start + duration, or null.
IZAV_DASH_PERIOD_T* DashPb_Table_getCurPeriodEx(IZAV_DASH_PERIOD_T* period, uint64_t timeMs);

// `*mediaType` receives 11 for ISO BMFF, 3 for MPEG-2 TS, else 0. 0; 4 bad handle, missing
// output or no table.
uint32_t IZavDashPb_Table_container(uint32_t handle, uint32_t* mediaType);

// 1 when the first period starts after 0, 0 when it starts at 0 or there is none; 4 without
// table or presentation.
uint32_t IZavDashPb_Table_isSameMpd(uint32_t handle);

// 1 when the period containing `timeMs` (both ends included) differs from the last reported one
// and `report` asks for it to be reported, the change being recorded; 1 also without table. For a
// dynamic table a period counts as changed only when its id differs, or, for periods without an
// id, its start. 0 otherwise; the first call records the first period.
uint32_t IZavDashPb_Table_IsPeriodChanged(uint32_t handle, uint64_t timeMs, uint8_t report);

// The start of the presentation in ms, 0 on any failure.
uint64_t IZavDashPb_Table_getT0Tm(uint32_t handle);
}
