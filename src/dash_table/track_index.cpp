#include "dash_table/track_index.h"

#include <cstring>

#include "dash_table/table.h"
#include "runtime/log.h"

extern "C" {

IZAV_DASH_TRACK_INDEX_T dash_track_index[zavdash::kHandleCount];
}

namespace zavdash {
namespace {

constexpr uint32_t kTrackDone = 0;
constexpr uint32_t kTrackInvalid = 4;
constexpr int32_t kNoIndex = -1;
constexpr uint64_t kNoCurrentTime = 0xFFFFFFFFu;

enum TrackType : uint32_t { kVideo = 0, kAudio = 1, kSubtitle = 2, kThumbnail = 3 };

// The record of a valid handle, or null with the error line of the operation.
IZAV_DASH_TRACK_INDEX_T* record_of(uint32_t handle, const char* operation) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR_AS(operation, "invalid param\n");
    return nullptr;
  }
  return &dash_track_index[handle];
}

IZAV_DASH_PERIOD_T* period_with_id(IZAV_DASH_PERIOD_T* first, const char* id) {
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    if (std::strncmp(period->au1PeriodId, id, kPeriodIdSize) == 0) return period;
  }
  return nullptr;
}

void repoint(IZAV_DASH_PERIOD_T*& period, IZAV_DASH_PERIOD_T* newFirst) {
  if (period != nullptr) period = period_with_id(newFirst, period->au1PeriodId);
}

// Sets `chosen` and clears its partner, which it excludes.
uint32_t set_exclusive(uint32_t handle, const char* operation,
                       int32_t IZAV_DASH_TRACK_INDEX_T::*chosen,
                       int32_t IZAV_DASH_TRACK_INDEX_T::*partner, int32_t index) {
  DASH_LOG_INFO_AS(operation, "index = %d\n", handle);
  IZAV_DASH_TRACK_INDEX_T* const record = record_of(handle, operation);
  if (record == nullptr) return kTrackInvalid;
  record->*chosen = index;
  record->*partner = kNoIndex;
  return kTrackDone;
}

}  // namespace

void repoint_track_periods(uint32_t handle, IZAV_DASH_PERIOD_T* newFirst) {
  if (handle >= kHandleCount) return;
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  repoint(record.audio_period, newFirst);
  repoint(record.sub_period, newFirst);
  for (IZAV_DASH_PERIOD_T*& period : record.cur_period) repoint(period, newFirst);
  repoint(record.last_period, newFirst);
}

}  // namespace zavdash

using zavdash::kNoIndex;
using zavdash::kTrackDone;
using zavdash::kTrackInvalid;

extern "C" {

uint32_t IZavDashPb_Table_init_TrackIndex(uint32_t handle) {
  DASH_LOG_INFO("index = %d\n", handle);
  IZAV_DASH_TRACK_INDEX_T* const record = zavdash::record_of(handle, __func__);
  if (record == nullptr) return kTrackInvalid;
  *record = IZAV_DASH_TRACK_INDEX_T{};
  record->user_audio_idx = kNoIndex;
  record->user_sub_idx = kNoIndex;
  record->user_video_idx = kNoIndex;
  record->cur_video_idx = kNoIndex;
  record->cur_time = zavdash::kNoCurrentTime;
  record->init_audio_ind = kNoIndex;
  record->init_rep_ind = kNoIndex;
  record->fixed_audio_ind = kNoIndex;
  record->fixed_rep_ind = kNoIndex;
  record->audio_seted_idx = kNoIndex;
  record->sub_seted_idx = kNoIndex;
  for (int32_t& component : record->presel_comp_idx) component = kNoIndex;
  record->presel_active_idx = kNoIndex;
  return kTrackDone;
}

uint32_t IZavDashPb_Table_set_Time(uint32_t handle, uint64_t time, uint8_t isBegin) {
  DASH_LOG_MAIN("index = %d time = %llu MS\n", handle, static_cast<unsigned long long>(time));
  IZAV_DASH_TRACK_INDEX_T* const record = zavdash::record_of(handle, __func__);
  if (record == nullptr) return kTrackInvalid;
  (isBegin != 0 ? record->begin_time : record->cur_time) = time;
  return kTrackDone;
}

int64_t IZavDashPb_Table_get_BeginTime(uint32_t handle) {
  return static_cast<int64_t>(dash_track_index[handle].begin_time);
}

void IZAVDashPb_Table_Reset_SubIndex(uint32_t handle) {
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  DASH_LOG_MAIN("index = %d sub_seted_idx = %d\n", handle, record.sub_seted_idx);
  record.sub_seted_idx = kNoIndex;
}

uint32_t IZavDashPb_Table_SetAdaptIdx(uint32_t handle, uint32_t type, int32_t index) {
  DASH_LOG_INFO("index = %d type = %d index = %d\n", handle, type, index);
  if (handle >= zavdash::kHandleCount || type == zavdash::kThumbnail) {
    DASH_LOG_ERROR("invalid param\n");
    return kTrackInvalid;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return kTrackInvalid;
  }
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR("no mpd table\n");
    return kTrackInvalid;
  }
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  switch (type) {
    case zavdash::kAudio:
      record.user_audio_idx = index;
      record.fg_user_audio = 1;
      return kTrackDone;
    case zavdash::kSubtitle:
      record.user_sub_idx = index;
      record.fg_user_sub = 1;
      return kTrackDone;
    case zavdash::kVideo:
      record.user_video_idx = index;
      return kTrackDone;
    default:
      DASH_LOG_ERROR("invalid type\n");
      return kTrackInvalid;
  }
}

uint32_t IZavDashPb_Table_setInitialAudioStream(uint32_t handle, int32_t index) {
  return zavdash::set_exclusive(handle, __func__, &IZAV_DASH_TRACK_INDEX_T::init_audio_ind,
                                &IZAV_DASH_TRACK_INDEX_T::fixed_audio_ind, index);
}

uint32_t IZavDashPb_Table_setInitialVideoStream(uint32_t handle, int32_t index) {
  return zavdash::set_exclusive(handle, __func__, &IZAV_DASH_TRACK_INDEX_T::init_rep_ind,
                                &IZAV_DASH_TRACK_INDEX_T::fixed_rep_ind, index);
}

uint32_t IZavDashPb_Table_setFixedAudioMediaQuality(uint32_t handle, int32_t index) {
  return zavdash::set_exclusive(handle, __func__, &IZAV_DASH_TRACK_INDEX_T::fixed_audio_ind,
                                &IZAV_DASH_TRACK_INDEX_T::init_audio_ind, index);
}

uint32_t IZavDashPb_Table_setFixedVideoMediaQuality(uint32_t handle, int32_t index) {
  return zavdash::set_exclusive(handle, __func__, &IZAV_DASH_TRACK_INDEX_T::fixed_rep_ind,
                                &IZAV_DASH_TRACK_INDEX_T::init_rep_ind, index);
}
}
