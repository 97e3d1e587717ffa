/* Records that the track and stream operations fill for the application: the track language
 * record, the video information, the buffer status and the MPD information record. Their byte
 * layouts are the application's and are checked below; the records hold no pointer, so the checks
 * hold on every word size. Valid C and C++. */
#ifndef ZAVDASH_TRACK_RECORDS_H
#define ZAVDASH_TRACK_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "zavdash/layout_check.h"

#define IZAV_DASH_PB_LANG_TEXT_LEN 36
#define IZAV_DASH_PB_PERIOD_ID_LEN 10
#define IZAV_DASH_PB_MAX_PERIOD_INFO 32

#ifdef __cplusplus
extern "C" {
#endif

/* One track as the application sees it. The table only sets fields, never clears one. */
typedef struct IZAV_DASH_PB_LANG_INFO_T {
  uint32_t u4Index;             /* the track index asked for (audio and subtitle) */
  uint32_t u4Kind;              /* track kind code */
  uint8_t fgAudioDescription;   /* broadcast-mix audio description (audio) */
  uint8_t fgTranslation;        /* dubbed main track (audio) */
  uint8_t fgPreselSupplemental; /* preselection component by SupplementalProperty (audio) */
  uint8_t fgPreselEssential;    /* preselection component by EssentialProperty (audio) */
  uint32_t u4SelectionPriority; /* @selectionPriority (audio) */
  uint32_t u4Reserved;
  char au1Language[IZAV_DASH_PB_LANG_TEXT_LEN];     /* @lang, at most 35 characters */
  char au1AudioChannel[IZAV_DASH_PB_LANG_TEXT_LEN]; /* channel configuration, at most 35 */
  uint32_t u4AdaptationSetId;                       /* @id, filled by the caller */
} IZAV_DASH_PB_LANG_INFO_T;

/* One period of the MPD information record. */
typedef struct IZAV_DASH_PB_PERIOD_INFO_T {
  char au1PeriodId[IZAV_DASH_PB_PERIOD_ID_LEN]; /* at most 9 characters */
  uint8_t au1Unused0[6];
  uint64_t u8PeriodStartMs;
  uint64_t u8PeriodDurationMs;
  uint8_t u1Valid; /* 1 for an entry that describes a period */
  uint8_t au1Unused1[7];
} IZAV_DASH_PB_PERIOD_INFO_T;

/* The periods of a presentation, the first 32 in order, and its duration. */
typedef struct IZAV_DASH_PB_MPD_INFO_T {
  IZAV_DASH_PB_PERIOD_INFO_T atPeriodInfo[IZAV_DASH_PB_MAX_PERIOD_INFO];
  uint8_t u1Reserved;
  uint8_t au1Unused[7];
  uint64_t u8PresentationDurationMs; /* 0 when the MPD gives none */
} IZAV_DASH_PB_MPD_INFO_T;

/* The video track being played: what the player back-end tells of it, and the track's kind and
 * @id. Bytes marked unused are never written. */
typedef struct IZAV_DASH_PB_VIDEO_INFO_T {
  uint32_t vid_info[5]; /* words 0 to 4 of the back-end's video track information */
  uint8_t vid_flag;     /* its byte 20 */
  uint8_t au1Unused0[3];
  uint32_t vid_extra; /* its word at byte 24 */
  uint32_t kind;      /* track kind code, as in IZAV_DASH_PB_LANG_INFO_T */
  uint8_t au1Unused1[8];
  uint32_t adaptation_set_id; /* the video adaptation set's @id */
} IZAV_DASH_PB_VIDEO_INFO_T;

/* The player back-end's buffer status, its first three words widened, and its fullness. The
 * application reads it packed to 28 bytes. */
#pragma pack(push, 4)
typedef struct IZAV_DASH_PB_BUFFER_STATUS_T {
  uint64_t au8BufferInfo[3];
  uint32_t u4Fullness;
} IZAV_DASH_PB_BUFFER_STATUS_T;
#pragma pack(pop)

#ifdef __cplusplus
}
#endif

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_VIDEO_INFO_T) == 44, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_VIDEO_INFO_T, vid_flag) == 20,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_VIDEO_INFO_T, vid_extra) == 24,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_VIDEO_INFO_T, kind) == 28, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_VIDEO_INFO_T, adaptation_set_id) == 40,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_BUFFER_STATUS_T) == 28, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_BUFFER_STATUS_T, u4Fullness) == 24,
                     "the application's layout");

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_LANG_INFO_T) == 96, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_LANG_INFO_T, fgAudioDescription) == 8,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_LANG_INFO_T, u4SelectionPriority) == 12,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_LANG_INFO_T, au1Language) == 20,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_LANG_INFO_T, au1AudioChannel) == 56,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_LANG_INFO_T, u4AdaptationSetId) == 92,
                     "the application's layout");

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_PERIOD_INFO_T) == 40, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_PERIOD_INFO_T, u8PeriodStartMs) == 16,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_PERIOD_INFO_T, u8PeriodDurationMs) == 24,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_PERIOD_INFO_T, u1Valid) == 32,
                     "the application's layout");

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_MPD_INFO_T) == 1296, "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MPD_INFO_T, u1Reserved) == 1280,
                     "the application's layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MPD_INFO_T, u8PresentationDurationMs) == 1288,
                     "the application's layout");

#endif /* ZAVDASH_TRACK_RECORDS_H */
