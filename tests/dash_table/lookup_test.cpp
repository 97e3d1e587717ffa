/*
 * Exercises the table lookup from request to answer: the period, set, representation and segment
 * it picks, and the URL, time, byte range and key it writes back. Tests describe a table as nested
 * shapes, which the helpers turn into linked records whose names and ranges encode their position,
 * so an answer shows where it came from. An index or initialisation request builds on the media
 * request before it, so their order matters. Track choices and table facts live in global state
 * per handle, which the fixture resets around each test.
 */
#include "dash_table/lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/lookup_cache.h"
#include "dash_table/record_memory.h"
#include "dash_table/set_choice.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

// Tables are built by hand with the record allocators and released by the table's destroy; the
// address sanitizer build reports what a lookup reads outside them.

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 1;
// With 1000 units per second, a segment's unit times and millisecond times are the same numbers,
// which keeps the expected values readable.
constexpr uint32_t kMsTimescale = 1000;

// Segments of equal duration from `start`, named "<name>-<n>.m4s", each with the byte range n00 to
// n99 so that a hit shows which one was served.
IZAV_DASH_SEGMENT_T* segments(const std::string& name, uint64_t start, uint64_t duration,
                              int count) {
  IZAV_DASH_SEGMENT_T* head = nullptr;
  // Points at the link to fill next, so the first segment needs no special case, and a count of 0
  // returns null.
  IZAV_DASH_SEGMENT_T** tail = &head;
  for (int n = 0; n < count; n++) {
    IZAV_DASH_SEGMENT_T* const segment = IZavDashPb_Table_calloc_Segment();
    segment->u8StartTime = start + static_cast<uint64_t>(n) * duration;
    segment->u8Duration = duration;
    segment->u8StartTimeMs = segment->u8StartTime;  // the forms of a timescale of 1000
    segment->u8DurationMs = duration;
    segment->pu1Url = owned(name + "-" + std::to_string(n) + ".m4s");
    segment->u4RangeStart = static_cast<uint32_t>(n * 100);
    segment->u4RangeEnd = static_cast<uint32_t>(n * 100 + 99);
    *tail = segment;
    tail = &segment->ptNext;
  }
  return head;
}

// One representation: its bandwidth and a run of equal segments. The run need not fill the period;
// several tests make it shorter on purpose.
struct RepShape {
  uint64_t bandwidth;
  int segment_count;
  uint64_t segment_ms;
};

// One adaptation set. A null language leaves the record's language unset.
struct SetShape {
  const char* lang;
  uint64_t role_flags;
  std::vector<RepShape> reps;
};

// One period with its sets by kind. Segment times start at start_ms, so they count from the start
// of the presentation and not from the start of the period.
struct PeriodShape {
  uint64_t start_ms;
  uint64_t duration_ms;
  std::vector<SetShape> video;
  std::vector<SetShape> audio;
  std::vector<SetShape> subtitle;
};

IZAV_DASH_ADAPTATIONSET_T* sets(const std::vector<SetShape>& shapes, uint32_t period_index,
                                uint64_t start_ms, const char* kind) {
  // A kind without sets gets a null array to go with its count of 0.
  if (shapes.empty()) return nullptr;
  IZAV_DASH_ADAPTATIONSET_T* const array =
      IZavDashPb_Table_calloc_AdaptationSet(static_cast<uint32_t>(shapes.size()));
  for (uint32_t s = 0; s < shapes.size(); s++) {
    IZAV_DASH_ADAPTATIONSET_T& set = array[s];
    set.u4AdaptIndex = s;
    set.u8RoleFlags = shapes[s].role_flags;
    if (shapes[s].lang != nullptr) set.pu1Lang = owned(shapes[s].lang);
    set.u4RepresentationSize = static_cast<uint32_t>(shapes[s].reps.size());
    set.ptRepresentations = IZavDashPb_Table_calloc_Representation(set.u4RepresentationSize);
    for (uint32_t r = 0; r < set.u4RepresentationSize; r++) {
      IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[r];
      const RepShape& shape = shapes[s].reps[r];
      rep.u4RepIndex = r;
      rep.u4TimeScale = kMsTimescale;
      rep.u8Bandwidth = shape.bandwidth;
      rep.i4StartWithSAP = 1;
      // Gives names such as "p0v1r0" for period 0, video set 1, representation 0, so a wrong
      // choice can be read straight from the URL.
      const std::string name =
          "p" + std::to_string(period_index) + kind + std::to_string(s) + "r" + std::to_string(r);
      rep.ptMediaUrls = segments(name, start_ms, shape.segment_ms, shape.segment_count);
      rep.ptInitUrl = IZavDashPb_Table_calloc_Segment();
      rep.ptInitUrl->pu1Url = owned(name + "-init.mp4");
    }
  }
  return array;
}

IZAV_DASH_PERIOD_T* period(const PeriodShape& shape, uint32_t index) {
  IZAV_DASH_PERIOD_T* const record = IZavDashPb_Table_calloc_Period();
  record->u4PeriodIndex = index;
  // The remainder keeps the id to at most four characters, such as "p999".
  std::snprintf(record->au1PeriodId, kPeriodIdSize, "p%u", static_cast<unsigned>(index % 1000));
  record->u8StartTimeMs = shape.start_ms;
  record->u8DurationMs = shape.duration_ms;
  record->u4VideoAdaptationSetSize = static_cast<uint32_t>(shape.video.size());
  record->ptVideoAdaptationSets = sets(shape.video, index, shape.start_ms, "v");
  record->u4AudioAdaptationSetSize = static_cast<uint32_t>(shape.audio.size());
  record->ptAudioAdaptationSets = sets(shape.audio, index, shape.start_ms, "a");
  record->u4SubtitleAdaptationSetSize = static_cast<uint32_t>(shape.subtitle.size());
  record->ptSubtitleAdaptationSets = sets(shape.subtitle, index, shape.start_ms, "s");
  return record;
}

// One video set of one 1 Mbit/s representation with `count` segments of 2 s.
SetShape video_of(int count) { return SetShape{nullptr, 0, {{1000000, count, 2000}}}; }

// Holds one request and its URL buffer across calls, so that a follow-up lookup sees exactly what
// the media lookup left behind.
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other suites may have replaced the table's reset; whatever they left must go too.
    set_lookup_cache_reset(&reset_lookup_state);
    reset_lookup_state();
    // The lookup stores language and set choices here, and they would steer the next test's choice
    // of set.
    IZavDashPb_Table_init_TrackIndex(kHandle);
  }
  void TearDown() override {
    IZavDashPb_Table_destroy(kHandle);
    // Destroying the table is not relied on to clear the facts, which are set on their own for the
    // handle.
    set_table_facts(kHandle, TableFacts{});
    reset_lookup_state();
  }

  // Builds the periods in order and hands the whole table to the handle, whose destroy releases
  // it. Call it once per SetUp: the assignment at the end replaces the handle's pointer without
  // freeing a table that is already there. The returned MPD may be edited in place before or
  // between lookups.
  IZAV_DASH_MPD_T& install(const std::vector<PeriodShape>& shapes) {
    IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    table->ptMpd->u4BaseUrlSize = 1;
    table->ptMpd->ptBaseUrls = IZavDashPb_Table_calloc_BaseUrl(1);
    table->ptMpd->ptBaseUrls[0].pu1Url = owned("http://cdn.example/");
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (uint32_t i = 0; i < shapes.size(); i++) {
      *tail = period(shapes[i], i);
      tail = &(*tail)->ptNext;
    }
    dash_url_table[kHandle] = table;
    return *table->ptMpd;
  }

  IZAV_DASH_PERIOD_T* period_at(int32_t index) {
    return DashPb_Table_getCurPeriod(dash_url_table[kHandle]->ptMpd->ptPeriods, index);
  }

  // A fresh request of the entry provider's kind, URL buffer included.
  IZAV_DASH_TABLE_LOOKUP_T& request(uint32_t type, uint32_t kind, uint64_t time_ms) {
    std::memset(&lookup_, 0, sizeof(lookup_));
    std::memset(url_, 0, sizeof(url_));
    lookup_.tType = type;
    lookup_.eType = kind;
    lookup_.u8Time = time_ms;
    // Equals the bandwidth of video_of, so tests that are not about bandwidth get an exact match.
    lookup_.u8Bitrate = 1000000;
    lookup_.pu1Url = url_;
    lookup_.u4UrlSize = sizeof(url_);
    return lookup_;
  }

  // Starts from a cleared request each time, so state from an earlier media call can reach this
  // one only through the globals.
  int32_t media(uint32_t type, uint64_t time_ms, uint32_t dash_type = 0) {
    request(type, kLookupMediaUrl, time_ms).u4DashType = dash_type;
    return IZavDashPb_Table_lookup(kHandle, &lookup_, 0, &xlink_);
  }

  // The index or initialisation lookup that follows a media lookup in the same request.
  int32_t follow_up(uint32_t kind) {
    // Only the kind and the buffer change. The time and the other fields the media lookup wrote
    // stay in place as input, so the media call must come first.
    lookup_.eType = kind;
    std::memset(url_, 0, sizeof(url_));
    return IZavDashPb_Table_lookup(kHandle, &lookup_, 1, nullptr);
  }

  std::string url() const { return url_; }
  std::string key() const { return lookup_.au1Key; }

  IZAV_DASH_TABLE_LOOKUP_T lookup_{};
  IZAV_DASH_XLINK_ENTRY_T xlink_{};
  char url_[1024]{};
};

TEST_F(LookupTest, StaticListServesTheSegmentThatHoldsTheTime) {
  install({{0, 20000, {video_of(10)}, {}, {}}});
  struct Case {
    uint64_t time_ms;
    uint64_t start_ms;
    const char* url;
  };
  // Segments include their start and exclude their end: 1999 belongs to the first and 2000 to the
  // second. The time in the answer is the segment's start, not the requested time.
  for (const Case& c : {Case{0, 0, "http://cdn.example/p0v0r0-0.m4s"},
                        Case{1999, 0, "http://cdn.example/p0v0r0-0.m4s"},
                        Case{2000, 2000, "http://cdn.example/p0v0r0-1.m4s"},
                        Case{19999, 18000, "http://cdn.example/p0v0r0-9.m4s"}}) {
    SCOPED_TRACE(c.time_ms);
    // The answer must not depend on which of these two values the request has.
    for (uint32_t dash_type : {0u, 1u}) {
      ASSERT_EQ(media(kTrackVideo, c.time_ms, dash_type), kLookupOk);
      EXPECT_EQ(lookup_.u4FindUrl, 1u);
      EXPECT_EQ(lookup_.u8Time, c.start_ms);
      EXPECT_EQ(lookup_.u8DurationMs, 2000u);
      EXPECT_EQ(lookup_.i4StartWithSAP, 1);
      EXPECT_EQ(lookup_.u8Bitrate, 1000000u);
      EXPECT_EQ(lookup_.u8AvailableEndTime, UINT64_MAX);
      EXPECT_EQ(key(), "0-0-0");
      EXPECT_EQ(url(), c.url);
    }
  }
}

TEST_F(LookupTest, PeriodEndAndTheTimePastTheLastSegmentGoOnInTheNextPeriod) {
  // The first period's segments cover 6 s of its 10 s.
  install({{0, 10000, {video_of(3)}, {}, {}}, {10000, 10000, {video_of(5)}, {}, {}}});
  struct Case {
    uint64_t time_ms;
    uint64_t start_ms;
    const char* key;
  };
  // A static list and a live timeline alike.
  for (const TableFacts& facts : {TableFacts{}, TableFacts{true, true, 0.0}}) {
    SCOPED_TRACE(facts.dynamic ? "live timeline" : "static list");
    set_table_facts(kHandle, facts);
    // 5999 is the last millisecond of the first list. 6000 and 8000 are still inside the first
    // period but past its segments, so both move to the next period's start at 10000. 19999 falls
    // in the fifth segment there, 10000 + 4 * 2000 = 18000.
    for (const Case& c :
         {Case{5999, 4000, "0-0-0"}, Case{6000, 10000, "1-0-0"}, Case{8000, 10000, "1-0-0"},
          Case{10000, 10000, "1-0-0"}, Case{19999, 18000, "1-0-0"}}) {
      SCOPED_TRACE(c.time_ms);
      ASSERT_EQ(media(kTrackVideo, c.time_ms), kLookupOk);
      EXPECT_EQ(lookup_.u8Time, c.start_ms);
      EXPECT_EQ(key(), c.key);
    }
  }
  // The end of the last period is the end of a static stream; live, the player waits there for
  // the next MPD.
  set_table_facts(kHandle, TableFacts{});
  // The exact end still belongs to the last period, which has no segment left; one millisecond
  // later there is no period at all.
  EXPECT_EQ(media(kTrackVideo, 20000), kLookupNoSegment);
  EXPECT_EQ(media(kTrackVideo, 20001), kLookupNoPeriod);
  set_table_facts(kHandle, TableFacts{true, true, 0.0});
  EXPECT_EQ(media(kTrackVideo, 20000), kLookupOk);
  // Success without a URL is how the lookup tells the player to wait, so a caller has to check
  // this field as well as the result.
  EXPECT_EQ(lookup_.u4FindUrl, 0u);
  EXPECT_EQ(media(kTrackVideo, 20001), kLookupNoSegment);
}

TEST_F(LookupTest, ATimeMovedToAPeriodStartAtTheEndOfTimeSaturates) {
  // An unsigned sum past the maximum would wrap round to a small time. The result code is left
  // unchecked because only the saturated time matters here.
  install({{UINT64_MAX - 5, 0, {video_of(1)}, {}, {}}});
  media(kTrackVideo, 0);
  EXPECT_EQ(lookup_.u8Time, UINT64_MAX);
}

TEST_F(LookupTest, TheLastSegmentIsNotServedPastItsEnd) {
  install({{0, 60000, {video_of(1)}, {}, {}}});
  EXPECT_EQ(media(kTrackVideo, 1500), kLookupOk);
  EXPECT_EQ(lookup_.u8Time, 0u);
  // The period goes on to 60 s, but the list ends at 2 s and no later period follows, so the last
  // segment must not be stretched to fill the gap.
  EXPECT_EQ(media(kTrackVideo, 2500), kLookupNoSegment);
  EXPECT_EQ(lookup_.u4FindUrl, 0u);
}

TEST_F(LookupTest, SegmentBaseResourceServesItsWholePeriodWhateverItsOffset) {
  IZAV_DASH_MPD_T& mpd = install({{0, 60000, {video_of(1)}, {}, {}}});
  IZAV_DASH_SEGMENT_T& resource =
      *mpd.ptPeriods->ptVideoAdaptationSets[0].ptRepresentations[0].ptMediaUrls;
  resource.u8StartTime = 123456;
  // With no duration the record has no end of its own, so it answers for the whole period. Its
  // start of 123456 lies beyond the requested 30000 and must not rule it out.
  resource.u8Duration = 0;
  resource.u4RangeStart = 900;
  resource.u4RangeEnd = 99999;
  ASSERT_EQ(media(kTrackVideo, 30000), kLookupOk);
  EXPECT_EQ(lookup_.u4RangeStart, 900u);
  EXPECT_EQ(lookup_.u4RangeEnd, 99999u);
  EXPECT_EQ(media(kTrackVideo, 60001), kLookupNoSegment);
}

TEST_F(LookupTest, OnRequestPeriodAsksForItsXlink) {
  IZAV_DASH_MPD_T& mpd =
      install({{0, 10000, {video_of(5)}, {}, {}}, {10000, 10000, {video_of(5)}, {}, {}}});
  IZAV_DASH_PERIOD_T& remote = *mpd.ptPeriods->ptNext;
  remote.u4XlinkActuate = 2;
  remote.pu1XlinkHref = owned("http://origin.example/period2.xml");
  // The walk meets the remote period only once the time lies beyond the first.
  EXPECT_EQ(media(kTrackVideo, 5000), kLookupOk);
  ASSERT_EQ(media(kTrackVideo, 15000), kLookupXlinkOnRequest);
  // The position of the remote period, counted from 0, tells the caller which period the link
  // belongs to.
  EXPECT_EQ(xlink_.pos, 1u);
  EXPECT_EQ(xlink_.actuate, 2u);
  EXPECT_STREQ(xlink_.href, "http://origin.example/period2.xml");

  IZavDashPb_free(remote.pu1XlinkHref);
  // A link this long does not fit the entry. The request is still reported, but the link comes
  // back empty rather than cut short, since part of an address would be useless.
  remote.pu1XlinkHref = owned(std::string(1024, 'x'));
  xlink_ = IZAV_DASH_XLINK_ENTRY_T{};
  EXPECT_EQ(media(kTrackVideo, 15000), kLookupXlinkOnRequest);
  EXPECT_STREQ(xlink_.href, "");
  request(kTrackVideo, kLookupMediaUrl, 15000);
  // The entry is optional: without one the caller still gets the result code.
  EXPECT_EQ(IZavDashPb_Table_lookup(kHandle, &lookup_, 0, nullptr), kLookupXlinkOnRequest);
}

TEST_F(LookupTest, RefusedRequests) {
  request(kTrackVideo, kLookupMediaUrl, 0);
  EXPECT_EQ(IZavDashPb_Table_lookup(kHandleCount, &lookup_, 0, nullptr), kLookupInvalidParam);
  EXPECT_EQ(IZavDashPb_Table_lookup(kHandle, nullptr, 0, nullptr), kLookupInvalidParam);
  EXPECT_EQ(media(kTrackVideo, 0), kLookupNoPeriod);  // no table
  // The media request just before failed, so there is no hit for the index request to follow.
  EXPECT_EQ(follow_up(kLookupIndexUrl), kLookupNoMpd);

  install({{0, 10000, {video_of(5)}, {}, {}}});
  EXPECT_EQ(media(kTrackAudio, 0), kLookupNoAdaptationSet);
  // An MPD is installed by now, yet the answer is the same as without one: a failed media request
  // leaves nothing to follow.
  EXPECT_EQ(follow_up(kLookupInitUrl), kLookupNoMpd);
  EXPECT_EQ(media(kTrackThumbnail, 0), kLookupNoAdaptationSet);
  ASSERT_EQ(media(kTrackVideo, 0), kLookupOk);
  // Changes the type after a good media hit, to show that the follow-up checks its own fields and
  // does not trust the hit alone.
  lookup_.tType = kTrackThumbnail;
  EXPECT_EQ(follow_up(kLookupInitUrl), kLookupInvalidParam);
  lookup_.tType = kTrackVideo;
  EXPECT_EQ(follow_up(7), kLookupNoSegment);
}

TEST_F(LookupTest, IndexAndInitFollowTheMediaHit) {
  // 90001 units at 90 kHz: starts fall between milliseconds, so the media answer's millisecond
  // start lies inside the segment before.
  IZAV_DASH_MPD_T& mpd = install({{0, 30000, {video_of(3)}, {}, {}}});
  IZAV_DASH_REPRESENTATION_T& rep = mpd.ptPeriods->ptVideoAdaptationSets[0].ptRepresentations[0];
  rep.u4TimeScale = 90000;
  // The list built by install belongs to the table, so it is freed before another takes its place.
  IZavDashPb_Table_free_Segment(rep.ptMediaUrls);
  // The helper copies unit values into the millisecond fields, which does not hold at this
  // timescale. The time expected below comes from the units: 90001 * 1000 / 90000 = 1000 after
  // rounding down.
  rep.ptMediaUrls = segments("media", 0, 90001, 3);
  rep.ptIndexUrls = segments("index", 0, 90001, 3);
  rep.ptInitUrl->u4RangeStart = 0;
  rep.ptInitUrl->u4RangeEnd = 899;

  ASSERT_EQ(media(kTrackVideo, 1500), kLookupOk);
  EXPECT_EQ(lookup_.u8Time, 1000u);
  EXPECT_EQ(url(), "http://cdn.example/media-1.m4s");
  // Searching again with the answered time would fail: 1000 ms is 90000 units, one short of the
  // second segment's start at 90001, and would give index-0. The index must come from the position
  // of the media hit.
  ASSERT_EQ(follow_up(kLookupIndexUrl), kLookupOk);
  EXPECT_EQ(url(), "http://cdn.example/index-1.m4s");
  EXPECT_EQ(lookup_.u4RangeStart, 100u);
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  EXPECT_EQ(url(), "http://cdn.example/p0v0r0-init.mp4");
  EXPECT_EQ(lookup_.u4RangeEnd, 899u);
  EXPECT_EQ(key(), "0-0-0");

  // A range without a URL is fetched from the base URLs; no record at all is no segment.
  IZavDashPb_free(rep.ptInitUrl->pu1Url);
  rep.ptInitUrl->pu1Url = nullptr;
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  EXPECT_EQ(url(), "http://cdn.example/");
  IZavDashPb_Table_free_Segment(rep.ptInitUrl);
  rep.ptInitUrl = nullptr;
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  // A missing initialisation record is not an error: the result is success, with no URL found.
  EXPECT_EQ(lookup_.u4FindUrl, 0u);
}

TEST_F(LookupTest, LiveTimelineGapTakesTheNextSegmentAndTheEndWaits) {
  IZAV_DASH_MPD_T& mpd = install({{0, 0, {video_of(2)}, {}, {}}});
  set_table_facts(kHandle, TableFacts{true, true, 0.0});
  IZAV_DASH_SEGMENT_T* const second =
      mpd.ptPeriods->ptVideoAdaptationSets[0].ptRepresentations[0].ptMediaUrls->ptNext;
  second->u8StartTime = 3000;  // a gap from 2000 to 3000
  struct Case {
    uint64_t time_ms;
    int32_t result;
    uint32_t found;
    uint64_t start_ms;
  };
  // The period has no duration, so the timeline alone decides. 2500 lies in the gap and moves on
  // to 3000; 5000 is the exact end, where the player waits; 5001 is beyond it and is refused.
  // Without a hit the requested time stays as it was.
  for (const Case& c : {Case{2500, kLookupOk, 1, 3000}, Case{5000, kLookupOk, 0, 5000},
                        Case{5001, kLookupNoSegment, 0, 5001}}) {
    SCOPED_TRACE(c.time_ms);
    EXPECT_EQ(media(kTrackVideo, c.time_ms), c.result);
    EXPECT_EQ(lookup_.u4FindUrl, c.found);
    EXPECT_EQ(lookup_.u8Time, c.start_ms);
  }
}

TEST_F(LookupTest, FirstLiveRequestOnASlidingTimelineStartsAtTheLivePoint) {
  // The timeline has slid to start 4 s after the availability start; the clock is 7 s past it.
  IZAV_DASH_MPD_T& mpd = install({{0, 0, {video_of(3)}, {}, {}}});
  set_table_facts(kHandle, TableFacts{true, true, 0.0});
  mpd.u8AvailabilityStartTime = 1000;
  IZAV_DASH_REPRESENTATION_T& rep = mpd.ptPeriods->ptVideoAdaptationSets[0].ptRepresentations[0];
  IZavDashPb_Table_free_Segment(rep.ptMediaUrls);
  rep.ptMediaUrls = segments("live", 4000, 2000, 3);
  // The live point is used for a first play only, and the flag is kept per track type, so it must
  // be set for video.
  request(kTrackVideo, kLookupMediaUrl, 0).au4FirstPlay[kTrackVideo] = 1;
  lookup_.u8CurTime = 1007;
  ASSERT_EQ(IZavDashPb_Table_lookup(kHandle, &lookup_, 0, nullptr), kLookupOk);
  // The first segment starts 4 s into the presentation, so the start moves from 1000 to 1004. The
  // clock at 1007 is 3 s later, which is 4000 + 3000 = 7000 on the timeline, inside the segment
  // from 6000.
  EXPECT_EQ(lookup_.u8AvailableStartTime, 1004u);
  EXPECT_EQ(lookup_.u8Time, 6000u);
  EXPECT_EQ(url(), "http://cdn.example/live-1.m4s");
}

TEST(RepresentationByBandwidthTest, ExactElseBelowElseAboveElseLast) {
  IZAV_DASH_REPRESENTATION_T reps[3]{};
  reps[0].u8Bandwidth = 500000;
  reps[1].u8Bandwidth = 1000000;
  reps[2].u8Bandwidth = 2000000;
  IZAV_DASH_REPRESENTATION_T* const all[] = {&reps[0], &reps[1], &reps[2]};
  struct Case {
    uint64_t wanted;
    int chosen;
  };
  // 1500000 has no exact match and takes the highest one below it, 1000000. 300000 is below them
  // all and takes the lowest above it, 500000. 9000000 ends at the last one.
  for (const Case& c : {Case{1500000, 1}, Case{300000, 0}, Case{1000000, 1}, Case{9000000, 2}}) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(representation_by_bandwidth(all, 3, c.wanted), &reps[c.chosen]);
  }
  EXPECT_EQ(representation_by_bandwidth(all, 0, 1), nullptr);
}

TEST_F(LookupTest, RateCodeIsTheLargestPowerOfTwoNotAboveTheRate) {
  IZAV_DASH_MPD_T& mpd = install({{0, 10000, {}, {{"en", 0, {{128000, 5, 2000}}}}, {}}});
  IZAV_DASH_REPRESENTATION_T& rep = mpd.ptPeriods->ptAudioAdaptationSets[0].ptRepresentations[0];
  struct Case {
    double rate;
    uint32_t code;
  };
  // The code is 100000 times the power of two: 3.9 rounds down to 2 and gives 200000. The power
  // stops at 64, so 500 gives 6400000 although 256 would still fit below it.
  for (const Case& c : {Case{1.0, 100000}, Case{1.99, 100000}, Case{3.9, 200000}, Case{8.0, 800000},
                        Case{64.0, 6400000}, Case{500.0, 6400000}}) {
    SCOPED_TRACE(c.rate);
    // The rate changes between lookups of the same segment, so it has to be read from the record
    // each time.
    rep.dMaxPlayoutRate = c.rate;
    ASSERT_EQ(media(kTrackAudio, 0), kLookupOk);
    EXPECT_EQ(lookup_.u4RateCode, c.code);
  }
}

TEST(EntryKeyTest, WritesTheThreeIndicesOverACleanKey) {
  char key[kEntryKeySize];
  // Filled with a visible character so that the last byte is zero only if the function cleared the
  // whole key. An index of -1 is written with its sign, which gives the double dash.
  std::memset(key, 'x', sizeof(key));
  DashPb_Table_assembleEntryKey(key, 3, 12, -1);
  EXPECT_STREQ(key, "3-12--1");
  EXPECT_EQ(key[sizeof(key) - 1], '\0');
}

// ---- the choice of set and representation ----

TEST_F(LookupTest, MainRoleKeepsOtherVideoSetsOutUnlessTheApplicationChoseOne) {
  // Both sets have the same bandwidth and segments, so only the role, 0x4 on set 1, or the
  // application's choice can decide between them.
  install({{0,
            10000,
            {{nullptr, 0, {{1000000, 5, 2000}}}, {nullptr, 0x4, {{1000000, 5, 2000}}}},
            {},
            {}}});
  struct Case {
    int32_t user_set;
    const char* key;
  };
  // -1 stands for no choice, and the main role wins. 0 overrides the role. 7 is out of range and
  // counts as set 0, not as no choice.
  for (const Case& c : {Case{-1, "0-1-0"}, Case{0, "0-0-0"}, Case{1, "0-1-0"}, Case{7, "0-0-0"}}) {
    SCOPED_TRACE(c.user_set);
    dash_track_index[kHandle].user_video_idx = c.user_set;
    ASSERT_EQ(media(kTrackVideo, 0), kLookupOk);
    EXPECT_EQ(key(), c.key);
  }
}

TEST_F(LookupTest, InitialVideoIndexCountsAcrossSetsAndIsSpentOnce) {
  install({{0,
            10000,
            {{nullptr, 0, {{100, 5, 2000}, {200, 5, 2000}, {300, 5, 2000}}},
             {nullptr, 0, {{400, 5, 2000}, {500, 5, 2000}}}},
            {},
            {}}});
  IZAV_DASH_TRACK_INDEX_T& index = dash_track_index[kHandle];
  // Counts representations through the sets in order: 0 to 2 are in set 0, 3 and 4 in set 1, so 4
  // is the second one of set 1.
  index.init_rep_ind = 4;
  ASSERT_EQ(media(kTrackVideo, 0), kLookupOk);
  EXPECT_EQ(key(), "0-1-1");
  EXPECT_EQ(lookup_.u8Bitrate, 500u);
  EXPECT_EQ(index.init_rep_ind, -1);

  // One past the five representations. The index is spent even though it matches nothing, so it
  // cannot take effect in a later request.
  index.init_rep_ind = 5;
  ASSERT_EQ(media(kTrackVideo, 0), kLookupOk);
  EXPECT_EQ(index.init_rep_ind, -1);
  EXPECT_NE(key(), "0-1-1");
}

TEST_F(LookupTest, AudioChoicesTakeEffectAndStay) {
  install({{0,
            10000,
            {},
            {{"en", 0, {{128000, 5, 2000}}},
             {"fr", 0, {{128000, 5, 2000}}},
             {"de", 0, {{128000, 5, 2000}}}},
            {}}});
  IZAV_DASH_TRACK_INDEX_T& index = dash_track_index[kHandle];
  // Sends an audio request at time 0 with or without the first play flag, and returns the key of
  // the set that was served.
  const auto audio_key = [this](bool first_play) {
    request(kTrackAudio, kLookupMediaUrl, 0).au4FirstPlay[kTrackAudio] = first_play ? 1 : 0;
    EXPECT_EQ(IZavDashPb_Table_lookup(kHandle, &lookup_, 0, nullptr), kLookupOk);
    return key();
  };

  // An initial stream, then the following requests.
  index.init_audio_ind = 1;
  EXPECT_EQ(audio_key(true), "0-1-0");
  EXPECT_EQ(audio_key(false), "0-1-0");
  // The initial choice is remembered as a language, which later requests can follow.
  EXPECT_STREQ(index.audio_lang, "fr");

  // A preferred language set before playback wins over the period's default.
  IZavDashPb_Table_init_TrackIndex(kHandle);
  std::strcpy(index.audio_lang, "de");
  EXPECT_EQ(audio_key(true), "0-2-0");
  EXPECT_EQ(audio_key(false), "0-2-0");

  // The application's choice, out of range counting as set 0.
  index.user_audio_idx = 7;
  index.fg_user_audio = 1;
  EXPECT_EQ(audio_key(false), "0-0-0");
  // The out-of-range choice is corrected in the stored index as well, so the next request finds a
  // valid one.
  EXPECT_EQ(index.user_audio_idx, 0);
  EXPECT_EQ(audio_key(false), "0-0-0");
}

TEST_F(LookupTest, AudioKeepsItsLanguageAcrossAPeriodChange) {
  install(
      {{0, 10000, {}, {{"en", 0, {{128000, 5, 2000}}}, {"fr", 0, {{128000, 5, 2000}}}}, {}},
       {10000, 10000, {}, {{"fr", 0, {{128000, 5, 2000}}}, {"en", 0, {{128000, 5, 2000}}}}, {}}});
  dash_track_index[kHandle].user_audio_idx = 1;
  dash_track_index[kHandle].fg_user_audio = 1;
  ASSERT_EQ(media(kTrackAudio, 0), kLookupOk);
  EXPECT_EQ(key(), "0-1-0");
  ASSERT_EQ(media(kTrackAudio, 12000), kLookupOk);
  // The second period lists the same languages in the opposite order. Carrying over index 1 would
  // play "en"; following the language gives set 0.
  EXPECT_EQ(key(), "1-0-0");
}

// Audio and subtitles keep the application's set by the same rules, each in its own fields: a
// later period plays the set of its language, and the chosen period its chosen set again.
TEST_F(LookupTest, TheApplicationsSetFollowsItsLanguageAndComesBackWithItsPeriod) {
  const std::vector<SetShape> en_fr = {{"en", 0, {{1000, 5, 2000}}}, {"fr", 0, {{1000, 5, 2000}}}};
  const std::vector<SetShape> fr_en = {en_fr[1], en_fr[0]};
  IZAV_DASH_TRACK_INDEX_T& index = dash_track_index[kHandle];
  // Pointers to members let the same steps run on the audio fields and on the subtitle fields of
  // the track index.
  struct Kind {
    uint32_t type;
    int32_t IZAV_DASH_TRACK_INDEX_T::*user;
    uint32_t IZAV_DASH_TRACK_INDEX_T::*waiting;
    char (IZAV_DASH_TRACK_INDEX_T::*lang)[kTrackLangSize];
  };
  const Kind kinds[] = {
      {kTrackAudio, &IZAV_DASH_TRACK_INDEX_T::user_audio_idx,
       &IZAV_DASH_TRACK_INDEX_T::fg_user_audio, &IZAV_DASH_TRACK_INDEX_T::audio_lang},
      {kTrackSubtitle, &IZAV_DASH_TRACK_INDEX_T::user_sub_idx,
       &IZAV_DASH_TRACK_INDEX_T::fg_user_sub, &IZAV_DASH_TRACK_INDEX_T::sub_lang}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.type);
    // The fixture runs once per test, so the second kind needs a reset by hand before it installs
    // its own table. The index reference stays valid because it refers to the global entry.
    TearDown();
    SetUp();
    const bool audio = kind.type == kTrackAudio;
    install({{0,
              10000,
              {video_of(5)},
              audio ? en_fr : std::vector<SetShape>{},
              audio ? std::vector<SetShape>{} : en_fr},
             {10000,
              10000,
              {video_of(5)},
              audio ? fr_en : std::vector<SetShape>{},
              audio ? std::vector<SetShape>{} : fr_en}});
    index.*kind.user = 1;
    index.*kind.waiting = 1;
    ASSERT_EQ(media(kind.type, 0), kLookupOk);
    EXPECT_EQ(key(), "0-1-0");
    // The flag marks a choice that has not been applied yet, and the lookup clears it once the
    // choice takes effect.
    EXPECT_EQ(index.*kind.waiting, 0u);
    EXPECT_STREQ(index.*kind.lang, "fr");
    ASSERT_EQ(media(kind.type, 12000), kLookupOk);
    EXPECT_EQ(key(), "1-0-0");
    // Going back in time must restore set 1 of the first period, though set 0 was played in
    // between.
    ASSERT_EQ(media(kind.type, 2000), kLookupOk);
    EXPECT_EQ(key(), "0-1-0");
  }
}

TEST_F(LookupTest, SubtitleMovesToThePeriodWithSubtitlesAndTakesTheFirstRepresentation) {
  install({{0, 10000, {video_of(5)}, {}, {}},
           {10000,
            10000,
            {video_of(5)},
            {},
            {{"en", 0, {{1000, 5, 2000}, {2000, 5, 2000}}}, {"fr", 0, {{1000, 5, 2000}}}}}});
  // The first period has no subtitles, so the request moves to the second and its time to that
  // period's start. The requested bitrate is far above both representations, yet the first is
  // taken, so bandwidth plays no part for subtitles.
  ASSERT_EQ(media(kTrackSubtitle, 3000), kLookupOk);
  EXPECT_EQ(key(), "1-0-0");
  EXPECT_EQ(lookup_.u8Time, 10000u);
  // The choice made after playback began applies to the period that holds the time, and its
  // language is remembered.
  dash_track_index[kHandle].user_sub_idx = 1;
  dash_track_index[kHandle].fg_user_sub = 1;
  ASSERT_EQ(media(kTrackSubtitle, 12000), kLookupOk);
  EXPECT_EQ(key(), "1-1-0");
  EXPECT_STREQ(dash_track_index[kHandle].sub_lang, "fr");
}

}  // namespace
}  // namespace zavdash::test
