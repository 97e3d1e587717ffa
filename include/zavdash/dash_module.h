/* What the media framework compiles against to drive the module: the descriptor and the
 * operation table that it finds in zavdash.so, the result codes of the control operations, the
 * open options and the MPD anchor block, the application's callbacks, and the records that the
 * settings operations hand through to the player back-end.
 *
 * Records that the framework fills or reads by byte offset have fixed layouts. Those that hold
 * pointers are checked on the 32-bit television only; the others on every target. */
#ifndef ZAVDASH_DASH_MODULE_H
#define ZAVDASH_DASH_MODULE_H

#include <stddef.h>
#include <stdint.h>

#include "zavdash/layout_check.h"
#include "zavdash/preselection.h"
#include "zavdash/track_records.h"

/* What this header declares is what zavdash.so exports, however the module is built. */
#pragma GCC visibility push(default)

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results of the control operations ------------------------------------------------------ */

typedef enum dash_ctrl_result {
  /* Success has to stay 0, because callers test for it both ways: the refresh benchmark compares
     Init and Open with this name, and GetpbHandle and Play with a plain 0. */
  IZAV_DASH_PB_ERROR_CODE_OK = 0,
  IZAV_DASH_PB_ERROR_CODE_FAIL = 1,
  IZAV_DASH_PB_ERROR_CODE_NOT_INIT = 2,
  IZAV_DASH_PB_ERROR_CODE_STATE = 3,
  IZAV_DASH_PB_ERROR_CODE_INVALID = 4,
  IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE = 5,
  /* Seek only. */
  IZAV_DASH_PB_ERROR_CODE_SEEK_IGNORED = 20001,
  IZAV_DASH_PB_ERROR_CODE_SEEK_IN_STOP = 20002
} dash_ctrl_result;

/* The number of playbacks that run side by side; handles are 0 to 3. */
#define IZAV_DASH_PB_HANDLE_COUNT 4
/* Bytes of an MPD URL, terminator included: Open refuses a URL of this length or more. */
#define IZAV_DASH_PB_URL_SIZE 1024

/* ---- The descriptor and the operation table ---------------------------------------------------
 */

typedef void (*IZAV_DASH_MODULE_METHOD_T)(void);

/* Slots run from 0 to 79. The descriptor carries no count of its own, so framework and module must
   be built with the same number here. A change resizes the exported array and fails the 320-byte
   check below. */
#define IZAV_DASH_MODULE_METHOD_COUNT 80
#define IZAV_DASH_MODULE_INFO_VERSION 1

/* The framework reads this record by byte offset, so the order and widths of the fields are part
   of the binary interface. With 4-byte pointers there is no hidden padding: 4 + 4 + 4 + 33 * 4 =
   144 bytes. */
typedef struct IZAV_DASH_MODULE_INFO_T {
  uint32_t u4Version;                         /* 1 */
  const char* pu1Name;                        /* "zavdash.so" */
  /* Points at slot 0 of the table. The generic type drops each operation's signature, so a caller
     has to cast a slot back to the exact prototype declared below before calling through it. */
  const IZAV_DASH_MODULE_METHOD_T* ptMethods; /* Dash_Module_Methods */
  /* Fills the record from byte 12 up to 144. A new field has to take its words from this array and
     stand before what remains of it, or the size check fails. */
  uint32_t au4Reserved[33];                   /* 0 */
} IZAV_DASH_MODULE_INFO_T;
ZAVDASH_POINTER_LAYOUT_CHECK(sizeof(IZAV_DASH_MODULE_INFO_T) == 144, "descriptor size");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_MODULE_INFO_T, pu1Name) == 4, "descriptor name");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_MODULE_INFO_T, ptMethods) == 8,
                             "descriptor operation table");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_MODULE_INFO_T, au4Reserved) == 12,
                             "descriptor reserved words");
/* A slot is one function pointer, so on the 32-bit target 80 * 4 = 320 bytes. Slot n is then found
   at byte 4 * n, for example slot 59 at byte 236. */
ZAVDASH_POINTER_LAYOUT_CHECK(sizeof(IZAV_DASH_MODULE_METHOD_T) * IZAV_DASH_MODULE_METHOD_COUNT ==
                                 320,
                             "operation table size");

/* Slot n holds the operation of slot n, cast to the generic type; slot 59 is null. */
extern const IZAV_DASH_MODULE_METHOD_T Dash_Module_Methods[IZAV_DASH_MODULE_METHOD_COUNT];
/* The extern matters in C++, where a const object at namespace scope otherwise has internal
   linkage. The file that defines the descriptor must see this declaration first, or the symbol is
   not exported. */
extern const IZAV_DASH_MODULE_INFO_T DASH_MODULE_INFO;

/* ---- The application's callbacks ---------------------------------------------------------------
 */

/* Events of a playback (the codes of app_events.h) with the tag given to Open. A pointer datum
 * is valid only during the call. The result is not used. */
typedef int32_t (*IZAV_DASH_PB_NOTIFY_CB)(uint32_t handle, uint32_t event, uint32_t tag,
                                          uint64_t data);
/* Subtitle data of the player back-end, passed on unchanged; event 1 to 5, or 0. */
typedef int32_t (*IZAV_DASH_PB_SUBTITLE_CB)(uint32_t handle, uint32_t event, uintptr_t data1,
                                            uintptr_t data2);
/* EME DRM information of the player back-end; kind 1, 2, or 0. */
typedef int32_t (*IZAV_DASH_PB_EME_CB)(uint32_t handle, uint32_t kind, uint32_t tag,
                                       uintptr_t data1, uintptr_t data2);

/* ---- Open options and the MPD anchor block ------------------------------------------------------
 */

typedef struct IZAV_DASH_PB_OPEN_PARAM_T {
  /* A zeroed record is a valid way to ask for no options: the fields with a documented absent
     value use 0 or null for it. The refresh benchmark opens both of its playbacks with such a
     record. */
  char* pu1Proxy;
  char* pu1UserAgent;
  char* pu1Cookie;
  uint32_t eDrmType;
  /* Holds bytes 16 to 79, so that parental_age falls on 80. Shrinking or dropping it moves every
     later field. */
  uint8_t au1Reserved0[64];
  uint32_t parental_age; /* 0: none */
  /* These four bytes have to be spelled out. The field after them is a char array, which needs no
     alignment, so without them the compiler would place it at 84 instead of 88 and shift the rest
     of the record by four. */
  uint8_t au1Reserved1[4];
  char parental_region[12];
  char* la_url;
  char* customer_data;
  uint32_t drm_instance; /* a DRM agent instance of the application; 0: none */
  char* pu1ClientCert;
  char* pu1RootCert;
  char* pu1ClientCertKey;
  uint32_t multi_instance;   /* 1 to 3; 0: none */
  uint32_t engine_play_flag; /* 8: pre-buffered multi play */
  char* action_token;
  /* The length is passed through a byte pointer, and one byte holds at most 255. Null is a
     separate case from a pointer to 0, since only null selects the text length. */
  uint8_t* action_token_len; /* null: the token's text length */
  uint32_t* video_rep_id;
  uint32_t* audio_set_id;
  uint32_t* subtitle_set_id;
  /* The two times are 64-bit values but are passed by pointer, so each takes four bytes here on
     the television. Stored in place they would raise the record's alignment to 8 there, and 172 is
     not a multiple of 8. */
  uint64_t* begin_time;   /* ms */
  uint64_t* current_time; /* ms */
  char prefer_lang[4];    /* a first byte of 0: none */
  /* This byte and the three after it fill 164 to 167 as one word, which leaves customer_case
     aligned on 168 without hidden padding. A further flag has to replace a reserved byte rather
     than be added. */
  uint8_t u1Reserved2;
  uint8_t visual_impaired;
  uint8_t hearing_impaired;
  uint8_t u1Reserved3;
  uint32_t customer_case;
} IZAV_DASH_PB_OPEN_PARAM_T;
/* Holds for 4-byte pointers only: the last field starts at 168 and takes four bytes. A 64-bit
   build widens the pointers and gets another size, which is why this check and the offsets after
   it are limited to the television. */
ZAVDASH_POINTER_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_OPEN_PARAM_T) == 172, "open options size");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, pu1UserAgent) == 4,
                             "open options pu1UserAgent");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, pu1Cookie) == 8,
                             "open options pu1Cookie");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, eDrmType) == 12,
                             "open options eDrmType");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, au1Reserved0) == 16,
                             "open options au1Reserved0");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, parental_age) == 80,
                             "open options parental_age");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, au1Reserved1) == 84,
                             "open options au1Reserved1");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, parental_region) == 88,
                             "open options parental_region");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, la_url) == 100,
                             "open options la_url");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, customer_data) == 104,
                             "open options customer_data");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, drm_instance) == 108,
                             "open options drm_instance");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, pu1ClientCert) == 112,
                             "open options pu1ClientCert");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, pu1RootCert) == 116,
                             "open options pu1RootCert");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, pu1ClientCertKey) == 120,
                             "open options pu1ClientCertKey");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, multi_instance) == 124,
                             "open options multi_instance");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, engine_play_flag) == 128,
                             "open options engine_play_flag");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, action_token) == 132,
                             "open options action_token");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, action_token_len) == 136,
                             "open options action_token_len");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, video_rep_id) == 140,
                             "open options video_rep_id");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, audio_set_id) == 144,
                             "open options audio_set_id");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, subtitle_set_id) == 148,
                             "open options subtitle_set_id");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, begin_time) == 152,
                             "open options begin_time");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, current_time) == 156,
                             "open options current_time");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, prefer_lang) == 160,
                             "open options prefer_lang");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, u1Reserved2) == 164,
                             "open options u1Reserved2");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, visual_impaired) == 165,
                             "open options visual_impaired");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, hearing_impaired) == 166,
                             "open options hearing_impaired");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, u1Reserved3) == 167,
                             "open options u1Reserved3");
ZAVDASH_POINTER_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_OPEN_PARAM_T, customer_case) == 168,
                             "open options customer_case");

/* The anchors of the MPD URL's fragment, passed by value. */
typedef struct IZAV_DASH_PB_MPD_ANCHOR_T {
  /* Decides before any other flag. A zeroed block therefore means that the URL had no anchors,
     which is how the refresh benchmark opens its playbacks. */
  uint8_t u1Present; /* 0: the whole block is ignored */
  /* The separate Given flags tell an anchor that is absent from one whose value is zero or empty,
     so a filled value needs its flag set as well. */
  uint8_t u1PeriodIdGiven;
  /* Ten bytes from offset 2 end at 12, where the time flag follows directly. A longer id field
     would move that flag and everything after it. */
  char au1PeriodId[10];
  uint8_t u1TimeGiven;
  /* Brings u4Time to its four-byte boundary at 16. The compiler would pad the same way, but named
     bytes are set to zero along with the other members when the block is initialised with empty
     braces. */
  uint8_t au1Reserved0[3];
  uint32_t u4Time;
  uint32_t au4AdaptationSetIds[4];
  uint8_t u1AdaptationSetGroupGiven;
  uint8_t au1Reserved1[3];
  uint32_t u4AdaptationSetGroup;
} IZAV_DASH_PB_MPD_ANCHOR_T;
/* The block holds no pointers, so it has one layout on every target: flags and period id to 12,
   time flag and reserve to 16, time to 20, four ids to 36, group flag and reserve to 40, group to
   44. */
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_MPD_ANCHOR_T) == 44, "anchor block size");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MPD_ANCHOR_T, u1TimeGiven) == 12, "anchor time flag");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MPD_ANCHOR_T, au4AdaptationSetIds) == 20,
                     "anchor adaptation-set ids");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MPD_ANCHOR_T, u4AdaptationSetGroup) == 40,
                     "anchor group");

/* ---- Records handed through to the player back-end ----------------------------------------------
 */

typedef struct IZAV_DASH_PB_PARAM_T {
  uint32_t eDashType;
} IZAV_DASH_PB_PARAM_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_PARAM_T) == 4, "DASH parameters size");

typedef struct IZAV_DASH_PB_MS_INFO_T {
  uint32_t u4Word0;
  /* Puts u8Word1 on byte 8 whatever the target's alignment rule. Some 32-bit ABIs align a 64-bit
     member to 4 only and would otherwise place it at 4. The reserve after u4Word2 does the same
     for u8Word3 at 24. */
  uint8_t au1Reserved0[4];
  uint64_t u8Word1;
  uint32_t u4Word2;
  uint8_t au1Reserved1[4];
  uint64_t u8Word3;
  uint32_t u4Word4;
  uint32_t u4Word5;
} IZAV_DASH_PB_MS_INFO_T;
/* The two closing words fill 32 to 39, so the record ends on a multiple of 8 and needs no tail
   padding: 8 + 8 + 8 + 8 + 4 + 4 = 40. */
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_MS_INFO_T) == 40, "multi-stream information size");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_INFO_T, u8Word1) == 8,
                     "multi-stream information u8Word1");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_INFO_T, u4Word2) == 16,
                     "multi-stream information u4Word2");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_INFO_T, u8Word3) == 24,
                     "multi-stream information u8Word3");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_INFO_T, u4Word4) == 32,
                     "multi-stream information u4Word4");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_INFO_T, u4Word5) == 36,
                     "multi-stream information u4Word5");

typedef struct IZAV_DASH_PB_MS_OFFSET_T {
  uint32_t u4Word0;
  /* As in the record above, keeps the 64-bit word on byte 8 even where the ABI would accept byte
     4. */
  uint8_t au1Reserved[4];
  uint64_t u8Word1;
} IZAV_DASH_PB_MS_OFFSET_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_MS_OFFSET_T) == 16, "multi-stream offset size");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_MS_OFFSET_T, u8Word1) == 8, "multi-stream offset word");

typedef struct IZAV_DASH_PB_FP_TIME_T {
  uint64_t au8Times[3];
} IZAV_DASH_PB_FP_TIME_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_FP_TIME_T) == 24, "first-present-time size");

typedef struct IZAV_DASH_PB_RECT_T {
  uint32_t au4Words[4];
} IZAV_DASH_PB_RECT_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_RECT_T) == 16, "rectangle size");

/* ---- The control operations of a playback's life -----------------------------------------------
 */

uint32_t IZavDashPb_Ctrl_Init(void);
/* Comes before the other operations of a playback's life, with Terminate as its counterpart after
   the last Close; the refresh benchmark keeps this order. A changed parameter list in any
   prototype here also breaks callers that go through the operation table, and the compiler cannot
   see that across the cast. */
uint32_t IZavDashPb_Ctrl_Terminate(void);
/* A result of OK does not yet mean that the playback is open. The outcome follows as an open-done
   or open-failed event to `callback`, carrying `tag`; the refresh benchmark waits for one of the
   two before it uses the handle. The longest URL accepted has 1023 characters, since the
   terminator counts towards the limit. */
uint32_t IZavDashPb_Ctrl_Open(uint32_t* handle, IZAV_DASH_PB_NOTIFY_CB callback, const char* url,
                              uint32_t tag, const IZAV_DASH_PB_OPEN_PARAM_T* options,
                              IZAV_DASH_PB_MPD_ANCHOR_T anchors);
/* Also ends a playback that was opened but not played: the refresh benchmark closes its live
   playback without a Stop, and stops the other one before closing it. */
uint32_t IZavDashPb_Ctrl_Close(uint32_t handle);
/* The capitals of IZAVDashPb here and in Pause differ from the other operations. With C linkage
   the spelling is the exported symbol, so evening it out would break callers that link by name.
   Times are 64-bit because 32 bits of milliseconds run out after about 49.7 days. */
uint32_t IZAVDashPb_Ctrl_Play(uint32_t handle, uint32_t mode, uint64_t timeMs);
uint32_t IZAVDashPb_Ctrl_Pause(uint32_t handle);
/* Time comes before mode, the reverse of Play. Swapped arguments still compile, as integers
   convert silently: a time of 5000 passed as the mode arrives as 5000 mod 256 = 136. Callers also
   have to expect the two results from 20001 on, beside the shared codes 0 to 5. */
uint32_t IZavDashPb_Ctrl_Seek(uint32_t handle, uint64_t timeMs, uint8_t mode);
uint32_t IZavDashPb_Ctrl_Stop(uint32_t handle);
uint32_t IZavDashPb_Ctrl_Stop_Async(uint32_t handle);
uint32_t IZavDashPb_Ctrl_SetSpeed(uint32_t handle, uint32_t speed);

/* Takes the address of the handle, as Open does, while the setters after it take the handle
   itself. */
uint32_t IZavDashPb_Ctrl_SetDashParams(uint32_t* handle, IZAV_DASH_PB_PARAM_T params);
uint32_t IZavDashPb_Ctrl_SetPlayFlag(uint32_t handle, uint32_t flags);
uint32_t IZavDashPb_Ctrl_SetMSflag(uint32_t handle, uint8_t flag);
/* The record is passed by value, so caller and module must agree on its full layout for the call
   itself to work. The same goes for the offset and time records of the next two operations. */
uint32_t IZavDashPb_Ctrl_SetMSInfo(uint32_t handle, IZAV_DASH_PB_MS_INFO_T info);
uint32_t IZavDashPb_Ctrl_SetMSOffset(uint32_t handle, IZAV_DASH_PB_MS_OFFSET_T offset);
uint32_t IZavDashPb_Ctrl_SetFPTime(uint32_t handle, IZAV_DASH_PB_FP_TIME_T times);
/* `record` is the player back-end's encrypt-information record, handed on unchanged. */
uint32_t IZavDashPb_Ctrl_SetEncryptInfo(uint32_t handle, void* record);
uint32_t IZavDashPb_Ctrl_SetDisplayRectangle(uint32_t handle, const IZAV_DASH_PB_RECT_T* first,
                                             const IZAV_DASH_PB_RECT_T* second);
uint32_t IZavDashPb_Ctrl_DebugMpdParser(char* path);
uint32_t IZavDashPb_Ctrl_GetPlaybackState(uint32_t handle, uint32_t* status);
/* `player` receives the back-end's identifier of the player, which serves for calls to the
   back-end, not as a `handle` here. The refresh benchmark uses it to read the back-end's timings
   of the static playback. */
uint32_t IZavDashPb_Ctrl_GetpbHandle(uint32_t handle, uint32_t* player);
uint32_t IZavDashPb_Ctrl_GetState(uint32_t handle, uint32_t* state);

uint32_t IZavDashPb_Ctrl_RegisterSubtitleCB(uint32_t handle, uint32_t pbArg,
                                            IZAV_DASH_PB_SUBTITLE_CB callback);
uint32_t IZavDashPb_Ctrl_RegisterEMEDrm(uint32_t handle, uint32_t pbArg,
                                        IZAV_DASH_PB_EME_CB callback);
/* `data` is pointer-wide, like the two data words of the subtitle callback, so an address fits on
   32-bit and 64-bit targets alike. */
uint32_t IZavDashPb_Ctrl_SubtitleDateRelease(uint32_t handle, uint32_t kind, uintptr_t data);

/* ---- The query and track operations ------------------------------------------------------------
 */

/* Their records (buffer status, video information, track language) are in track_records.h. */

uint32_t IZavDashPb_Ctrl_GetTotalDuration(uint32_t handle, uint64_t* durationMs);
/* As in the other queries, the return value is only the result code and the answer goes out
   through the pointer. The value written is a count, so it must not be taken for a track index. */
uint32_t IZavDashPb_Ctrl_GetAudioTrackNumber(uint32_t handle, uint32_t* count);
/* `track` 255 turns audio off. */
uint32_t IZavDashPb_Ctrl_SetAudioTrack(uint32_t handle, int32_t track, uint8_t* direct);
uint32_t IZavDashPb_Ctrl_GetSubtitleTrackNumber(uint32_t handle, uint32_t* count);
uint32_t IZavDashPb_Ctrl_SetSubtitleTrack(uint32_t handle, uint32_t track);
/* `jiffies` holds 4 words as the player back-end gives them. */
uint32_t IZavDashPb_Ctrl_GetCurTime(uint32_t handle, uint64_t* positionMs, uint64_t* second,
                                    uint32_t* jiffies);
uint32_t IZavDashPb_Ctrl_GetSubtitleStreamNum(uint32_t handle, uint32_t* count);
uint32_t IZavDashPb_Ctrl_GetAudioStreamNum(uint32_t handle, uint32_t* count);
uint32_t IZavDashPb_Ctrl_GetVideoStreamNum(uint32_t handle, uint32_t* count);
uint32_t IZavDashPb_Ctrl_GetCurrentAudioStream(uint32_t handle, uint32_t* stream);
uint32_t IZavDashPb_Ctrl_GetCurrentVideoStream(uint32_t handle, uint32_t* stream);
uint32_t IZavDashPb_Ctrl_GetStreamQuality(uint32_t handle, uint32_t stream, uint64_t* bandwidth);
uint32_t IZavDashPb_Ctrl_GetVideoStreamResolution(uint32_t handle, uint32_t stream, uint32_t* width,
                                                  uint32_t* height);
/* Text buffers of 128 bytes. */
uint32_t IZavDashPb_Ctrl_GetVideoFormat(uint32_t handle, char* mime, uint32_t* length);
uint32_t IZavDashPb_Ctrl_GetAudioFormat(uint32_t handle, char* mime, uint32_t* length);
uint32_t IZavDashPb_Ctrl_GetCurrentLineRate(uint32_t handle, uint8_t* rate);
uint32_t IZavDashPb_Ctrl_SetInitialAudioStream(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Ctrl_SetInitialVideoStream(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Ctrl_SetFixedAudioMediaQuality(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Ctrl_SetFixedVideoMediaQuality(uint32_t handle, int32_t index);
/* `track` 255 turns video off. */
uint32_t IZavDashPb_Ctrl_SetVideoTrack(uint32_t handle, uint32_t track, uint8_t* direct);
/* `media` is the player back-end's 24-byte media information. */
uint32_t IZavDashPb_Ctrl_GetMediaInfo(uint32_t handle, uint8_t* media);
uint32_t IZavDashPb_Ctrl_GetBufferStatus(uint32_t handle, IZAV_DASH_PB_BUFFER_STATUS_T* status);
uint32_t IZavDashPb_Ctrl_GetVideoInfo(uint32_t handle, uint32_t track,
                                      IZAV_DASH_PB_VIDEO_INFO_T* info);
/* `record` is the player back-end's audio track information, filled unchanged. */
uint32_t IZavDashPb_Ctrl_GetAudioInfo(uint32_t handle, int32_t track, void* record);
uint32_t IZavDashPb_Ctrl_GetCurrentAudioIndex(uint32_t handle, uint32_t* track);
uint32_t IZavDashPb_Ctrl_GetMediaStreamType(uint32_t handle, uint32_t* type);
uint32_t IZavDashPb_Ctrl_GetVideoTrackNumber(uint32_t handle, uint32_t* count);
uint32_t IZavDashPb_Ctrl_GetPreSelectTrackNumber(uint32_t handle, uint32_t* count);
/* The index is signed here but unsigned in GetCurrentAudioIndex. In C++ the two pointer types do
   not convert to each other, so one variable cannot serve both calls without a cast. */
uint32_t IZavDashPb_Ctrl_GetAudioCurIndex(uint32_t handle, int32_t* track);
uint32_t IZavDashPb_Ctrl_GetPreselectCurIndex(uint32_t handle, int32_t* index);
uint32_t IZavDashPb_Ctrl_GetSubtitleCurIndex(uint32_t handle, int32_t* track);
uint32_t IZavDashPb_Ctrl_GetVideoCurIndex(uint32_t handle, int32_t* track);
uint32_t IZavDashPb_Ctrl_GetAudioInfoIdx(uint32_t handle, uint32_t track,
                                         IZAV_DASH_PB_LANG_INFO_T* info);
uint32_t IZavDashPb_Ctrl_GetSubtitleInfoIdx(uint32_t handle, uint32_t track,
                                            IZAV_DASH_PB_LANG_INFO_T* info);
uint32_t IZavDashPb_Ctrl_GetVideoCodecs(uint32_t handle, char* codecs, uint32_t* length);
uint32_t IZavDashPb_Ctrl_GetCurAudioCodec(uint32_t handle, char* codecs, uint32_t* length);
/* Here the size is passed by value, so no length can be reported back through it, unlike in the
   two codec queries above, which take a pointer. */
uint32_t IZavDashPb_Ctrl_GetAudioCodec(uint32_t handle, char* codecs, uint32_t size);
uint32_t IZavDashPb_Ctrl_GetPreselection(uint32_t handle, int32_t index,
                                         IZAV_DASH_PRESELECTION_INFO_T* description);
uint32_t IZavDashPb_Ctrl_SetPreSelectTrack(uint32_t handle, uint32_t index);
uint32_t IZavDashPb_Ctrl_GetAudioSampleRate(uint32_t handle, char* rate, uint32_t* length);
uint32_t IZavDashPb_Ctrl_GetVideoFrameRate(uint32_t handle, char* rate, uint32_t* length);
/* `show` 0 hides. */
uint32_t IZavDashPb_Ctrl_ShowHideSubtitle(uint32_t handle, int32_t show);
uint32_t IZavDashPb_Ctrl_GetAudioLabelSizeByIdx(uint32_t handle, uint32_t track, uint32_t* size);
/* Takes no buffer size, so the caller has to ask GetAudioLabelSizeByIdx for the same track first
   and provide the room before this call. */
uint32_t IZavDashPb_Ctrl_GetAudioLabelByIdx(uint32_t handle, uint32_t track, char* label);
uint32_t IZavDashPb_Ctrl_GetDownloadSpeed(uint32_t handle, uint32_t* speed);
uint32_t IZavDashPb_Ctrl_GetProgramStartDate(uint32_t handle, uint32_t* date);
uint32_t IZavDashPb_Ctrl_GetEncryptInfo(uint32_t handle, uint32_t* encrypted, uint32_t* mode);
/* Text buffers of 1024 bytes. */
uint32_t IZavDashPb_Ctrl_GetPeriodCI(uint32_t handle, char* ci);
/* Neither this nor the two URL queries below take a size, so the module cannot notice a shorter
   buffer; the caller has to provide the full 1024 bytes. */
uint32_t IZavDashPb_Ctrl_GetPeriodID(uint32_t handle, char* id);
uint32_t IZavDashPb_Ctrl_GetMPDmrsUrl(uint32_t handle, char* url);
uint32_t IZavDashPb_Ctrl_GetMPDCIUrl(uint32_t handle, char* ci);

/* ---- Live period operations -------------------------------------------------------------------
 */

uint32_t IZavDashPb_Ctrl_GetBBPeriodTIme(uint32_t handle, const char* periodId, uint64_t* timeMs);
uint32_t IZavDashPb_Ctrl_SetPeriodOffset(uint32_t handle, const char* periodId, uint64_t offsetMs);

#ifdef __cplusplus
}
#endif

#pragma GCC visibility pop

#endif /* ZAVDASH_DASH_MODULE_H */
