// The track-index record of each playback: the track choices of the application, those that the
// segment lookup and the language and preselection selection made, the begin and current playback
// time, and the preselection state. It outlives table updates and destroys; the open operation
// resets it.
//
// Operations that return a result reject a handle of 4 or more with "invalid param" and 4; the
// others expect a valid handle.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "runtime/handle.h"

namespace zavdash {

inline constexpr size_t kTrackTypeCount = 4;  // video, audio, subtitle, thumbnail
inline constexpr size_t kTrackLangSize = 36;
inline constexpr size_t kPreselectionComponentCount = 3;
inline constexpr size_t kPreselectionCodecsSize = 64;

}  // namespace zavdash

extern "C" {

typedef struct IZAV_DASH_TRACK_INDEX_T {
  int32_t user_audio_idx;  // adaptation-set indices chosen by the application; -1 none
  int32_t user_sub_idx;
  int32_t user_video_idx;
  int32_t cur_video_idx;  // video adaptation set of the last resolution table
  uint64_t begin_time;    // ms
  uint64_t cur_time;      // ms
  // Initial and fixed choices exclude each other: setting one clears its partner to -1.
  int32_t init_audio_ind;
  int32_t init_rep_ind;
  int32_t fixed_audio_ind;
  int32_t fixed_rep_ind;
  uint32_t fg_user_audio;   // an audio choice waits for the lookup to take it
  uint32_t fg_user_sub;     // the application chose a subtitle adaptation set
  int32_t audio_seted_idx;  // adaptation sets in use, set by the lookup
  int32_t sub_seted_idx;
  uint32_t audio_codec_cursor;
  // Periods of the table in use, never owned; an update re-points them into its new table.
  IZAV_DASH_PERIOD_T* audio_period;
  IZAV_DASH_PERIOD_T* sub_period;
  char audio_lang[zavdash::kTrackLangSize];
  char sub_lang[zavdash::kTrackLangSize];
  IZAV_DASH_PERIOD_T* cur_period[zavdash::kTrackTypeCount];  // of the last lookup per track type
  char period_id[zavdash::kTrackTypeCount][zavdash::kPeriodIdSize];
  IZAV_DASH_PERIOD_T* last_period;  // last reported as current
  char last_period_id[zavdash::kPeriodIdSize];
  uint32_t presel_comp_cnt;
  int32_t presel_comp_idx[zavdash::kPreselectionComponentCount];
  int32_t presel_active_idx;
  uint32_t presel_tag;
  char presel_codecs[zavdash::kPreselectionCodecsSize];
  // The whole ids of cur_period and last_period, of which period_id and last_period_id keep the
  // part the application is given; null for a period without id. They point into copies that
  // the track index keeps for the handle, so that a reset never has to trust what they held.
  char* period_whole_id[zavdash::kTrackTypeCount];
  char* last_period_whole_id;
} IZAV_DASH_TRACK_INDEX_T;

// One record per handle, zero at process start.
extern IZAV_DASH_TRACK_INDEX_T dash_track_index[zavdash::kHandleCount];

// Resets every field of the handle's record, the preselection ones too: every index to -1, the
// begin time to 0 and the current time to 32 one bits, everything else to zero or empty.
uint32_t IZavDashPb_Table_init_TrackIndex(uint32_t handle);
// `time` in ms becomes the begin time when `isBegin` is not 0, else the current time.
uint32_t IZavDashPb_Table_set_Time(uint32_t handle, uint64_t time, uint8_t isBegin);
int64_t IZavDashPb_Table_get_BeginTime(uint32_t handle);
void IZAVDashPb_Table_Reset_SubIndex(uint32_t handle);
// The application's adaptation-set choice for type 0 video, 1 audio or 2 subtitle; the handle
// must have a table with a presentation. 0, else 4.
uint32_t IZavDashPb_Table_SetAdaptIdx(uint32_t handle, uint32_t type, int32_t index);
uint32_t IZavDashPb_Table_setInitialAudioStream(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Table_setInitialVideoStream(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Table_setFixedAudioMediaQuality(uint32_t handle, int32_t index);
uint32_t IZavDashPb_Table_setFixedVideoMediaQuality(uint32_t handle, int32_t index);
}

namespace zavdash {

// Points each period field of the handle's record at the same period (same_period) in the list
// that starts at `newFirst`, or at null when that list has none. Called while the periods the
// fields point at are still alive, before the table that holds them is released.
void repoint_track_periods(uint32_t handle, IZAV_DASH_PERIOD_T* newFirst);

// The whole id of a period: the builder's copy of Period@id, else the id field (a record made
// without the builder, or the default id of a static period); null when both are empty.
const char* whole_period_id(const IZAV_DASH_PERIOD_T& period);

// Whether the period with whole id `id` (null: none) and start `startMs` is `period`: the whole
// ids are equal, or, when neither has an id, the starts are.
bool is_same_period(const char* id, uint64_t startMs, const IZAV_DASH_PERIOD_T& period);
bool same_period(const IZAV_DASH_PERIOD_T& a, const IZAV_DASH_PERIOD_T& b);

// Notes `period` (not null) in the handle's record as the period of the last lookup of track
// `type` (0 to 3): cur_period, period_id (cut to its field) and period_whole_id.
void note_track_period(uint32_t handle, uint32_t type, IZAV_DASH_PERIOD_T* period);
// Whether `period` is another than the one noted for the type (a live period change); true when
// none is noted.
bool differs_from_track_period(uint32_t handle, uint32_t type, const IZAV_DASH_PERIOD_T& period);

// The same for the period last reported current: last_period, last_period_id and
// last_period_whole_id.
void note_reported_period(uint32_t handle, IZAV_DASH_PERIOD_T* period);
bool differs_from_reported_period(uint32_t handle, const IZAV_DASH_PERIOD_T& period);

// The audio that the handle's preselection applied: its sets, tag and codecs (not the active
// index). Kept before another preselection is applied, so that one the decoder refuses is undone
// whole.
struct AppliedPreselection {
  uint32_t count;
  int32_t indices[kPreselectionComponentCount];
  uint32_t tag;
  char codecs[kPreselectionCodecsSize];
};
AppliedPreselection applied_preselection(uint32_t handle);
void restore_applied_preselection(uint32_t handle, const AppliedPreselection& applied);

}  // namespace zavdash
