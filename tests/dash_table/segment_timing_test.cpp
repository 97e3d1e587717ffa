#include "dash_table/segment_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "runtime/clock.h"
#include "runtime/timescale.h"
#include "support/table_records.h"

// Tables are built by hand with the record allocators. Live segment times are epoch-scale in a
// timescale of 10,000,000, where units * 1000 no longer fits 64 bits.

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 1;
constexpr uint32_t kLiveTimescale = 10000000;

struct FirstSegment {
  uint64_t start_units;
  uint64_t duration_units;
  uint32_t timescale = 1000;
};

enum class Kind { kVideo, kAudio, kSubtitle, kNone };

// A period whose first set of `kind` has one representation with one segment.
IZAV_DASH_PERIOD_T* period(Kind kind, const FirstSegment& first = {0, 2000}) {
  IZAV_DASH_PERIOD_T* const record = IZavDashPb_Table_calloc_Period();
  IZAV_DASH_ADAPTATIONSET_T** sets = nullptr;
  uint32_t* size = nullptr;
  switch (kind) {
    case Kind::kVideo:
      sets = &record->ptVideoAdaptationSets;
      size = &record->u4VideoAdaptationSetSize;
      break;
    case Kind::kAudio:
      sets = &record->ptAudioAdaptationSets;
      size = &record->u4AudioAdaptationSetSize;
      break;
    case Kind::kSubtitle:
      sets = &record->ptSubtitleAdaptationSets;
      size = &record->u4SubtitleAdaptationSetSize;
      break;
    case Kind::kNone:
      return record;
  }
  *size = 1;
  *sets = IZavDashPb_Table_calloc_AdaptationSet(1);
  (*sets)->u4RepresentationSize = 1;
  (*sets)->ptRepresentations = IZavDashPb_Table_calloc_Representation(1);
  IZAV_DASH_REPRESENTATION_T& rep = (*sets)->ptRepresentations[0];
  rep.u4TimeScale = first.timescale;
  IZAV_DASH_SEGMENT_T* const segment = IZavDashPb_Table_calloc_Segment();
  segment->u8StartTime = first.start_units;
  segment->u8Duration = first.duration_units;
  segment->u8StartTimeMs = timescale_to_ms(first.start_units, first.timescale);
  segment->u8DurationMs = timescale_to_ms(first.duration_units, first.timescale);
  rep.ptMediaUrls = segment;
  return record;
}

int64_t now_seconds() {
  int64_t now = 0;
  IZavDashPb_time_update(kHandle, &now);
  return now;
}

class SegmentTimingTest : public ::testing::Test {
 protected:
  void SetUp() override { g_ntp_offset[kHandle] = 0; }
  void TearDown() override {
    IZavDashPb_Table_destroy(kHandle);
    g_ntp_offset[kHandle] = 0;
  }

  IZAV_DASH_MPD_T& install(const std::vector<IZAV_DASH_PERIOD_T*>& periods) {
    IZavDashPb_Table_destroy(kHandle);
    auto* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (IZAV_DASH_PERIOD_T* p : periods) {
      *tail = p;
      tail = &p->ptNext;
    }
    dash_url_table[kHandle] = table;
    return *table->ptMpd;
  }
};

TEST_F(SegmentTimingTest, FirstTrackComesFromTheFirstPeriodWithTracks) {
  struct Case {
    const char* name;
    std::vector<IZAV_DASH_PERIOD_T*> periods;
    uint64_t duration_ms;
    uint64_t start_s;
  };
  const Case cases[] = {
      {"video before audio",
       {[] {
         IZAV_DASH_PERIOD_T* p = period(Kind::kVideo, {4000, 2000});
         IZAV_DASH_PERIOD_T* a = period(Kind::kAudio, {9000, 1000});
         p->ptAudioAdaptationSets = a->ptAudioAdaptationSets;
         p->u4AudioAdaptationSetSize = 1;
         a->ptAudioAdaptationSets = nullptr;
         a->u4AudioAdaptationSetSize = 0;
         IZavDashPb_Table_free_Period(a);
         return p;
       }()},
       2000,
       4},
      {"audio only", {period(Kind::kAudio, {7500, 3840})}, 3840, 7},
      {"subtitles only", {period(Kind::kSubtitle, {12000, 6000})}, 6000, 12},
      {"empty period skipped", {period(Kind::kNone), period(Kind::kAudio, {3000, 1920})}, 1920, 3},
      {"live timescale",
       {period(Kind::kVideo,
               {1798000000ull * kLiveTimescale + 5000000, 2 * kLiveTimescale, kLiveTimescale})},
       2000,
       1798000000},
  };
  for (const Case& c : cases) {
    install(c.periods);
    uint64_t duration = 0;
    uint64_t start = 0;
    ASSERT_EQ(IZavDashPb_Table_GetSegmentDuration(kHandle, &duration), 0u) << c.name;
    ASSERT_EQ(IZavDashPb_Table_GetSegmentStartTime(kHandle, &start), 0u) << c.name;
    EXPECT_EQ(duration, c.duration_ms) << c.name;
    EXPECT_EQ(start, c.start_s) << c.name;
  }
}

TEST_F(SegmentTimingTest, MissingPartsOfTheFirstTrackAreReported) {
  uint64_t value = 0;
  EXPECT_EQ(IZavDashPb_Table_GetSegmentDuration(kHandleCount, &value), 10001u);
  EXPECT_EQ(IZavDashPb_Table_GetSegmentStartTime(kHandle, nullptr), 10001u);
  EXPECT_EQ(IZavDashPb_Table_GetSegmentDuration(kHandle, &value), 1u);  // no table
  EXPECT_EQ(IZavDashPb_Table_GetNtpOffsetTime(kHandle), 1u);
  install({});
  EXPECT_EQ(IZavDashPb_Table_GetSegmentStartTime(kHandle, &value), 1u);  // no period
  install({period(Kind::kNone), period(Kind::kNone)});
  EXPECT_EQ(IZavDashPb_Table_GetSegmentStartTime(kHandle, &value), 1u);  // no track
  EXPECT_EQ(IZavDashPb_Table_getOffsetTimeMs(kHandle, &value), 1u);
  IZAV_DASH_PERIOD_T* const missing_segment = period(Kind::kVideo);
  IZAV_DASH_REPRESENTATION_T& rep = missing_segment->ptVideoAdaptationSets[0].ptRepresentations[0];
  IZavDashPb_Table_free_Segment(rep.ptMediaUrls);
  rep.ptMediaUrls = nullptr;
  install({missing_segment});
  EXPECT_EQ(IZavDashPb_Table_GetSegmentDuration(kHandle, &value), 1u);
  uint64_t end = 0;
  EXPECT_EQ(IZavDashPb_Table_getAvaibleTime(kHandle, &value, &end), 1u);
  EXPECT_EQ(IZavDashPb_Table_getAvaibleTime(kHandle, nullptr, &end), 4u);
  value = 9;
  EXPECT_EQ(IZavDashPb_Table_getOffsetTimeMs(kHandle, &value), 0u);
  EXPECT_EQ(value, 0u);
}

TEST_F(SegmentTimingTest, LiveDelayFollowsTheSuggestionOrThreeSegments) {
  const int64_t now = now_seconds();
  const uint64_t epoch = static_cast<uint64_t>(now);
  struct Case {
    const char* name;
    uint64_t suggested_s;
    uint64_t availability_start_s;
    FirstSegment first;
    uint64_t offset_s;
    double depth_s = 0.0;  // the time-shift buffer depth, none when 0
  };
  const Case cases[] = {
      {"short suggestion raised", 10, 1000000, {0, 2000}, 45},
      // A delay past the window would ask only for segments that are gone.
      {"raised suggestion inside a short window", 10, 1000000, {0, 2000}, 5, 10.5},
      {"long suggestion inside the window", 60, 1000000, {0, 2000}, 50, 100.0},
      {"long suggestion in a long window", 60, 1000000, {0, 2000}, 60, 300.0},
      {"long suggestion kept", 60, 1000000, {0, 2000}, 60},
      {"three segments", 0, 1000000, {0, 2000}, 6},
      {"long segments capped", 0, 1000000, {0, 20000}, 45},
      {"not yet available long enough", 0, epoch - 3, {0, 2000}, 0},
      {"not yet available at all", 0, epoch + 60, {0, 2000}, 0},
      // Segment times on the epoch, in the live timescale.
      {"epoch segment, long available",
       0,
       0,
       {(epoch - 100) * kLiveTimescale, 2 * kLiveTimescale, kLiveTimescale},
       6},
      {"epoch segment, just published",
       0,
       0,
       {(epoch - 3) * kLiveTimescale, 2 * kLiveTimescale, kLiveTimescale},
       0},
  };
  for (const Case& c : cases) {
    IZAV_DASH_MPD_T& presentation = install({period(Kind::kVideo, c.first)});
    presentation.u8SuggestedPresentationDelay = c.suggested_s;
    presentation.u8AvailabilityStartTime = c.availability_start_s;
    set_table_facts(kHandle, TableFacts{true, false, c.depth_s});
    g_ntp_offset[kHandle] = 99;
    ASSERT_EQ(IZavDashPb_Table_GetNtpOffsetTime(kHandle), 0u) << c.name;
    EXPECT_EQ(g_ntp_offset[kHandle], c.offset_s) << c.name;
  }
  set_table_facts(kHandle, TableFacts{});
}

TEST_F(SegmentTimingTest, AvailabilityWindowAddsTheDelayToTheFirstSegment) {
  struct Case {
    const char* name;
    uint64_t availability_start_s;
    uint64_t availability_end_s;
    uint64_t duration_ms;
    FirstSegment first;
    uint64_t start_s;
    uint64_t end_s;
  };
  const Case cases[] = {
      {"end from the duration", 1000000, 0, 60000, {3000, 2000}, 1000009, 1000069},
      {"given end", 1000000, 2000000, 60000, {3000, 2000}, 1000009, 2000000},
      {"no end", 1000000, 0, 0, {3000, 2000}, 1000009, UINT64_MAX},
      {"epoch segment",
       0,
       0,
       0,
       {1798000000ull * kLiveTimescale, 2 * kLiveTimescale, kLiveTimescale},
       1798000006,
       UINT64_MAX},
      {"saturates", UINT64_MAX - 2, 0, 60000, {3000, 2000}, UINT64_MAX, UINT64_MAX},
  };
  for (const Case& c : cases) {
    IZAV_DASH_MPD_T& presentation = install({period(Kind::kVideo, c.first)});
    presentation.u8AvailabilityStartTime = c.availability_start_s;
    presentation.u8AvailabilityEndTime = c.availability_end_s;
    presentation.u8PresentationDurationMs = c.duration_ms;
    g_ntp_offset[kHandle] = 6;
    uint64_t start = 0;
    uint64_t end = 0;
    ASSERT_EQ(IZavDashPb_Table_getAvaibleTime(kHandle, &start, &end), 0u) << c.name;
    EXPECT_EQ(start, c.start_s) << c.name;
    EXPECT_EQ(end, c.end_s) << c.name;
  }
  uint64_t start = 0;
  uint64_t end = 0;
  EXPECT_EQ(IZavDashPb_Table_getAvaibleTime(kHandleCount, &start, &end), 4u);
}

}  // namespace
}  // namespace zavdash::test
