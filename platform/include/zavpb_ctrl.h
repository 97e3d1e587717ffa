/* The player back-end as the module drives it: one player per playback, addressed by a handle
 * that is never 0. The back-end downloads and plays the media; it asks the module for every
 * segment through the entry provider of its engine parameters and reports what happens through
 * the event callback. Every operation answers 0 on success and anything else on failure.
 *
 * Records shared with the module have fixed layouts; those holding pointers are checked on the
 * 32-bit television only. The back-end calls the entry provider and the event callback on threads
 * of its own, holding no lock of its own while it does; Close and Stop wait for callbacks of that
 * player that are running. */
#ifndef ZAVPB_CTRL_H
#define ZAVPB_CTRL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZAVPB_LAYOUT_CHECK(condition, text) static_assert(condition, text)
#else
#define ZAVPB_LAYOUT_CHECK(condition, text) _Static_assert(condition, text)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
#define ZAVPB_POINTER_LAYOUT_CHECK(condition, text) ZAVPB_LAYOUT_CHECK(condition, text)
#else
#define ZAVPB_POINTER_LAYOUT_CHECK(condition, text) ZAVPB_LAYOUT_CHECK(1, text)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Stream types and events ---------------------------------------------------------------- */

#define IZAV_PB_CTRL_STREAM_VIDEO 2u
#define IZAV_PB_CTRL_STREAM_AUDIO 3u
#define IZAV_PB_CTRL_STREAM_SUBTITLE 4u

typedef enum IZAV_PB_CTRL_EVENT {
  IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE = 2,
  IZAV_PB_CTRL_EVENT_BUFFER_UNDERFLOW = 3,
  IZAV_PB_CTRL_EVENT_PLAYBACK_ERROR = 6,
  IZAV_PB_CTRL_EVENT_EOS = 7,
  IZAV_PB_CTRL_EVENT_PLAY_DONE = 9,
  IZAV_PB_CTRL_EVENT_TIMESEEK_DONE = 11,
  IZAV_PB_CTRL_EVENT_BITRATE_CHANGE = 27,
  IZAV_PB_CTRL_EVENT_VIDEO_CHANGE_DONE = 31,
  IZAV_PB_CTRL_EVENT_AUDIO_CHANGE_DONE = 32,
  IZAV_PB_CTRL_EVENT_PIXEL_INFO = 42,
  IZAV_PB_CTRL_EVENT_VID_INFO = 43,
  IZAV_PB_CTRL_EVENT_AUDIO_SWITCH = 51,
  IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES = 58,
  IZAV_PB_CTRL_EVENT_DOWNLOAD_FONT_ERR = 60,
  IZAV_PB_CTRL_EVENT_BUFFERING = 61,
  IZAV_PB_CTRL_EVENT_BASETIME_UPDATE = 0x100D,
  IZAV_PB_CTRL_EVENT_EMSG_INFO = 0x101B,
  IZAV_PB_CTRL_EVENT_PARSE_ERROR = 0x101D,
  IZAV_PB_CTRL_EVENT_PREPARED_DONE = 0x101E,
  IZAV_PB_CTRL_EVENT_PREBUFFER_READY = 0x1028,
  IZAV_PB_CTRL_EVENT_PTS_UPDATE = 0x1029
} IZAV_PB_CTRL_EVENT;

/* ---- The segment entry list ----------------------------------------------------------------- */

#define IZAV_PB_CTRL_DASH_URL_SIZE 1024
#define IZAV_PB_CTRL_DASH_ENTRY_KEY_SIZE 1024
#define IZAV_PB_CTRL_DASH_SUBENTRY_COUNT 3

/* Kinds of a sub-entry; a media sub-entry carries its stream type. */
#define IZAV_PB_CTRL_DASH_KIND_INIT 0u
#define IZAV_PB_CTRL_DASH_KIND_INDEX 1u

typedef struct IZAV_PB_CTRL_DASH_ENTRY_REQ_T {
  uint64_t u8Bitrate;      /* measured download rate, bit/s */
  uint64_t u8BufferTimeMs; /* buffered media of the stream */
  uint64_t u8PreBitRate;   /* rate of the previous request */
} IZAV_PB_CTRL_DASH_ENTRY_REQ_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_DASH_ENTRY_REQ_T) == 24, "request record size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_REQ_T, u8BufferTimeMs) == 8,
                   "request record u8BufferTimeMs");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_REQ_T, u8PreBitRate) == 16,
                   "request record u8PreBitRate");

typedef struct IZAV_PB_CTRL_DASH_SUBENTRY_T {
  uint32_t u4Kind;
  uint8_t au1Reserved0[4];
  uint64_t u8Bitrate;
  uint64_t u8StartTime; /* ms */
  uint64_t u8Duration;  /* ms */
  uint64_t u8RangeFirst;
  uint64_t u8RangeLast;
  uint32_t u4UrlLen;
  uint8_t au1Reserved1[4];
  int64_t repoffsetMs;
  char url[IZAV_PB_CTRL_DASH_URL_SIZE];
  uint8_t au1Reserved2[132];
  uint8_t fgAligned;
  char entryKey[IZAV_PB_CTRL_DASH_ENTRY_KEY_SIZE];
  uint8_t au1Reserved3[3];
  uint32_t u4SubtitleType;
  uint8_t au1Reserved4[4];
} IZAV_PB_CTRL_DASH_SUBENTRY_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_DASH_SUBENTRY_T) == 2256, "sub-entry size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u8Bitrate) == 8, "sub-entry u8Bitrate");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u8StartTime) == 16,
                   "sub-entry u8StartTime");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u8Duration) == 24,
                   "sub-entry u8Duration");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u8RangeFirst) == 32,
                   "sub-entry u8RangeFirst");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u8RangeLast) == 40,
                   "sub-entry u8RangeLast");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u4UrlLen) == 48, "sub-entry u4UrlLen");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, repoffsetMs) == 56, "sub-entry offset");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, url) == 64, "sub-entry url");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, fgAligned) == 1220, "sub-entry aligned");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, entryKey) == 1221, "sub-entry key");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_SUBENTRY_T, u4SubtitleType) == 2248,
                   "sub-entry subtitle type");

typedef struct IZAV_PB_CTRL_DASH_ENTRY_T {
  uint32_t u4StreamType;
  uint32_t u4EntryNum; /* 0 to 3, filled in order: media, index, initialisation */
  IZAV_PB_CTRL_DASH_SUBENTRY_T atSubEntry[IZAV_PB_CTRL_DASH_SUBENTRY_COUNT];
  uint64_t u8AvailStartTime; /* s */
  uint64_t u8AvailEndTime;   /* s; all ones when none */
  uint32_t u4MaxRateCode;
  uint8_t fgEos; /* the stream has ended */
  uint8_t au1Reserved0[3];
  uint32_t u4Profile;
  uint8_t au1Reserved1[4];
} IZAV_PB_CTRL_DASH_ENTRY_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_DASH_ENTRY_T) == 6808, "entry list size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, u4EntryNum) == 4, "entry list u4EntryNum");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, atSubEntry) == 8, "entry list atSubEntry");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, u8AvailEndTime) == 6784,
                   "entry list u8AvailEndTime");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, u4MaxRateCode) == 6792,
                   "entry list u4MaxRateCode");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, u8AvailStartTime) == 6776,
                   "entry list availability");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, fgEos) == 6796, "entry list end flag");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_DASH_ENTRY_T, u4Profile) == 6800, "entry list profile");

/* The module's answer to a segment request: 0 the call completed (an empty list without fgEos
 * means "ask again later"), -1 the request cannot be handled. `audioIndex` is -1 when the
 * back-end wants no particular audio adaptation set. */
typedef int32_t (*IZAV_PB_CTRL_DASH_ENTRY_FCT)(uint32_t pbHandle, IZAV_PB_CTRL_DASH_ENTRY_T* entry,
                                               uint32_t streamType,
                                               const IZAV_PB_CTRL_DASH_ENTRY_REQ_T* req,
                                               uint64_t timeMs, int32_t audioIndex);

/* The module's event callback; `tag` is the word registered with it. 0 handled or ignored, -1
 * refused. Pointer data are valid during the call only. */
typedef int32_t (*IZAV_PB_CTRL_EVENT_FCT)(uint32_t event, uint32_t* tag, uint64_t datum);

typedef int32_t (*IZAV_PB_CTRL_SUBTITLE_FCT)(uint32_t pbHandle, uint32_t event, uintptr_t data1,
                                             uintptr_t data2);
typedef void (*IZAV_PB_CTRL_EME_FCT)(uint32_t pbHandle, uint32_t event, uintptr_t data1,
                                     uintptr_t data2);

/* ---- Records of the open, the engine set-up and the events ------------------------------------
 */

typedef struct IZAV_PB_CTRL_OPEN_INFO_T {
  char au1StreamName[16]; /* "multi_virt_strm1" to "3", or empty */
  uint8_t au1Reserved[8];
} IZAV_PB_CTRL_OPEN_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_OPEN_INFO_T) == 24, "open record size");

typedef struct IZAV_PB_CTRL_ENGINE_PARAM_T {
  uint32_t u4PlayFlag; /* 0x1 video, 0x2 audio, 0x4 subtitle; 0 pre-buffers only */
  uint8_t au1Reserved0[8];
  uint32_t u4ContainerType; /* 11 MP4, 3 MPEG-2 TS, 0 other */
  IZAV_PB_CTRL_DASH_ENTRY_FCT pEntryFct;
  uint8_t au1Reserved1[12];
  uint64_t u8TotalDuration; /* ms; all ones for a live presentation without one */
  uint32_t u4BufferSize;
  uint8_t au1Reserved2[44];
  uint32_t u4CustCase;
  uint8_t au1Reserved3[4];
} IZAV_PB_CTRL_ENGINE_PARAM_T;
ZAVPB_POINTER_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_ENGINE_PARAM_T) == 96, "engine parameters size");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENGINE_PARAM_T, pEntryFct) == 16,
                           "engine parameters entry provider");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENGINE_PARAM_T, u4ContainerType) == 12,
                           "engine parameters u4ContainerType");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENGINE_PARAM_T, u4BufferSize) == 40,
                           "engine parameters u4BufferSize");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENGINE_PARAM_T, u8TotalDuration) == 32,
                           "engine parameters duration");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENGINE_PARAM_T, u4CustCase) == 88,
                           "engine parameters customer case");

/* Datum of IZAV_PB_CTRL_EVENT_EMSG_INFO: one emsg box found in a segment. */
typedef struct IZAV_PB_CTRL_EMSG_INFO_T {
  uint32_t type; /* stream type of the segment that carried the box */
  char schemeIdUri[128];
  char value[16];
  uint32_t timescale;
  uint32_t presentation_time_delta;
  uint32_t event_duration;
  uint32_t id;
  char message_data[128];
  char entryKey[IZAV_PB_CTRL_DASH_ENTRY_KEY_SIZE];
} IZAV_PB_CTRL_EMSG_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_EMSG_INFO_T) == 1316, "emsg record size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, schemeIdUri) == 4, "emsg record schemeIdUri");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, value) == 132, "emsg record value");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, timescale) == 148, "emsg record timescale");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, id) == 160, "emsg record id");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, message_data) == 164,
                   "emsg record message_data");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_EMSG_INFO_T, entryKey) == 292, "emsg record entryKey");

/* Datum of IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES. */
typedef struct NETWORK_ERR_INFO {
  uint32_t code; /* HTTP status, or another error number of the back-end */
  uint32_t stream_type;
  char url[IZAV_PB_CTRL_DASH_URL_SIZE];
} NETWORK_ERR_INFO;
ZAVPB_LAYOUT_CHECK(sizeof(NETWORK_ERR_INFO) == 1032, "network error size");
ZAVPB_LAYOUT_CHECK(offsetof(NETWORK_ERR_INFO, url) == 8, "network error url");

/* Datum of IZAV_PB_CTRL_EVENT_PARSE_ERROR: the URL of the content starts at byte 24. */
typedef struct IZAV_PB_CTRL_PARSE_ERR_INFO_T {
  uint8_t au1Reserved[24];
  char url[IZAV_PB_CTRL_DASH_URL_SIZE];
} IZAV_PB_CTRL_PARSE_ERR_INFO_T;
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_PARSE_ERR_INFO_T, url) == 24, "parse error url");

typedef struct IZAV_DASH_PB_HTTPS_AUTH_T {
  const char* pu1CaFile;
  uint32_t u4Reserved; /* 0 */
} IZAV_DASH_PB_HTTPS_AUTH_T;
ZAVPB_POINTER_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_HTTPS_AUTH_T) == 8, "server authentication size");

typedef struct IZAV_PB_CTRL_RECT_T {
  uint32_t au4Words[4];
} IZAV_PB_CTRL_RECT_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_RECT_T) == 16, "rectangle size");

#define IZAV_PB_CTRL_EXTRA_INFO_PAUSE_AT_END 13u
typedef struct IZAV_PB_CTRL_EXTRA_INFO_T {
  uint32_t u4Type;
  uint8_t au1Value[28];
} IZAV_PB_CTRL_EXTRA_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_EXTRA_INFO_T) == 32, "extra information size");

/* ---- Encrypt information -------------------------------------------------------------------- */

#define IZAV_PB_CTRL_ENCRYPT_MODE_NONE 0u
#define IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN 2u
#define IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX 5u
#define IZAV_PB_CTRL_ENCRYPT_MODE_CENC 14u
#define IZAV_PB_CTRL_ENCRYPT_MODE_EME 15u
#define IZAV_PB_CTRL_ENCRYPT_MODE_EME_CLEARKEY 16u
#define IZAV_PB_CTRL_ENCRYPT_MODE_EME_PLAYREADY 17u
#define IZAV_PB_CTRL_ENCRYPT_MODE_EME_WIDEVINE 18u
#define IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT 17

typedef struct IZAV_PB_CTRL_MARLIN_ENTRY_T {
  uint8_t u1Valid;
  uint8_t au1Reserved[3];
  uint32_t u4ContentIdLen; /* 256 */
  char* pu1ContentId;      /* 257 bytes, NUL-terminated */
  uint8_t au1KeyId[16];
} IZAV_PB_CTRL_MARLIN_ENTRY_T;
ZAVPB_POINTER_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_MARLIN_ENTRY_T) == 28, "Marlin entry size");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_MARLIN_ENTRY_T, u4ContentIdLen) == 4,
                           "Marlin entry u4ContentIdLen");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_MARLIN_ENTRY_T, pu1ContentId) == 8,
                           "Marlin entry pu1ContentId");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_MARLIN_ENTRY_T, au1KeyId) == 12,
                           "Marlin entry au1KeyId");

typedef struct IZAV_PB_CTRL_PLAYREADY_ENTRY_T {
  uint8_t u1NoContentId; /* 0 when a content id is attached */
  uint8_t au1Reserved0[3];
  uint32_t u4KeyType; /* 0 unknown, 1 RC4, 2 AES */
  uint32_t u4ContentIdLen;
  char* pu1ContentId;
  uint8_t au1Reserved1[16];
  uint8_t au1KeyRecord[864];
} IZAV_PB_CTRL_PLAYREADY_ENTRY_T;
ZAVPB_POINTER_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_PLAYREADY_ENTRY_T) == 896, "PlayReady entry size");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_PLAYREADY_ENTRY_T, u4KeyType) == 4,
                           "PlayReady entry u4KeyType");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_PLAYREADY_ENTRY_T, u4ContentIdLen) == 8,
                           "PlayReady entry u4ContentIdLen");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_PLAYREADY_ENTRY_T, pu1ContentId) == 12,
                           "PlayReady entry pu1ContentId");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_PLAYREADY_ENTRY_T, au1KeyRecord) == 32,
                           "PlayReady entry au1KeyRecord");

typedef struct IZAV_PB_CTRL_ENCRYPT_INFO_T {
  uint32_t eEncryptMode;
  uint8_t ui1_valid_cnt; /* at most 17 */
  uint8_t b_needGetLicense;
  uint8_t au1Reserved[2];
  union {
    IZAV_PB_CTRL_MARLIN_ENTRY_T tMarlin[IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT];
    IZAV_PB_CTRL_PLAYREADY_ENTRY_T tPlayReady[IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT];
  } uEncryptInfo;
} IZAV_PB_CTRL_ENCRYPT_INFO_T;
ZAVPB_POINTER_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_ENCRYPT_INFO_T) == 15240, "encrypt record size");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENCRYPT_INFO_T, ui1_valid_cnt) == 4,
                           "encrypt record ui1_valid_cnt");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENCRYPT_INFO_T, b_needGetLicense) == 5,
                           "encrypt record b_needGetLicense");
ZAVPB_POINTER_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_ENCRYPT_INFO_T, uEncryptInfo) == 8,
                           "encrypt record uEncryptInfo");

/* ---- Items of the generic settings and readings ---------------------------------------------- */

/* Readings of IZavPb_Ctrl_Get. */
#define IZAV_PB_CTRL_GET_DOWNLOAD_SPEED 17u     /* u32, bit/s measured over the last downloads */
#define IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY 25u    /* text of the video entry being played, 1024 */
#define IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY 26u    /* the same for audio */
#define IZAV_PB_CTRL_GET_SUBTITLE_ENTRY_KEY 29u /* the same for subtitles */
#define IZAV_PB_CTRL_GET_IP_ADDRESS 34u         /* the device's address as text, 16 bytes */
#define IZAV_PB_CTRL_GET_MAX_PLAYOUT_RATE 37u   /* u32, the largest playout rate, 1 = normal */

/* Settings of IZavPb_Ctrl_Set. */
#define IZAV_PB_CTRL_SET_TYPE_MAX_RESOLUTION 15u /* {u32 width, u32 height} */
#define IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT 21u
#define IZAV_PB_CTRL_SET_TYPE_MS_FLAG 26u
#define IZAV_PB_CTRL_SET_TYPE_MS_INFO 27u
#define IZAV_PB_CTRL_SET_TYPE_MS_OFFSET 29u
#define IZAV_PB_CTRL_SET_TYPE_FP_TIME 30u

/* States written by IZavPb_Ctrl_GetState. */
#define IZAV_PB_CTRL_STATE_OPENED 0u  /* opened, not started */
#define IZAV_PB_CTRL_STATE_READY 1u   /* engine parameters set */
#define IZAV_PB_CTRL_STATE_PLAYING 2u /* started, also while it pre-buffers */
#define IZAV_PB_CTRL_STATE_PAUSED 3u
#define IZAV_PB_CTRL_STATE_STOPPED 4u

/* ---- Records of the readings ------------------------------------------------------------------
 */

/* Media information, 24 bytes. */
typedef struct IZAV_PB_CTRL_MEDIA_INFO_T {
  uint64_t u8TotalDuration; /* ms, as the engine parameters gave it */
  uint32_t u4VideoBitrate;  /* bit/s of the video being played, 0 none */
  uint32_t u4AudioBitrate;
  uint32_t u4ContainerType;
  uint32_t u4StreamFlags; /* 0x1 video, 0x2 audio, 0x4 subtitle streams running */
} IZAV_PB_CTRL_MEDIA_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_MEDIA_INFO_T) == 24, "media information size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_MEDIA_INFO_T, u4VideoBitrate) == 8,
                   "media information u4VideoBitrate");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_MEDIA_INFO_T, u4StreamFlags) == 20,
                   "media information u4StreamFlags");

/* Buffer status, 16 bytes: buffered media in ms per stream. */
typedef struct IZAV_PB_CTRL_BUFFER_STATUS_T {
  uint32_t u4VideoMs;
  uint32_t u4AudioMs;
  uint32_t u4SubtitleMs;
  uint32_t u4CapacityMs;
} IZAV_PB_CTRL_BUFFER_STATUS_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_BUFFER_STATUS_T) == 16, "buffer status size");

/* Audio track information. */
typedef struct IZAV_PB_CTRL_AUD_TRACK_INFO_T {
  uint32_t u4Track;
  uint32_t u4Bitrate; /* bit/s of the media being fetched */
  char au1EntryKey[32];
} IZAV_PB_CTRL_AUD_TRACK_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_AUD_TRACK_INFO_T) == 40, "audio track size");

/* Current audio track, 40 bytes: the module reads the track index at byte 24. */
typedef struct IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T {
  uint32_t u4Bitrate;
  uint8_t au1Reserved0[20];
  uint32_t u4TrackIndex;
  uint8_t au1Reserved1[12];
} IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T) == 40, "current audio track size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T, u4TrackIndex) == 24,
                   "current audio track index");

/* Video track information, 56 bytes. */
typedef struct IZAV_PB_CTRL_VID_TRACK_INFO_T {
  uint32_t u4Track;
  uint32_t u4Width; /* the largest resolution set, 0 unknown */
  uint32_t u4Height;
  uint32_t u4Bitrate;
  char au1EntryKey[40];
} IZAV_PB_CTRL_VID_TRACK_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_VID_TRACK_INFO_T) == 56, "video track size");

/* Value of IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT: a DVB font download descriptor, zero-filled;
 * a text that does not fit its field is left empty. */
typedef struct IZAV_PB_CTRL_SUBTITLE_FONT_T {
  char au1Url[512];
  char au1FontFamily[32];
  char au1MimeType[33]; /* at most 31 characters */
} IZAV_PB_CTRL_SUBTITLE_FONT_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_SUBTITLE_FONT_T) == 577, "font descriptor size");
ZAVPB_LAYOUT_CHECK(offsetof(IZAV_PB_CTRL_SUBTITLE_FONT_T, au1MimeType) == 544,
                   "font descriptor mime type");

/* Preselection records. */
typedef struct IZAV_PB_CTRL_AC4_ATTR_T {
  uint32_t u4Kind; /* 1 */
  uint32_t u4PreselectionTag;
  uint32_t u4Reserved; /* 0 */
} IZAV_PB_CTRL_AC4_ATTR_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_AC4_ATTR_T) == 12, "AC-4 attribute size");

typedef struct IZAV_PB_CTRL_MULTI_STREAM_INFO_T {
  uint32_t u4Kind; /* 3 audio preselection */
  uint32_t u4Count;
  int32_t ai4AudioIndex[3]; /* -1 where none */
} IZAV_PB_CTRL_MULTI_STREAM_INFO_T;
ZAVPB_LAYOUT_CHECK(sizeof(IZAV_PB_CTRL_MULTI_STREAM_INFO_T) == 20, "multi-stream size");

/* ---- Operations ----------------------------------------------------------------------------- */

int32_t IZavPb_Ctrl_Init(void);
int32_t IZavPb_Ctrl_Terminate(void);

/* `kind` 5 and `mode` 2 as the module passes them; the handle written is never 0. */
int32_t IZavPb_Ctrl_Open(uint32_t* pbHandle, uint32_t kind, uint32_t mode,
                         const IZAV_PB_CTRL_OPEN_INFO_T* info);
/* Close and Stop wait for the running callbacks of the player. Called from inside one of the
 * player's own callbacks, Stop waits for the others only, and Close is refused (non-zero, the
 * player stays open): the caller closes it later from another thread. */
int32_t IZavPb_Ctrl_Close(uint32_t pbHandle);
int32_t IZavPb_Ctrl_SetEngineParam(uint32_t pbHandle, const IZAV_PB_CTRL_ENGINE_PARAM_T* param);
int32_t IZavPb_Ctrl_RegCallbackEx(uint32_t pbHandle, uint32_t* tag,
                                  IZAV_PB_CTRL_EVENT_FCT callback);

int32_t IZavPb_Ctrl_SetHttpProxy(uint32_t pbHandle, const char* proxy);
/* A header line: name, colon, value; no CR or LF. */
int32_t IZavPb_Ctrl_CustomizeHttpReqHdr(uint32_t pbHandle, const char* line);
int32_t IZavPb_Ctrl_HttpsAuthenticateServer(uint32_t pbHandle,
                                            const IZAV_DASH_PB_HTTPS_AUTH_T* auth);

int32_t IZavPb_Ctrl_PlayEx(uint32_t pbHandle, uint32_t startMs, uint8_t* mode);
int32_t IZavPb_Ctrl_Set_Stream_Flag(uint32_t pbHandle, uint32_t flags);
int32_t IZavPb_Ctrl_Play_PreBuffer_Strm(uint32_t pbHandle);
int32_t IZavPb_Ctrl_Resume_Restore_Strm(uint32_t pbHandle);
int32_t IZavPb_Ctrl_Pause(uint32_t pbHandle);
int32_t IZavPb_Ctrl_Pause_Destroy_Strm(uint32_t pbHandle);
int32_t IZavPb_Ctrl_Stop(uint32_t pbHandle);
int32_t IZavPb_Ctrl_TimeSeek64(uint32_t pbHandle, uint64_t positionMs);
int32_t IZavPb_Ctrl_TimeSeek64Ex(uint32_t pbHandle, uint64_t positionMs, uint8_t* mode);
int32_t IZavPb_Ctrl_SetSpeed(uint32_t pbHandle, uint32_t speed); /* 100000 = normal */

/* DASH notifications: 1, 2, 3 a video, audio, subtitle selection changed; 4 dynamic; 5 static;
 * 6 MPD refreshed; 7 push down the buffered data; 8 the audio rate may change; 9 only subtitles. */
int32_t IZavPb_Ctrl_DASH_Set(uint32_t pbHandle, uint32_t code);
/* Generic settings and readings; Set takes a pointer to the byte count, Get the count. */
int32_t IZavPb_Ctrl_Set(uint32_t pbHandle, uint32_t type, void* value, uint32_t* size);
int32_t IZavPb_Ctrl_Get(uint32_t pbHandle, uint32_t item, void* value, uint32_t size);

int32_t IZavPb_Ctrl_SetEncryptInfo(uint32_t pbHandle, void* info);
int32_t IZavPb_Ctrl_SetDrmHandle(uint32_t pbHandle, uint32_t drmInstance);
int32_t IZavPb_Ctrl_SetDisplayRectangleEx(uint32_t pbHandle, const IZAV_PB_CTRL_RECT_T* first,
                                          const IZAV_PB_CTRL_RECT_T* second);
int32_t IZavPb_Ctrl_SetExtraInfo(uint32_t pbHandle, const IZAV_PB_CTRL_EXTRA_INFO_T* info);
int32_t IZavPb_Ctrl_GetState(uint32_t pbHandle, uint32_t* state);

int32_t IZavPb_Ctrl_RegSpCallback(uint32_t pbHandle, uint32_t arg,
                                  IZAV_PB_CTRL_SUBTITLE_FCT callback);
int32_t IZavPb_Ctrl_RegEMEDrmCallback(uint32_t pbHandle, uint32_t arg, uint32_t* tag,
                                      IZAV_PB_CTRL_EME_FCT callback);
int32_t IZavPb_Ctrl_SpDataRelease(uint32_t pbHandle, uint32_t kind, uintptr_t data);

int32_t IZavPb_Ctrl_SetAudTrack(uint32_t pbHandle, uint16_t track);
int32_t IZavPb_Ctrl_SetVidTrack(uint32_t pbHandle, uint16_t track);
int32_t IZavPb_Ctrl_SetSubtitleShowHide(uint32_t pbHandle, uint8_t show);

/* Readings of what is playing. GetBufferStatus writes the same record into both pointers that
 * are not NULL; `flags` is 0. The second position is the monotonic clock in ms at the reading,
 * and `jiffies` holds it as two words (low, high) followed by two zero words. */
int32_t IZavPb_Ctrl_GetMediaInfo(uint32_t pbHandle, IZAV_PB_CTRL_MEDIA_INFO_T* info);
int32_t IZavPb_Ctrl_GetBufferStatus(uint32_t pbHandle, IZAV_PB_CTRL_BUFFER_STATUS_T* status,
                                    uint32_t flags, IZAV_PB_CTRL_BUFFER_STATUS_T* status2);
int32_t IZavPb_Ctrl_GetBufferFullness(uint32_t pbHandle, uint32_t* percent);
int32_t IZavPb_Ctrl_GetCurrentPosWithJiffies64(uint32_t pbHandle, uint64_t* positionMs,
                                               uint64_t* second, uint32_t jiffies[4]);
int32_t IZavPb_Ctrl_GetAudTrackInfoEx(uint32_t pbHandle, int32_t track,
                                      IZAV_PB_CTRL_AUD_TRACK_INFO_T* info);
int32_t IZavPb_Ctrl_GetCurAudTrackInfoEx(uint32_t pbHandle,
                                         IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T* info);
int32_t IZavPb_Ctrl_GetVidTrackInfoEx(uint32_t pbHandle, IZAV_PB_CTRL_VID_TRACK_INFO_T* info);

int32_t IZavPb_Ctrl_SetAc4Attr(uint32_t pbHandle, const IZAV_PB_CTRL_AC4_ATTR_T* attr);
/* `size` counts the terminating NUL. */
int32_t IZavPb_Ctrl_SetMpeghAction(uint32_t pbHandle, const char* action, uint32_t size);
int32_t IZavPb_Ctrl_SetMultiStreamInfo(uint32_t pbHandle,
                                       const IZAV_PB_CTRL_MULTI_STREAM_INFO_T* info);

#ifdef __cplusplus
}
#endif

#endif /* ZAVPB_CTRL_H */
