/* The event cue record: one MPD event as the control thread hands it to the application. The
 * application reads the record by byte offset, so its layout is fixed on every word size; the
 * caller clears it before each query, and the query leaves alone what it does not write. */
#ifndef ZAVDASH_EVENTS_H
#define ZAVDASH_EVENTS_H

#include <stddef.h>
#include <stdint.h>

#include "zavdash/layout_check.h"

#define IZAV_DASH_EVENT_CUE_DISPATCH_TYPE_LEN 128
#define IZAV_DASH_EVENT_CUE_MESSAGE_LEN 1024

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IZAV_DASH_EVENT_CUE_T {
  uint32_t u4TrackKind; /* 11 for an MPD event */
  uint8_t au1Reserved0[63];
  /* The stream's scheme, a blank and its value; empty when they do not fit. */
  char u1inBandMetadataTrackDispatchType[IZAV_DASH_EVENT_CUE_DISPATCH_TYPE_LEN];
  uint8_t au1Reserved1[1];
  uint32_t u4TrackMode; /* 1 */
  uint32_t u4EventId;
  uint8_t au1Reserved2[4];
  uint64_t u8CueStartMs;
  uint64_t u8CueEndMs;
  char au1MessageData[IZAV_DASH_EVENT_CUE_MESSAGE_LEN]; /* empty when the message does not fit */
  uint8_t u1CueReserved;
  uint8_t au1Reserved3[1039];
} IZAV_DASH_EVENT_CUE_T;

#ifdef __cplusplus
}
#endif

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_EVENT_CUE_T) == 2288, "cue record size");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u1inBandMetadataTrackDispatchType) == 67,
                     "cue dispatch type offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u4TrackMode) == 196, "cue track mode offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u4EventId) == 200, "cue event id offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u8CueStartMs) == 208, "cue start offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u8CueEndMs) == 216, "cue end offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, au1MessageData) == 224, "cue message offset");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_EVENT_CUE_T, u1CueReserved) == 1248, "cue reserved offset");

#endif /* ZAVDASH_EVENTS_H */
