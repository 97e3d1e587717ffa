/*
 * Checks how a live request time becomes a segment number and how that number is written into the
 * URL. Most tests call the replacement function directly on a hand-made segment; the last one goes
 * through the whole lookup with an installed table. The number handed out is remembered per handle
 * between calls, so the order of requests within a test matters and the state is reset before each
 * test. Two small tests cover the live delay and the position of a time in a segment list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dash_table/lookup.h"
#include "dash_table/lookup_cache.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

// The live $Number$ of SegmentTemplate requests, called directly and through the lookup.

namespace zavdash::test {
namespace {

// A template segment whose URL holds its number at [first, last].
struct TemplateSegment {
  IZAV_DASH_SEGMENT_T record{};
  std::string url;
  // The record points into this object's own string, so an instance must not be copied or moved:
  // the copy's record would still point at the first object's text. Both ends of the number's span
  // are inclusive, so 4 and 7 cover the four digits of "seg-0005.m4s".
  TemplateSegment(const std::string& text, int32_t first, int32_t last, uint64_t duration_ms)
      : url(text) {
    record.pu1Url = url.data();
    record.i4NumberFirst = first;
    record.i4NumberLast = last;
    record.u8DurationMs = duration_ms;
    record.u4StartNumber = 1;
  }
};

class TemplateNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Numbers are kept per handle and outlive a test, and the tests use more than one handle.
    for (uint32_t handle = 0; handle < kHandleCount; handle++) reset_template_numbers(handle);
    reset_lookup_state();
  }
  void TearDown() override { clear_lookup_cache(); }

  // The number of a request at `time_ms`; the URL is kept in `url_`.
  uint64_t number(uint32_t handle, TemplateSegment& segment, uint64_t time_ms, bool first_play,
                  uint64_t period_start_ms = 0, uint32_t period_changed = 0) {
    // Each call starts from an empty request, so whatever carries over from one call to the next
    // comes from the state kept for the handle.
    lookup_ = IZAV_DASH_TABLE_LOOKUP_T{};
    lookup_.u8Time = time_ms;
    lookup_.au4FirstPlay[kTrackVideo] = first_play ? 1 : 0;
    lookup_.au1MpdUpdate[kTrackVideo] = update_ ? 1 : 0;
    lookup_.u8CurTime = now_s_;
    lookup_.u8AvailableStartTime = available_s_;
    uint64_t out = 0;
    char* const url = DashPb_Table_replaceUrl(handle, &lookup_, &segment.record, &out,
                                              &period_start_ms, period_changed);
    // An ASSERT cannot be used in a function that returns a value, so a null result is reported
    // here and guarded against on the next line. The caller owns the returned URL and frees it.
    EXPECT_NE(url, nullptr);
    url_ = url != nullptr ? url : "";
    IZavDashPb_free(url);
    return out;
  }

  IZAV_DASH_TABLE_LOOKUP_T lookup_{};
  std::string url_;
  bool update_ = false;
  uint64_t now_s_ = 0;
  uint64_t available_s_ = 0;
};

TEST_F(TemplateNumberTest, NumberIsPaddedToTheWidthOfItsSpan) {
  struct Case {
    const char* url;
    int32_t first;
    int32_t last;
    uint64_t time_ms;  // segments of 1 s numbered from 1
    const char* expected;
  };
  // The span sets the least width, not the greatest. 11000 ms is number 11000 / 1000 + 1 = 12,
  // padded to "0012" in a span of four; 12344000 ms is number 12345, which needs five digits and
  // lengthens the URL.
  for (const Case& c : {Case{"seg-0005.m4s", 4, 7, 11000, "seg-0012.m4s"},
                        Case{"seg-0005.m4s", 4, 7, 12344000, "seg-12345.m4s"},
                        Case{"seg-00005.m4s", 4, 8, 11000, "seg-00012.m4s"},
                        Case{"seg-000005.m4s", 4, 9, 11000, "seg-000012.m4s"},
                        Case{"seg-5.m4s", 4, 4, 11000, "seg-12.m4s"},
                        Case{"05/seg.m4s", 0, 1, 2000, "03/seg.m4s"}}) {
    SCOPED_TRACE(c.expected);
    TemplateSegment segment(c.url, c.first, c.last, 1000);
    // Marked as a first play so that the number is worked out from the time and not continued from
    // the case before.
    number(0, segment, c.time_ms, true);
    EXPECT_EQ(url_, c.expected);
  }
}

TEST_F(TemplateNumberTest, FirstPlayThenFollowingRequestsAndAJump) {
  TemplateSegment segment("seg-0001.m4s", 4, 7, 2000);
  EXPECT_EQ(number(0, segment, 9000, true), 5u);
  // Number 5 covers 8000 to 10000 ms, and the remembered time is that segment's start, not the
  // requested 9000.
  EXPECT_EQ(g_start_number_time[0][kTrackVideo], 8000u);
  EXPECT_EQ(number(0, segment, 11000, false), 6u);
  EXPECT_EQ(number(0, segment, 13000, false), 7u);
  // A jump is worked out afresh: 41000 / 2000 + 1 = 21, where counting on from 7 would give 8.
  EXPECT_EQ(number(0, segment, 41000, false), 21u);
  EXPECT_EQ(url_, "seg-0021.m4s");
}

TEST_F(TemplateNumberTest, DurationOfFractionalMillisecondsDoesNotDrift) {
  // 3003 units at 90 kHz is 33.3667 ms: the thousandth segment starts at 33366.67 ms.
  IZAV_DASH_REPRESENTATION_T rep{};
  rep.u4TimeScale = 90000;
  g_lookup_rep = &rep;
  TemplateSegment segment("seg-0001.m4s", 4, 7, 33);
  segment.record.u8Duration = 3003;
  // 33367 ms is 3003030 units, and divided by 3003 that is 1000 whole segments, so number 1001.
  // Dividing by the rounded 33 ms would give 1012.
  EXPECT_EQ(number(0, segment, 33367, true), 1001u);
}

// 99000 ms on handle 2 is number 50. If the handles shared their state, the last request on handle
// 0 would continue from there instead of giving 5 again.
TEST_F(TemplateNumberTest, EachHandleKeepsItsOwnNumber) {
  TemplateSegment segment("seg-0001.m4s", 4, 7, 2000);
  EXPECT_EQ(number(0, segment, 9000, true), 5u);
  EXPECT_EQ(number(2, segment, 99000, true), 50u);
  // After an MPD update the same request time keeps the number handed out before.
  update_ = true;
  EXPECT_EQ(number(0, segment, 9000, false), 5u);
}

// A period change goes on from the request time, the end of the period before: the live point
// would skip the segments made since the new period began.
TEST_F(TemplateNumberTest, PeriodChangeGoesOnFromTheRequestTime) {
  TemplateSegment segment("seg-0001.m4s", 4, 7, 2000);
  available_s_ = 1000;
  now_s_ = 1100;  // 100 s after the availability start, 40 s into a period at 60 s
  // The time within the period is 0, hence number 1; 4000 ms into it gives 4000 / 2000 + 1 = 3.
  // The live point, 40 s in, would give 21.
  EXPECT_EQ(number(0, segment, 60000, false, 60000, 1), 1u);
  EXPECT_EQ(number(0, segment, 64000, false, 60000, 1), 3u);
}

TEST_F(TemplateNumberTest, RefusesAUrlWithoutANumberOrADuration) {
  TemplateSegment no_span("seg.m4s", -1, -1, 2000);
  TemplateSegment no_duration("seg-0001.m4s", 4, 7, 0);
  uint64_t out = 0;
  const uint64_t start = 0;
  for (TemplateSegment* segment : {&no_span, &no_duration}) {
    lookup_ = IZAV_DASH_TABLE_LOOKUP_T{};
    EXPECT_EQ(DashPb_Table_replaceUrl(0, &lookup_, &segment->record, &out, &start, 0), nullptr);
  }
}

// Three segments of 2 s make 6 s, which is raised to 12; three of 5 s make 15 and stand. A
// suggested delay of 8 is used as it is, without the lower bound, and with the flag off the result
// is 0.
TEST(DelayTest, SuggestedElseThreeSegmentsOfAtLeastTwelveSeconds) {
  struct Case {
    uint64_t delay;
    uint64_t duration_ms;
    uint8_t should_delay;
    uint64_t expected;
  };
  for (const Case& c :
       {Case{0, 2000, 1, 12}, Case{0, 5000, 1, 15}, Case{8, 2000, 1, 8}, Case{0, 2000, 0, 0}}) {
    EXPECT_EQ(DashPb_Table_adjustDelayTm(c.delay, c.duration_ms, c.should_delay), c.expected);
  }
}

TEST(OffsetNumberTest, PositionOfTheTimeElseTheLastSegment) {
  IZAV_DASH_SEGMENT_T second{};
  second.u8StartTimeMs = 2000;
  second.u8DurationMs = 2000;
  IZAV_DASH_SEGMENT_T first{};
  first.u8DurationMs = 2000;
  first.ptNext = &second;
  IZAV_DASH_SEGMENT_T out{};
  // A segment's end is exclusive: 1999 is still in the first and 3999 in the second. 5000 lies
  // past both and gets the last position, while an empty list gives -1.
  EXPECT_EQ(DashPb_Table_findOffsetNumber(1999, &first, &out), 0);
  EXPECT_EQ(DashPb_Table_findOffsetNumber(3999, &first, &out), 1);
  EXPECT_EQ(out.u8StartTimeMs, 2000u);
  EXPECT_EQ(DashPb_Table_findOffsetNumber(5000, &first, &out), 1);
  EXPECT_EQ(DashPb_Table_findOffsetNumber(0, nullptr, &out), -1);
}

TEST(LiveTemplateLookupTest, DynamicTemplateListIsServedByNumber) {
  constexpr uint32_t handle = 3;
  // This test has no fixture, so it prepares the shared state itself: the reset hook, the track
  // choices and the numbers of its handle.
  set_lookup_cache_reset(&reset_lookup_state);
  reset_lookup_state();
  IZavDashPb_Table_init_TrackIndex(handle);
  reset_template_numbers(handle);
  IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
  table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
  IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
  table->ptMpd->ptPeriods = period;
  // The period lasts far longer than the 6 s of listed segments, so the later request at 9000 ms
  // is past the list but still inside the period.
  period->u8DurationMs = 60000;
  period->u4VideoAdaptationSetSize = 1;
  period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
  IZAV_DASH_ADAPTATIONSET_T& set = period->ptVideoAdaptationSets[0];
  set.u4RepresentationSize = 1;
  set.ptRepresentations = IZavDashPb_Table_calloc_Representation(1);
  IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[0];
  rep.u4TimeScale = 1000;
  IZAV_DASH_SEGMENT_T** tail = &rep.ptMediaUrls;
  for (uint32_t n = 0; n < 3; n++) {
    IZAV_DASH_SEGMENT_T* const segment = IZavDashPb_Table_calloc_Segment();
    segment->u8StartTime = segment->u8StartTimeMs = n * 2000;
    segment->u8Duration = segment->u8DurationMs = 2000;
    // All three segments have the same URL text, so a different number in the answer can only come
    // from the replacement, while the byte range tells which record was used.
    segment->pu1Url = owned("seg-0001.m4s");
    segment->i4NumberFirst = 4;
    segment->i4NumberLast = 7;
    segment->u4StartNumber = 1;
    segment->u4RangeStart = n * 100;
    *tail = segment;
    tail = &segment->ptNext;
  }
  dash_url_table[handle] = table;
  set_table_facts(handle, TableFacts{true, false, 0.0});

  IZAV_DASH_TABLE_LOOKUP_T lookup{};
  char url[1024]{};
  lookup.eType = kLookupMediaUrl;
  lookup.u8Time = 3000;
  lookup.au4FirstPlay[kTrackVideo] = 1;
  lookup.pu1Url = url;
  lookup.u4UrlSize = sizeof(url);
  // 3000 ms falls in the second segment: number 3000 / 2000 + 1 = 2, with the time moved back to
  // its start at 2000.
  ASSERT_EQ(IZavDashPb_Table_lookup(handle, &lookup, 0, nullptr), kLookupOk);
  EXPECT_STREQ(url, "seg-0002.m4s");
  EXPECT_EQ(lookup.u8Time, 2000u);
  EXPECT_EQ(lookup.u4RangeStart, 100u);
  // A time past the listed segments still gets its number, with the last segment's range.
  lookup.u8Time = 9000;
  lookup.au4FirstPlay[kTrackVideo] = 0;
  ASSERT_EQ(IZavDashPb_Table_lookup(handle, &lookup, 0, nullptr), kLookupOk);
  EXPECT_STREQ(url, "seg-0005.m4s");
  EXPECT_EQ(lookup.u4RangeStart, 200u);

  IZavDashPb_Table_destroy(handle);
  // The facts are set separately from the table, so they are put back for later tests that use
  // this handle.
  set_table_facts(handle, TableFacts{});
}

}  // namespace
}  // namespace zavdash::test
