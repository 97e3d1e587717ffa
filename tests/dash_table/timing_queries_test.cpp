/*
 * Checks the queries that answer from a table's periods: total duration, adaptation set counts,
 * the period at a time, period changes and the presentation start. The fixture puts an empty
 * presentation into one slot, and the tests append periods and then set the values that a case
 * varies. The queries also depend on two kinds of state kept beside the table, the facts and the
 * track index of the handle. Both are reset between tests, since the track index remembers the
 * last period across calls.
 */
#include "dash_table/timing_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 1;

class TimingQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Allocated rather than a static record, because destroy releases the table together with what
    // hangs below it.
    IZAV_DASH_TABLE_T* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    dash_url_table[kHandle] = table;
    IZavDashPb_Table_init_TrackIndex(kHandle);
  }
  void TearDown() override {
    IZavDashPb_Table_destroy(kHandle);
    set_table_facts(kHandle, TableFacts{});
    // The track index may still point to a period that the destroy above has released, so it is
    // cleared before another test can compare against it.
    IZavDashPb_Table_init_TrackIndex(kHandle);
  }

  // Both accessors follow the slot without a check, so they must not be used once a test has
  // destroyed the table.
  static IZAV_DASH_TABLE_T& table() { return *dash_url_table[kHandle]; }
  static IZAV_DASH_MPD_T& mpd() { return *table().ptMpd; }

  // Appends a period with `video` and `audio` adaptation sets of one representation each.
  static IZAV_DASH_PERIOD_T& add_period(uint64_t startMs, uint64_t durationMs, const char* id = "",
                                        uint32_t video = 1, uint32_t audio = 0) {
    IZAV_DASH_PERIOD_T* period = IZavDashPb_Table_calloc_Period();
    period->u8StartTimeMs = startMs;
    period->u8DurationMs = durationMs;
    // As the builder keeps it: the id cut to its field, and the whole id beside it.
    std::strncpy(period->au1PeriodId, id, kPeriodIdSize - 1);
    if (id[0] != '\0') {
      // The size includes the terminator. The copy comes from the runtime allocator because the
      // period owns it and releases it; an empty id gets no whole id at all.
      const size_t size = std::strlen(id) + 1;
      period->pu1WholePeriodId = static_cast<char*>(IZavDashPb_malloc(size));
      std::memcpy(period->pu1WholePeriodId, id, size);
    }
    if (video != 0) {
      period->u4VideoAdaptationSetSize = video;
      period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(video);
      for (uint32_t i = 0; i < video; ++i) {
        period->ptVideoAdaptationSets[i].u4RepresentationSize = 1;
        period->ptVideoAdaptationSets[i].ptRepresentations =
            IZavDashPb_Table_calloc_Representation(1);
      }
    }
    // Audio sets are merely counted by these tests, so they are given no representations.
    if (audio != 0) {
      period->u4AudioAdaptationSetSize = audio;
      period->ptAudioAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(audio);
    }
    // Walks to the first null link, which is the head itself for an empty list. Periods are
    // separate records, so references returned earlier stay valid when more are added.
    IZAV_DASH_PERIOD_T** link = &mpd().ptPeriods;
    while (*link != nullptr) link = &(*link)->ptNext;
    *link = period;
    return *period;
  }
};

TEST_F(TimingQueriesTest, TotalDurationAndTheDynamicFlag) {
  struct Case {
    uint64_t presentation_ms;
    bool dynamic;
    uint32_t dash_type;
    uint64_t availability_end_s;
    uint64_t expected_ms;
  };
  // The two periods end at 30000 + 30000 = 60000 ms. A presentation duration counts if it is
  // shorter, so 50000 wins and 90000 does not. A dynamic table without a duration is open-ended
  // unless it has both dash type 1 and an availability end; either one alone is not enough.
  const Case cases[] = {
      {50000, false, 0, 0, 50000},
      {0, false, 0, 0, 60000},
      {90000, false, 0, 0, 60000},  // a longer presentation duration does not extend the periods
      {0, true, 0, 0, kOpenEndedDurationMs},
      {0, true, 1, 0, kOpenEndedDurationMs},
      {0, true, 0, 1700000000, kOpenEndedDurationMs},
      {0, true, 1, 1700000000, 60000},
      {50000, true, 0, 0, 50000},
  };
  add_period(0, 30000);
  add_period(30000, 30000);
  for (const Case& c : cases) {
    mpd().u8PresentationDurationMs = c.presentation_ms;
    mpd().u8AvailabilityEndTime = c.availability_end_s;
    table().eDashType = c.dash_type;
    set_table_facts(kHandle, TableFacts{c.dynamic, false, 0.0});
    uint64_t duration = 0;
    EXPECT_EQ(IZavDashPb_Table_GetTotalDuration(kHandle, &duration), 0u);
    EXPECT_EQ(duration, c.expected_ms) << c.presentation_ms << " " << c.dynamic;
    // The test sets only the facts, so this value shows that the query itself copies the dynamic
    // fact into the table.
    EXPECT_EQ(table().is_dynamic, c.dynamic ? 1 : 0);
  }
}

TEST_F(TimingQueriesTest, TotalDurationRefusals) {
  // Starts at 7, so the 0 expected further down has to be written by a refused call.
  uint64_t duration = 7;
  EXPECT_EQ(IZavDashPb_Table_GetTotalDuration(4, &duration), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetTotalDuration(kHandle, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetTotalDuration(kHandle, &duration), 1u);  // no period
  EXPECT_EQ(duration, 0u);
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(IZavDashPb_Table_GetTotalDuration(kHandle, &duration), 4u);
}

TEST_F(TimingQueriesTest, AdaptationSetCounts) {
  add_period(0, 1000, "empty", 0, 0);
  add_period(1000, 1000, "a", 2, 3);
  add_period(2000, 1000, "b", 1, 4);
  struct Case {
    int32_t kind;
    int32_t period;
    uint32_t result;
    uint32_t count;
  };
  const Case cases[] = {
      {0, 0, 0, 2}, {1, 0, 0, 3},  // the empty first period gives way to the next
      {1, 2, 0, 4}, {1, 9, 0, 4},  // past the end: the last period
      {2, 1, 0, 0}, {5, 1, 4, 0}, {3, 1, 4, 99}, {0, -1, 4, 99},
  };
  for (const Case& c : cases) {
    // 99 marks a count the call did not touch. Kind 3 and a negative period leave it, whereas kind
    // 5 is refused with the same 4 but sets the count to 0. Kind 2 is accepted and has no sets.
    uint32_t count = 99;
    EXPECT_EQ(IZavDashPb_Table_GetAdaptNumberonPeriod(kHandle, c.kind, c.period, &count), c.result)
        << c.kind << " " << c.period;
    EXPECT_EQ(count, c.count) << c.kind << " " << c.period;
  }
}

TEST_F(TimingQueriesTest, PeriodAtATimeExcludesItsEnd) {
  IZAV_DASH_PERIOD_T& first = add_period(0, 10000);
  IZAV_DASH_PERIOD_T& second = add_period(10000, 10000);
  // The first period covers 0 to 9999, so 10000 belongs to the second one alone. At 20000, the end
  // of the last period, there is nothing left to find.
  EXPECT_EQ(DashPb_Table_getCurPeriodEx(&first, 9999), &first);
  EXPECT_EQ(DashPb_Table_getCurPeriodEx(&first, 10000), &second);
  EXPECT_EQ(DashPb_Table_getCurPeriodEx(&first, 20000), nullptr);
  EXPECT_EQ(DashPb_Table_getCurPeriodEx(nullptr, 0), nullptr);
}

TEST_F(TimingQueriesTest, ContainerAndFirstPeriodStart) {
  const uint32_t expected[] = {11, 3, 0};
  for (uint32_t container = 0; container < 3; ++container) {
    mpd().eContainer = container;
    uint32_t media_type = 99;
    EXPECT_EQ(IZavDashPb_Table_container(kHandle, &media_type), 0u);
    EXPECT_EQ(media_type, expected[container]);
  }
  EXPECT_EQ(IZavDashPb_Table_isSameMpd(kHandle), 0u);  // no period
  IZAV_DASH_PERIOD_T& first = add_period(0, 1000);
  // The result depends on the start of the first period: 0 for a start of 0, and 1 once the start
  // is 5.
  EXPECT_EQ(IZavDashPb_Table_isSameMpd(kHandle), 0u);
  first.u8StartTimeMs = 5;
  EXPECT_EQ(IZavDashPb_Table_isSameMpd(kHandle), 1u);
  IZavDashPb_Table_destroy(kHandle);
  uint32_t media_type = 0;
  EXPECT_EQ(IZavDashPb_Table_container(kHandle, &media_type), 4u);
  EXPECT_EQ(IZavDashPb_Table_isSameMpd(kHandle), 4u);
  // Without a table this query answers 1, the same value as for a change, and not the 4 of the two
  // calls above.
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 0, 1), 1u);
}

TEST_F(TimingQueriesTest, StaticPeriodChangeIsReportedOnlyWhenAsked) {
  IZAV_DASH_PERIOD_T& first = add_period(0, 10000, "p1");
  IZAV_DASH_PERIOD_T& second = add_period(10000, 10000, "p2");
  // Set to a value other than 0, so that the reset on a reported change can be seen.
  dash_track_index[kHandle].audio_codec_cursor = 3;
  // 15000 lies in the second period, yet with nothing remembered the call takes the first period
  // of the list and reports no change.
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, 1), 0u);  // records the first
  EXPECT_EQ(dash_track_index[kHandle].last_period, &first);
  // 10000 still counts as the first period here, unlike in DashPb_Table_getCurPeriodEx, which
  // gives it to the second.
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 10000, 1), 0u);  // both ends included
  // With the flag 0 the change is neither reported nor recorded. The next call asks about the same
  // time with 1 and still gets the change.
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, 0), 0u);
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, 1), 1u);
  EXPECT_EQ(dash_track_index[kHandle].last_period, &second);
  EXPECT_STREQ(dash_track_index[kHandle].last_period_id, "p2");
  EXPECT_EQ(dash_track_index[kHandle].audio_codec_cursor, 0u);
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, 1), 0u);
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 25000, 1), 0u);  // in no period
}

TEST_F(TimingQueriesTest, DynamicPeriodChangeNeedsANewIdentity) {
  table().is_dynamic = 1;
  struct Case {
    const char* first_id;
    const char* second_id;
    uint8_t report;
    uint32_t expected;
  };
  // The two periods start at 0 and 10000 in all rows, so the starts differ even where the ids
  // agree. With the flag 1, equal ids make them the same period; the start decides when both ids
  // are empty.
  const Case cases[] = {
      {"p1", "p2", 1, 1},
      {"p1", "p1", 2, 1},  // a flag above the dynamic mark reports as for a static table
      {"same", "same", 1, 0},
      {"", "", 1, 1},  // without ids the starts differ
      {"p1", "", 1, 1},
      {"live-0001-a", "live-0001-b", 1, 1},  // alike in the nine characters the field keeps
      {"live-0001-a", "live-0001-a", 1, 0},
  };
  for (const Case& c : cases) {
    // The second period goes first, because the link to it is stored in the first. In the first
    // round the list is empty and both calls get null.
    IZavDashPb_Table_free_Period(mpd().ptPeriods ? mpd().ptPeriods->ptNext : nullptr);
    IZavDashPb_Table_free_Period(mpd().ptPeriods);
    mpd().ptPeriods = nullptr;
    // The remembered period has just been released, so the memory of it must go before the next
    // query.
    IZavDashPb_Table_init_TrackIndex(kHandle);
    add_period(0, 10000, c.first_id);
    add_period(10000, 10000, c.second_id);
    // This call makes the first period the remembered one; the call after it does the actual
    // comparison.
    EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 0, c.report), 0u);
    EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, c.report), c.expected)
        << c.first_id << " " << c.second_id;
  }
}

TEST_F(TimingQueriesTest, PresentationStart) {
  struct Case {
    bool dynamic;
    bool timeline;
    uint64_t period_start_ms;
    uint64_t first_segment;
    uint32_t timescale;
    uint64_t expected_ms;
  };
  // Without a timeline the start is the period start, plus the availability start if dynamic:
  // 1700000000 s * 1000 + 5000 ms. With a timeline the first segment gives it: 90000 / 90000 = 1
  // s, or 1000 ms. That 1000 lies before a period start of 5000, so the fifth row falls back to
  // the first rule.
  const Case cases[] = {
      {false, false, 5000, 0, 0, 5000},
      {true, false, 5000, 0, 0, 1700000005000},
      {false, true, 0, 90000, 90000, 1000},
      {true, true, 0, 90000, 90000, 1000},
      {true, true, 5000, 90000, 90000, 1700000005000},  // a segment before the period start
      {false, true, 0, 0, 0, 0},                        // no timescale: no segment time
      // An epoch-scale segment time in a fine timescale does not overflow.
      {false, true, 0, 17000000000000000000ull, 10000000, 1700000000000000},
  };
  IZAV_DASH_PERIOD_T& period = add_period(0, 10000);
  IZAV_DASH_REPRESENTATION_T& rep = period.ptVideoAdaptationSets[0].ptRepresentations[0];
  rep.ptMediaUrls = IZavDashPb_Table_calloc_Segment();
  mpd().u8AvailabilityStartTime = 1700000000;
  for (const Case& c : cases) {
    // The dynamic flag is kept in the table and in the facts, and both are set alike so that a
    // case does not mix the two.
    table().is_dynamic = c.dynamic ? 1 : 0;
    set_table_facts(kHandle, TableFacts{c.dynamic, c.timeline, 0.0});
    period.u8StartTimeMs = c.period_start_ms;
    rep.ptMediaUrls->u8StartTime = c.first_segment;
    rep.u4TimeScale = c.timescale;
    EXPECT_EQ(IZavDashPb_Table_getT0Tm(kHandle), c.expected_ms) << c.first_segment;
  }
  // The return value is the time itself, so a handle out of range gives 0 here and no error code.
  EXPECT_EQ(IZavDashPb_Table_getT0Tm(4), 0u);
}

}  // namespace
}  // namespace zavdash::test
