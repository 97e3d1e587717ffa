/*
 * Checks the per-handle track record: how it is reset, which setters write which fields, and how
 * its period pointers follow a reloaded period list. The tests share the global array
 * dash_track_index and the table array dash_url_table, using one handle. The fixture resets the
 * record before a test and destroys the handle's table after it, so a test starts from known
 * values and only installs a table when the call under test needs one. Calls answer 0 when they
 * succeed and 4 when they refuse their arguments.
 */
#include "dash_table/track_index.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 1;

// Returns a reference into the global array, so a read after a setter sees what that setter wrote.
IZAV_DASH_TRACK_INDEX_T& record() { return dash_track_index[kHandle]; }

class TrackIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IZavDashPb_Table_init_TrackIndex(kHandle), 0u); }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  // A table with a presentation of `count` (below 10) periods "p0", "p1", ...
  static void install_table(uint32_t count) {
    IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    // tail points at the link to fill next, first ptPeriods and then the last period's ptNext, so
    // the first period needs no case of its own and the list keeps the order p0, p1, p2.
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (uint32_t i = 0; i < count; i++) {
      *tail = IZavDashPb_Table_calloc_Period();
      (*tail)->au1PeriodId[0] = 'p';
      (*tail)->au1PeriodId[1] = static_cast<char>('0' + i);
      tail = &(*tail)->ptNext;
    }
    dash_url_table[kHandle] = table;
  }
};

TEST_F(TrackIndexTest, ResetClearsEveryFieldThePreselectionOnesToo) {
  // Leave the traces of a whole previous playback in every field.
  std::memset(&record(), 0x5a, sizeof(IZAV_DASH_TRACK_INDEX_T));
  // The filled record holds pointers made of 0x5a bytes, so the reset must overwrite them without
  // following or freeing them.
  ASSERT_EQ(IZavDashPb_Table_init_TrackIndex(kHandle), 0u);

  const IZAV_DASH_TRACK_INDEX_T& r = record();
  for (int32_t index :
       {r.user_audio_idx, r.user_sub_idx, r.user_video_idx, r.cur_video_idx, r.init_audio_ind,
        r.init_rep_ind, r.fixed_audio_ind, r.fixed_rep_ind, r.audio_seted_idx, r.sub_seted_idx,
        r.presel_active_idx, r.presel_comp_idx[0], r.presel_comp_idx[1], r.presel_comp_idx[2]}) {
    EXPECT_EQ(index, -1);
  }
  EXPECT_EQ(r.begin_time, 0u);
  // The two times reset differently: begin_time to 0, cur_time to the largest 32-bit value.
  EXPECT_EQ(r.cur_time, 0xFFFFFFFFu);
  EXPECT_EQ(IZavDashPb_Table_get_BeginTime(kHandle), 0);
  for (uint32_t word :
       {r.fg_user_audio, r.fg_user_sub, r.audio_codec_cursor, r.presel_comp_cnt, r.presel_tag}) {
    EXPECT_EQ(word, 0u);
  }
  EXPECT_EQ(r.audio_period, nullptr);
  EXPECT_EQ(r.sub_period, nullptr);
  EXPECT_EQ(r.last_period, nullptr);
  for (const IZAV_DASH_PERIOD_T* period : r.cur_period) EXPECT_EQ(period, nullptr);
  for (const char* text : {r.audio_lang, r.sub_lang, r.last_period_id, r.presel_codecs,
                           r.period_id[0], r.period_id[3]}) {
    EXPECT_STREQ(text, "");
  }
  // kHandleCount is itself out of range as a handle, so it tests the upper bound exactly.
  EXPECT_EQ(IZavDashPb_Table_init_TrackIndex(kHandleCount), 4u);
}

TEST_F(TrackIndexTest, TimesGoToBeginOrCurrent) {
  EXPECT_EQ(IZavDashPb_Table_set_Time(kHandle, 5000, 1), 0u);
  EXPECT_EQ(IZavDashPb_Table_set_Time(kHandle, 7000, 0), 0u);
  // Both times are read after both calls, so a setter that ignored its last argument would show
  // here as 7000 in place of 5000.
  EXPECT_EQ(IZavDashPb_Table_get_BeginTime(kHandle), 5000);
  EXPECT_EQ(record().cur_time, 7000u);
  EXPECT_EQ(IZavDashPb_Table_set_Time(kHandleCount, 1, 1), 4u);
}

TEST_F(TrackIndexTest, InitialAndFixedChoicesExcludeEachOther) {
  using Setter = uint32_t (*)(uint32_t, int32_t);
  const struct {
    const char* name;
    Setter set_initial;
    Setter set_fixed;
    // Pointers to members let one loop run the same steps on the audio and the video fields of the
    // record.
    int32_t IZAV_DASH_TRACK_INDEX_T::*initial;
    int32_t IZAV_DASH_TRACK_INDEX_T::*fixed;
  } kinds[] = {
      {"audio", IZavDashPb_Table_setInitialAudioStream, IZavDashPb_Table_setFixedAudioMediaQuality,
       &IZAV_DASH_TRACK_INDEX_T::init_audio_ind, &IZAV_DASH_TRACK_INDEX_T::fixed_audio_ind},
      {"video", IZavDashPb_Table_setInitialVideoStream, IZavDashPb_Table_setFixedVideoMediaQuality,
       &IZAV_DASH_TRACK_INDEX_T::init_rep_ind, &IZAV_DASH_TRACK_INDEX_T::fixed_rep_ind},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(kind.set_initial(kHandle, 2), 0u);
    EXPECT_EQ(record().*kind.initial, 2);
    EXPECT_EQ(kind.set_fixed(kHandle, 3), 0u);
    // Fixing a quality takes back the initial choice: 2 becomes -1 once 3 is fixed. Setting an
    // initial choice again does the reverse.
    EXPECT_EQ(record().*kind.initial, -1);
    EXPECT_EQ(record().*kind.fixed, 3);
    EXPECT_EQ(kind.set_initial(kHandle, 1), 0u);
    EXPECT_EQ(record().*kind.fixed, -1);
    EXPECT_EQ(kind.set_initial(kHandleCount, 1), 4u);
    EXPECT_EQ(kind.set_fixed(kHandleCount, 1), 4u);
  }
}

TEST_F(TrackIndexTest, AdaptationSetChoiceNeedsATableAndAKnownType) {
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 1, 2), 4u) << "table is null";
  install_table(1);
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 3, 2), 4u) << "thumbnail";
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 7, 2), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandleCount, 1, 2), 4u);
  // Refused calls must leave the record as the reset left it.
  EXPECT_EQ(record().user_audio_idx, -1);
  EXPECT_EQ(record().fg_user_audio, 0u);

  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 1, 2), 0u);
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 2, 3), 0u);
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 0, 4), 0u);
  EXPECT_EQ(record().user_audio_idx, 2);
  EXPECT_EQ(record().fg_user_audio, 1u);
  EXPECT_EQ(record().user_sub_idx, 3);
  EXPECT_EQ(record().fg_user_sub, 1u);
  EXPECT_EQ(record().user_video_idx, 4);

  // install_table(1) made a single period, so this frees the whole list. ptMpd goes after the
  // period it leads to, and is then nulled so that TearDown does not meet a freed pointer.
  IZavDashPb_free(dash_url_table[kHandle]->ptMpd->ptPeriods);
  IZavDashPb_free(dash_url_table[kHandle]->ptMpd);
  dash_url_table[kHandle]->ptMpd = nullptr;
  EXPECT_EQ(IZavDashPb_Table_SetAdaptIdx(kHandle, 1, 5), 4u) << "no mpd table";
}

TEST_F(TrackIndexTest, ResetSubIndex) {
  record().sub_seted_idx = 2;
  IZAVDashPb_Table_Reset_SubIndex(kHandle);
  EXPECT_EQ(record().sub_seted_idx, -1);
  IZAVDashPb_Table_Reset_SubIndex(kHandle);
  EXPECT_EQ(record().sub_seted_idx, -1);
}

TEST_F(TrackIndexTest, PeriodsArePointedIntoTheNewListById) {
  install_table(3);
  IZAV_DASH_PERIOD_T* const old_first = dash_url_table[kHandle]->ptMpd->ptPeriods;
  // The record now holds p1, p2 and p0 of the old list.
  record().audio_period = old_first->ptNext;
  record().cur_period[0] = old_first->ptNext->ptNext;
  record().last_period = old_first;

  // The new list lost "p0" and starts at "p1".
  IZAV_DASH_PERIOD_T* const new_first = IZavDashPb_Table_calloc_Period();
  std::strcpy(new_first->au1PeriodId, "p1");
  new_first->ptNext = IZavDashPb_Table_calloc_Period();
  std::strcpy(new_first->ptNext->au1PeriodId, "p2");

  repoint_track_periods(kHandle, new_first);
  // p1 was second in the old list and is first in the new one, so a match by position would fail
  // here. The vanished p0 must become null, not a pointer into the old list.
  EXPECT_EQ(record().audio_period, new_first);
  EXPECT_EQ(record().cur_period[0], new_first->ptNext);
  EXPECT_EQ(record().last_period, nullptr);
  EXPECT_EQ(record().sub_period, nullptr);

  // The new list was not installed in the table, so the test frees it, reading ptNext before
  // new_first goes.
  IZavDashPb_Table_free_Period(new_first->ptNext);
  IZavDashPb_Table_free_Period(new_first);
}

}  // namespace
}  // namespace zavdash::test
