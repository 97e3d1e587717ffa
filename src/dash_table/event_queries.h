// What the table knows of a period's MPD events and of the in-band event streams that the
// adaptation sets and representations declare. The only write into the table is the delivered
// flag of an event: an event is handed out at most once for the life of the table that holds it.
//
// Periods are addressed by index as DashPb_Table_getCurPeriod counts them.
//
// No lock: the callers hold the controller mutex; the references handed out point into the table
// and stay valid only while that mutex is held and the table is not replaced.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "zavdash/events.h"

namespace zavdash {

// An event with a non-zero duration lasts at least this long.
inline constexpr uint64_t kMinimumEventDurationMs = 250;

}  // namespace zavdash

extern "C" {

// The identity of an in-band event-stream declaration; the texts are the table's.
typedef struct IZAV_DASH_INBAND_EVENT_INFO_T {
  const char* pu1SchemeIdUri;
  const char* pu1Value;
  const char* pu1Id;
  uint32_t u4Reserved;
  uint32_t u4Level;  // 0 declared by the adaptation set, 1 by the representation
} IZAV_DASH_INBAND_EVENT_INFO_T;

// Fills the caller's cleared `cue` with the first undelivered event of the period at
// `periodIndex` that is due at `curTimeMs` and marks it delivered. Nothing is due at position 0
// when bit 0 of `ntpLive` is set. Texts that do not fit the cue are left out; the event is still
// delivered. 0 delivered; 1 the period has no event stream or no event is due; 4 bad handle,
// missing cue, no table, presentation or period.
uint32_t IZavDashPb_Ctrl_GetEventStream(uint32_t handle, int32_t periodIndex, uint64_t curTimeMs,
                                        IZAV_DASH_EVENT_CUE_T* cue, uint8_t ntpLive);

// `*hasEventStream` is 1 and `*eventStreams` the period's event-stream array when the period at
// `periodIndex` (empty periods skipped) has event streams, else 0 and untouched. `unused` is
// neither read nor written. 0; 1 no presentation or period; 4 bad handle, missing output or no
// table.
uint32_t IZavDashPb_Table_GetCurrentEventStream(uint32_t handle, int32_t periodIndex,
                                                uint32_t* hasEventStream, void* unused,
                                                IZAV_DASH_EVENTSTREAM_T** eventStreams);

// Whether the adaptation set of `trackType` (0 video, 1 audio, 2 subtitle), or else its
// representation, declares in-band event streams. `*found` is cleared first; on a find it is 1,
// `*declarations` grows by the number declared and `info`, when given, describes the first one.
// 0 found; 1 not found; 4 bad handle or no table.
uint32_t IZavDashPb_Table_GetCurrentInbandEvent(uint32_t handle, int32_t periodIndex,
                                                uint32_t adaptationSetIndex,
                                                uint32_t representationIndex, uint32_t trackType,
                                                uint32_t* found, uint32_t* declarations,
                                                IZAV_DASH_INBAND_EVENT_INFO_T* info);
}
