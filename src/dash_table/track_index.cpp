/*
 * Keeps one record per handle with track choices, playback times and noted periods, and decides
 * whether two periods are the same across table updates. Noting a period stores its pointer, a cut
 * id for the application and a private copy of the whole id; later comparisons use that copy, and
 * the start time when there are no ids. On an update, repoint_track_periods moves the stored
 * pointers into the new list and must run while the old periods are alive. The exported setters
 * write the choices into the record, and init_TrackIndex releases the id copies and resets
 * everything.
 */
#include "dash_table/track_index.h"

#include <cstdio>
#include <cstring>

#include "dash_table/table.h"
#include "dash_table/track_queries.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

extern "C" {

// Starts as all zeros, and 0 is a valid adaptation-set index. Only
// IZavDashPb_Table_init_TrackIndex writes the -1 that means none, so it has to run before the
// indices are read.
IZAV_DASH_TRACK_INDEX_T dash_track_index[zavdash::kHandleCount];
}

namespace zavdash {
namespace {

constexpr uint32_t kTrackDone = 0;
constexpr uint32_t kTrackInvalid = 4;
constexpr int32_t kNoIndex = -1;
constexpr tracks::QueryRefusals kAdaptIdxRefusals{{"table is null\n"}, {"no mpd table\n"}};
// 32 one bits in a 64-bit field, that is 4294967295 and not UINT64_MAX; a test for "no current
// time" has to compare with this value.
constexpr uint64_t kNoCurrentTime = 0xFFFFFFFFu;

// The record of a valid handle, or null with the error line of the operation.
IZAV_DASH_TRACK_INDEX_T* record_of(uint32_t handle, const char* operation) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR_AS(operation, "invalid param\n");
    return nullptr;
  }
  return &dash_track_index[handle];
}

IZAV_DASH_PERIOD_T* same_period_in(IZAV_DASH_PERIOD_T* first, const IZAV_DASH_PERIOD_T& wanted) {
  // The first match wins when several periods share an id.
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    if (same_period(*period, wanted)) return period;
  }
  return nullptr;
}

void repoint(IZAV_DASH_PERIOD_T*& period, IZAV_DASH_PERIOD_T* newFirst) {
  // Reads the id and start of the old period through the pointer being replaced, which is why the
  // old table must still exist. A null pointer stays null.
  if (period != nullptr) period = same_period_in(newFirst, *period);
}

// The copies that the whole-id fields of the records point at, per handle: one per track type,
// then the period last reported current. Kept here rather than by the record, which a reset
// clears without trusting what it held.
constexpr size_t kReportedSlot = kTrackTypeCount;
// This array owns the copies; the record's whole-id fields are aliases of its slots. Release them
// only through keep_whole_id, or a slot is left pointing at freed memory.
char* g_whole_ids[kHandleCount][kTrackTypeCount + 1];

// Keeps a copy of `id` (null: none) in the handle's slot in place of the one before. When memory
// is short nothing is kept, and the period is then compared as one without id.
char* keep_whole_id(uint32_t handle, size_t slot, const char* id) {
  char*& kept = g_whole_ids[handle][slot];
  // The old copy goes first, so `id` must never be the slot's own copy. The callers pass a string
  // that belongs to the period.
  IZavDashPb_free(kept);
  // Cleared at once, so that the early returns below leave null and not a freed pointer.
  kept = nullptr;
  if (id == nullptr) return nullptr;
  const size_t size = std::strlen(id) + 1;
  // The allocator takes a 32-bit size; a longer id would be cut by the cast and the copy would
  // then run past the block.
  if (size > UINT32_MAX) return nullptr;
  kept = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(size)));
  if (kept != nullptr) std::memcpy(kept, id, size);
  return kept;
}

void forget_whole_ids(uint32_t handle) {
  // The bound is inclusive because the reported period's slot follows those of the track types:
  // slots 0 to 4.
  for (size_t slot = 0; slot <= kReportedSlot; slot++) keep_whole_id(handle, slot, nullptr);
}

// Notes `period` in the fields of one slot: the pointer, the id cut to its field, the whole id.
void note_period(uint32_t handle, size_t slot, IZAV_DASH_PERIOD_T* period,
                 IZAV_DASH_PERIOD_T*& noted, char (&id)[kPeriodIdSize], char*& wholeId) {
  // `slot` and the three fields passed by reference must belong together, since the whole-id field
  // becomes an alias of that slot.
  noted = period;
  // Cuts a long id to the field and always terminates it. Two ids may become equal this way, so
  // comparisons use the whole id.
  std::snprintf(id, kPeriodIdSize, "%s", period->au1PeriodId);
  wholeId = keep_whole_id(handle, slot, whole_period_id(*period));
}

bool differs_from(const IZAV_DASH_PERIOD_T* noted, const char* wholeId,
                  const IZAV_DASH_PERIOD_T& period) {
  // The id comes from the kept copy but the start is read through the pointer, so `noted` must
  // point into a live table. It is null before the first note, or after an update dropped the
  // period, and then any period differs.
  return noted == nullptr || !is_same_period(wholeId, noted->u8StartTimeMs, period);
}

// Sets `chosen` and clears its partner, which it excludes.
uint32_t set_exclusive(uint32_t handle, const char* operation,
                       int32_t IZAV_DASH_TRACK_INDEX_T::*chosen,
                       int32_t IZAV_DASH_TRACK_INDEX_T::*partner, int32_t index) {
  DASH_LOG_INFO_AS(operation, "index = %d\n", handle);
  IZAV_DASH_TRACK_INDEX_T* const record = record_of(handle, operation);
  if (record == nullptr) return kTrackInvalid;
  // The index is stored unchecked. Choosing initial 2 and then fixed 1 leaves initial -1 and fixed
  // 1; passing -1 clears both.
  record->*chosen = index;
  record->*partner = kNoIndex;
  return kTrackDone;
}

}  // namespace

// The result is borrowed from the period and ends with it; whoever needs it longer must copy it,
// as keep_whole_id does.
const char* whole_period_id(const IZAV_DASH_PERIOD_T& period) {
  if (period.pu1WholePeriodId != nullptr) return period.pu1WholePeriodId;
  return period.au1PeriodId[0] != '\0' ? period.au1PeriodId : nullptr;
}

bool is_same_period(const char* id, uint64_t startMs, const IZAV_DASH_PERIOD_T& period) {
  const char* const other = whole_period_id(period);
  // An id on one side only means different, even with equal starts. With ids on both sides the
  // starts are ignored: "p1" at 0 and "p1" at 5000 are the same period, so a live period may move
  // its start without counting as new.
  if (id == nullptr || other == nullptr) {
    return id == nullptr && other == nullptr && startMs == period.u8StartTimeMs;
  }
  return std::strcmp(id, other) == 0;
}

bool same_period(const IZAV_DASH_PERIOD_T& a, const IZAV_DASH_PERIOD_T& b) {
  return is_same_period(whole_period_id(a), a.u8StartTimeMs, b);
}

// The track type is also the slot of its id copy, so noting one type leaves the copies of the
// others untouched.
void note_track_period(uint32_t handle, uint32_t type, IZAV_DASH_PERIOD_T* period) {
  if (handle >= kHandleCount || type >= kTrackTypeCount || period == nullptr) return;
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  note_period(handle, type, period, record.cur_period[type], record.period_id[type],
              record.period_whole_id[type]);
}

bool differs_from_track_period(uint32_t handle, uint32_t type, const IZAV_DASH_PERIOD_T& period) {
  // An invalid handle or type counts as a change, like a type with nothing noted.
  if (handle >= kHandleCount || type >= kTrackTypeCount) return true;
  const IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  return differs_from(record.cur_period[type], record.period_whole_id[type], period);
}

void note_reported_period(uint32_t handle, IZAV_DASH_PERIOD_T* period) {
  if (handle >= kHandleCount || period == nullptr) return;
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  // Uses the slot after the track types, so the reported period stays independent of the lookups,
  // even when both note the same period.
  note_period(handle, kReportedSlot, period, record.last_period, record.last_period_id,
              record.last_period_whole_id);
}

bool differs_from_reported_period(uint32_t handle, const IZAV_DASH_PERIOD_T& period) {
  if (handle >= kHandleCount) return true;
  const IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  return differs_from(record.last_period, record.last_period_whole_id, period);
}

// Has to cover every period pointer of the record: a field added there but not here would dangle
// once the old table is released. The kept ids need no change, because a match has the same id.
void repoint_track_periods(uint32_t handle, IZAV_DASH_PERIOD_T* newFirst) {
  if (handle >= kHandleCount) return;
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  repoint(record.audio_period, newFirst);
  repoint(record.sub_period, newFirst);
  for (IZAV_DASH_PERIOD_T*& period : record.cur_period) repoint(period, newFirst);
  repoint(record.last_period, newFirst);
}

AppliedPreselection applied_preselection(uint32_t handle) {
  // Zeroed first, so an invalid handle yields a count of 0.
  AppliedPreselection applied{};
  if (handle >= kHandleCount) return applied;
  const IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  applied.count = record.presel_comp_cnt;
  std::memcpy(applied.indices, record.presel_comp_idx, sizeof(applied.indices));
  applied.tag = record.presel_tag;
  std::memcpy(applied.codecs, record.presel_codecs, sizeof(applied.codecs));
  return applied;
}

// Writes back exactly the fields that applied_preselection saved; presel_active_idx is in neither
// and keeps its present value.
void restore_applied_preselection(uint32_t handle, const AppliedPreselection& applied) {
  if (handle >= kHandleCount) return;
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  record.presel_comp_cnt = applied.count;
  std::memcpy(record.presel_comp_idx, applied.indices, sizeof(applied.indices));
  record.presel_tag = applied.tag;
  std::memcpy(record.presel_codecs, applied.codecs, sizeof(applied.codecs));
}

}  // namespace zavdash

using zavdash::kAdaptIdxRefusals;
using zavdash::kNoIndex;
using zavdash::kTrackDone;
using zavdash::kTrackInvalid;
using zavdash::tracks::QueryFrame;

extern "C" {

uint32_t IZavDashPb_Table_init_TrackIndex(uint32_t handle) {
  DASH_LOG_INFO("index = %d\n", handle);
  IZAV_DASH_TRACK_INDEX_T* const record = zavdash::record_of(handle, __func__);
  if (record == nullptr) return kTrackInvalid;
  // Frees the copies while the record still refers to them; the assignment that follows clears
  // those aliases, so none is left pointing at freed memory.
  zavdash::forget_whole_ids(handle);
  *record = IZAV_DASH_TRACK_INDEX_T{};
  // The value-initialized record holds 0 in its indices, which would select the first entry, so
  // each one is set to -1. An index field added to the record needs a line here too.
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

// Drops only the subtitle set in use. The application's own choice in user_sub_idx and its flag
// stay.
void IZAVDashPb_Table_Reset_SubIndex(uint32_t handle) {
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  DASH_LOG_MAIN("index = %d sub_seted_idx = %d\n", handle, record.sub_seted_idx);
  record.sub_seted_idx = kNoIndex;
}

uint32_t IZavDashPb_Table_SetAdaptIdx(uint32_t handle, uint32_t type, int32_t index) {
  DASH_LOG_INFO("index = %d type = %d index = %d\n", handle, type, index);
  // The record exists without a table, yet the choice is refused until the handle has a
  // presentation. Thumbnail is refused here as well, so the default case below is left with types
  // above 3.
  const QueryFrame frame(__func__, handle, type != zavdash::kTrackThumbnail, kAdaptIdxRefusals);
  if (frame.refused()) return frame.result();
  IZAV_DASH_TRACK_INDEX_T& record = dash_track_index[handle];
  switch (type) {
    case zavdash::kTrackAudio:
      record.user_audio_idx = index;
      // Set for any index, -1 included, so withdrawing a choice is also seen as a choice of the
      // application. Video has no such flag.
      record.fg_user_audio = 1;
      return kTrackDone;
    case zavdash::kTrackSubtitle:
      record.user_sub_idx = index;
      record.fg_user_sub = 1;
      return kTrackDone;
    case zavdash::kTrackVideo:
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
