/*
 * Puts hand-built tables into dash_url_table under one handle and checks what the
 * presentation-level queries read from them. Tests describe their periods as shapes, install()
 * links these into a table, and the queries then find it through the handle. Fields may be changed
 * between calls, since the queries read the records anew. Similar failures do not share one result
 * code across the queries, so an expected 1 or 4 belongs to the query beside it. Teardown destroys
 * whatever table a test leaves behind.
 */
#include "dash_table/mpd_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;

// The values match the bits expected from IZavDashPb_Table_SetEnginePlayFlag, so shapes and flags
// can be compared directly: kVideo | kSubtitle is 0x5.
enum Kinds : uint32_t { kVideo = 0x1, kAudio = 0x2, kSubtitle = 0x4 };

// The id is a borrowed pointer; its text has to live until install() has copied it.
struct PeriodShape {
  const char* id;
  uint64_t start_ms;
  uint64_t duration_ms;
  uint32_t kinds;  // Kinds bits: which kinds get one adaptation set
};

// When the kind is not wanted, count and pointer stay as the period allocator left them.
void give_set(uint32_t& count, IZAV_DASH_ADAPTATIONSET_T*& sets, bool wanted) {
  if (!wanted) return;
  count = 1;
  sets = IZavDashPb_Table_calloc_AdaptationSet(1);
}

class MpdQueriesTest : public ::testing::Test {
 protected:
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  // Destroys the handle's previous table first, so one test can install several in turn. The
  // returned reference belongs to the new table and ends with the next install or destroy.
  IZAV_DASH_MPD_T& install(const std::vector<PeriodShape>& shapes) {
    IZavDashPb_Table_destroy(kHandle);
    auto* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    // Points at the link to fill next: first the list head, then the ptNext of the newest period.
    // Periods keep the order of the shapes and an empty list needs no special case.
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (const PeriodShape& shape : shapes) {
      IZAV_DASH_PERIOD_T* const p = IZavDashPb_Table_calloc_Period();
      // Copies at most kPeriodIdSize - 1 characters, so the terminator of a full-length id is the
      // zero already in the record.
      std::strncpy(p->au1PeriodId, shape.id, kPeriodIdSize - 1);
      p->u8StartTimeMs = shape.start_ms;
      p->u8DurationMs = shape.duration_ms;
      give_set(p->u4VideoAdaptationSetSize, p->ptVideoAdaptationSets, shape.kinds & kVideo);
      give_set(p->u4AudioAdaptationSetSize, p->ptAudioAdaptationSets, shape.kinds & kAudio);
      give_set(p->u4SubtitleAdaptationSetSize, p->ptSubtitleAdaptationSets,
               shape.kinds & kSubtitle);
      *tail = p;
      tail = &p->ptNext;
    }
    dash_url_table[kHandle] = table;
    return *table->ptMpd;
  }

  // Valid only while a table is installed, since the slot is dereferenced unchecked.
  static IZAV_DASH_TABLE_T& table() { return *dash_url_table[kHandle]; }
};

TEST_F(MpdQueriesTest, StartDatePublishTimeAndDuration) {
  IZAV_DASH_MPD_T& presentation = install({{"p0", 2500, 0, kVideo}});
  double start = 0;
  EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 0u);
  EXPECT_DOUBLE_EQ(start, 2500.0) << "without availabilityStartTime";
  // Availability is in seconds and the period start in milliseconds: 1700000000 * 1000 + 2500 =
  // 1700000002500.
  presentation.u8AvailabilityStartTime = 1700000000;
  EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 0u);
  EXPECT_DOUBLE_EQ(start, 1700000002500.0);
  // Past the 64-bit range in ms the date clamps instead of wrapping to an early one.
  for (const uint64_t seconds : {UINT64_MAX / 1000, UINT64_MAX}) {
    // The two values overflow at different steps. UINT64_MAX / 1000 still fits after multiplying,
    // with 615 to spare, and overflows when 2500 is added; UINT64_MAX already overflows in the
    // multiplication.
    presentation.u8AvailabilityStartTime = seconds;
    EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 0u);
    EXPECT_DOUBLE_EQ(start, static_cast<double>(UINT64_MAX)) << seconds;
  }

  presentation.u8PublishTime = 1700000100;
  uint64_t publish = 0;
  // The publish time comes back in the unit it is stored in, without the conversion to
  // milliseconds that the start date gets.
  EXPECT_EQ(IZavDashPb_Table_GetPublishTime(kHandle, &publish), 0u);
  EXPECT_EQ(publish, 1700000100u);

  // A live MPD without a duration: all bits in the query, 0 in the information record.
  uint64_t duration = 0;
  EXPECT_EQ(IZavDashPb_Table_GetPresentationDuration(kHandle, &duration), 0u);
  EXPECT_EQ(duration, UINT64_MAX);
  IZAV_DASH_PB_MPD_INFO_T info = {};
  // A nonzero start value shows that the call writes the 0 itself.
  info.u8PresentationDurationMs = 5;
  EXPECT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, &info), 0u);
  EXPECT_EQ(info.u8PresentationDurationMs, 0u);
  presentation.u8PresentationDurationMs = 60000;
  EXPECT_EQ(IZavDashPb_Table_GetPresentationDuration(kHandle, &duration), 0u);
  EXPECT_EQ(duration, 60000u);

  // This destroys the table that `presentation` refers to, so the reference is not used from here
  // on.
  install({});
  // The 7 has to survive, as a failed query leaves the output alone.
  start = 7;
  EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 1u) << "no first period";
  EXPECT_DOUBLE_EQ(start, 7);
}

TEST_F(MpdQueriesTest, EnginePlayFlagGathersKindsOverPeriods) {
  // The flag is the OR over all periods, not the state of one: video in "a" and subtitles in "c"
  // give 0x1 | 0x4 = 0x5, although "b" between them has no sets.
  const struct {
    std::vector<PeriodShape> periods;
    uint32_t flag;
  } cases[] = {
      {{{"a", 0, 0, kVideo}, {"b", 0, 0, 0}, {"c", 0, 0, kSubtitle}}, 0x5},
      {{{"a", 0, 0, kAudio}}, 0x2},
      {{{"a", 0, 0, kVideo | kAudio}, {"b", 0, 0, kAudio | kSubtitle}}, 0x7},
      {{{"a", 0, 0, 0}}, 0x0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    install(c.periods);
    // Starting from 0xff shows that the query assigns the flag instead of adding bits to it; the
    // row without sets must end at 0.
    uint32_t flag = 0xff;
    EXPECT_EQ(IZavDashPb_Table_SetEnginePlayFlag(kHandle, &flag), 0u);
    EXPECT_EQ(flag, c.flag);
  }
  install({});
  uint32_t flag = 0xff;
  EXPECT_EQ(IZavDashPb_Table_SetEnginePlayFlag(kHandle, &flag), 1u);
  EXPECT_EQ(flag, 0xffu);
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(IZavDashPb_Table_SetEnginePlayFlag(kHandle, &flag), 1u) << "no table answers 1";
  EXPECT_EQ(IZavDashPb_Table_SetEnginePlayFlag(kHandleCount, &flag), 4u);
}

TEST_F(MpdQueriesTest, DashTypeAndAnchorAreKeptInTheTableObject) {
  install({{"p0", 0, 0, kVideo}});
  EXPECT_EQ(IZavDashPb_Ctrl_SetDashType(kHandle, 1, 1), 0u);
  EXPECT_EQ(table().is_dynamic, 1);
  EXPECT_EQ(IZavDashPb_Ctrl_GetDashType(kHandle), 1u);

  EXPECT_EQ(IZavDashPb_Table_SetMpdAnchor(kHandle, 1, 30000), 0u);
  EXPECT_EQ(table().fgMpdAnchor, 1);
  EXPECT_EQ(table().u4Anchor_timeoffsetS, 30000u);
  // Switching the anchor off clears only the flag. The 5 passed along is ignored and 30000
  // remains.
  EXPECT_EQ(IZavDashPb_Table_SetMpdAnchor(kHandle, 0, 5), 0u);
  EXPECT_EQ(table().fgMpdAnchor, 0);
  EXPECT_EQ(table().u4Anchor_timeoffsetS, 30000u) << "the time stays";

  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(IZavDashPb_Table_SetMpdAnchor(kHandle, 1, 1), 4u);
  // GetDashType returns the type itself and not a result code, so a missing table reads as 0.
  // SetDashType likewise answers 0 for a handle it cannot use.
  EXPECT_EQ(IZavDashPb_Ctrl_GetDashType(kHandle), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetDashType(kHandleCount, 1, 1), 0u);
}

TEST_F(MpdQueriesTest, ParentalRatingOfThePeriodAtTheIndex) {
  install({{"p0", 0, 0, kVideo}, {"p1", 0, 0, kVideo}});
  // Only the second period gets a rating, so index 0 covers the unrated case and index 1 the copy.
  IZAV_DASH_PERIOD_T& rated = *table().ptMpd->ptPeriods->ptNext;
  std::strcpy(rated.au1RatingScheme, "urn:dvb:iptv:rating:2014");
  std::strcpy(rated.au1RatingName, "PG");
  rated.u4RatingAge = 12;
  rated.u4RatingLabel = 3;
  std::strcpy(rated.au1RatingRegion, "GBR");
  IZAV_DASH_PARENTALRATING_T rating{};
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, 0, &rating), 1u);
  EXPECT_EQ(rating.rating_scheme[0], '\0') << "nothing copied without a rating";
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, 1, &rating), 0u);
  EXPECT_STREQ(rating.rating_scheme, "urn:dvb:iptv:rating:2014");
  EXPECT_STREQ(rating.rating_name, "PG");
  EXPECT_EQ(rating.rating_age, 12u);
  EXPECT_EQ(rating.rating_label, 3u);
  EXPECT_STREQ(rating.rating_region, "GBR");
  // An index past the end selects the last period, here index 1 for 4, and a null output still
  // answers 0 when that period is rated.
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, 4, nullptr), 0u)
      << "the last period";
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, -1, &rating), 1u);
  // A bad handle answers 1 here, where most queries in these tests answer 4.
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandleCount, 1, &rating), 1u);
}

TEST_F(MpdQueriesTest, PeriodAndMpdTextsAreCutToTheirBuffer) {
  IZAV_DASH_MPD_T& presentation = install({{"p0", 0, 0, kVideo}, {"last", 0, 0, kAudio}});
  // Fills all but the last byte, whose zero ends the longest text the field can hold.
  std::memset(presentation.ptPeriods->au1PeriodCI, 'c', kLongTextSize - 1);
  std::strcpy(presentation.au1MpdCI, "urn:ci:mpd");
  std::strcpy(presentation.au1MrsUrl, "http://mrs.example/");
  char text[kLongTextSize];
  // With no zero left in the buffer, the terminator found below must have been written by the
  // query.
  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(IZavDashPb_Table_getPeriodCI(kHandle, 0, text), 0u);
  EXPECT_EQ(std::string(text), std::string(kLongTextSize - 1, 'c'));

  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(IZavDashPb_Table_getPeriodID(kHandle, 9, text), 0u);
  EXPECT_STREQ(text, "last");
  // The byte lies far behind "last" and would still be 'z' if only the text and its terminator had
  // been copied.
  EXPECT_EQ(text[kLongTextSize - 2], '\0') << "the rest is cleared";
  EXPECT_EQ(IZavDashPb_Table_getMPDCI(kHandle, text), 0u);
  EXPECT_STREQ(text, "urn:ci:mpd");
  EXPECT_EQ(IZavDashPb_Table_getMPDmrsUrl(kHandle, text), 0u);
  EXPECT_STREQ(text, "http://mrs.example/");

  EXPECT_EQ(IZavDashPb_Table_getPeriodID(kHandle, -1, text), 1u);
  EXPECT_EQ(IZavDashPb_Table_getPeriodCI(kHandle, 0, nullptr), 1u);
  EXPECT_EQ(IZavDashPb_Table_getMPDCI(kHandle, nullptr), 1u);
  EXPECT_EQ(IZavDashPb_Table_getMPDmrsUrl(kHandleCount, text), 4u);
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(IZavDashPb_Table_getPeriodCI(kHandle, 0, text), 4u);
  EXPECT_EQ(IZavDashPb_Table_getMPDCI(kHandle, text), 4u);
}

TEST_F(MpdQueriesTest, MpdInfoRecordListsTheFirst32Periods) {
  std::vector<PeriodShape> shapes = {{"123456789", 0, 1000, kVideo}, {"", 1000, 2000, kVideo}};
  // The shapes keep only c_str() pointers into these strings, so the vector is finished before the
  // first pointer is taken and stays unchanged until install() has copied the ids.
  const std::vector<std::string> ids = [] {
    std::vector<std::string> made;
    for (int i = 2; i < 33; i++) made.push_back("p" + std::to_string(i));
    return made;
  }();
  // Adds "p2" to "p32", which makes 33 periods for 32 entries. Entry 31 comes from i = 29: id
  // "p31", start 3000 + 29 * 10 = 3290. "p32" finds no room.
  for (size_t i = 0; i < ids.size(); i++) {
    shapes.push_back({ids[i].c_str(), 3000 + i * 10, 10, kVideo});
  }
  install(shapes).u8PresentationDurationMs = 90000;

  IZAV_DASH_PB_MPD_INFO_T info;
  std::memset(&info, 0, sizeof info);
  // The 9 shows that the query clears the reserved byte.
  info.u1Reserved = 9;
  EXPECT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, &info), 0u);
  EXPECT_EQ(info.u1Reserved, 0);
  EXPECT_EQ(info.u8PresentationDurationMs, 90000u);
  EXPECT_STREQ(info.atPeriodInfo[0].au1PeriodId, "123456789");
  EXPECT_EQ(info.atPeriodInfo[0].u8PeriodDurationMs, 1000u);
  EXPECT_EQ(info.atPeriodInfo[1].au1PeriodId[0], '\0') << "an empty id stays cleared";
  EXPECT_EQ(info.atPeriodInfo[1].u8PeriodStartMs, 1000u);
  EXPECT_EQ(info.atPeriodInfo[1].u1Valid, 1);
  const IZAV_DASH_PB_PERIOD_INFO_T& last = info.atPeriodInfo[IZAV_DASH_PB_MAX_PERIOD_INFO - 1];
  EXPECT_STREQ(last.au1PeriodId, "p31");
  EXPECT_EQ(last.u8PeriodStartMs, 3290u);
  EXPECT_EQ(last.u1Valid, 1);

  install({});
  // Removes the valid marks of the previous call, so the 0 below means that the query marked
  // nothing.
  std::memset(&info, 0, sizeof info);
  EXPECT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, &info), 0u);
  EXPECT_EQ(info.atPeriodInfo[0].u1Valid, 0);
  EXPECT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, nullptr), 4u);
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, &info), 4u);
}

TEST_F(MpdQueriesTest, NoPresentationAnswersOneWhereTheQueryNeedsIt) {
  install({});
  // The presentation has no periods or texts of its own yet, so freeing its single block is
  // enough. The pointer must be nulled before the later destroy, which would otherwise reach freed
  // memory.
  IZavDashPb_free(table().ptMpd);
  table().ptMpd = nullptr;
  double start = 0;
  uint64_t value = 0;
  uint32_t flag = 0;
  EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetPublishTime(kHandle, &value), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetPresentationDuration(kHandle, &value), 1u);
  EXPECT_EQ(IZavDashPb_Table_SetEnginePlayFlag(kHandle, &flag), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, 0, nullptr), 1u);
  IZavDashPb_Table_destroy(kHandle);
  // Without a table these queries answer 4, which keeps that case apart from the 1 for a table
  // lacking its presentation.
  EXPECT_EQ(IZavDashPb_Table_GetStartDate(kHandle, &start), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetPublishTime(kHandle, &value), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetPresentationDuration(kHandleCount, &value), 4u);
}

}  // namespace
}  // namespace zavdash::test
