/*
 * Checks how preselections are counted, described, marked active and applied to the audio of a
 * period. Two records per handle are involved: the table in dash_url_table, which install()
 * builds, and the track index in dash_track_index, which SetUp prepares and which keeps the active
 * index and the applied components. Queries pick a period by time or by index, and the two differ
 * past the end: a late time fails, while a late index falls back to the last period.
 */
#include "dash_table/preselection_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

// Hand-built tables of periods of given lengths, each with a few preselections and audio sets.

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 3;

// There is no start time because install() places the periods end to end; three lengths of 1000
// start at 0, 1000 and 2000.
struct PeriodShape {
  uint64_t duration_ms;
  uint32_t preselections;
  std::vector<int32_t> audio_ids;
};

IZAV_DASH_TRACK_INDEX_T& track() { return dash_track_index[kHandle]; }

// Overwrites the slot without releasing an earlier table, so a test that installs twice must
// destroy the first table itself. Returns the first period for tests that fill in records.
IZAV_DASH_PERIOD_T* install(const std::vector<PeriodShape>& shapes) {
  auto* const table = zeroed<IZAV_DASH_TABLE_T>();
  table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
  IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
  uint64_t start_ms = 0;
  for (const PeriodShape& shape : shapes) {
    IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
    period->u8StartTimeMs = start_ms;
    period->u8DurationMs = shape.duration_ms;
    start_ms += shape.duration_ms;
    if (shape.preselections != 0) {
      period->u4PreselectionSize = shape.preselections;
      period->ptPreselections = IZavDashPb_Table_calloc_Preselection(shape.preselections);
    }
    const auto audioCount = static_cast<uint32_t>(shape.audio_ids.size());
    if (audioCount != 0) {
      period->u4AudioAdaptationSetSize = audioCount;
      period->ptAudioAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(audioCount);
      for (uint32_t i = 0; i < audioCount; i++) {
        // The id is what a preselection's component list refers to; the position in this array is
        // what gets stored once it is applied.
        period->ptAudioAdaptationSets[i].i4AdaptId = shape.audio_ids[i];
      }
    }
    *tail = period;
    tail = &period->ptNext;
  }
  dash_url_table[kHandle] = table;
  return table->ptMpd->ptPeriods;
}

class PreselectionQueriesTest : public ::testing::Test {
 protected:
  // Runs before every test, so each starts with an unset active index. No table exists yet, which
  // some tests use for their first checks.
  void SetUp() override { ASSERT_EQ(IZavDashPb_Table_init_TrackIndex(kHandle), 0u); }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }
};

TEST_F(PreselectionQueriesTest, CountsByTimeAndByIndex) {
  uint32_t count = 99;
  EXPECT_EQ(IZavDashPb_Table_GetCurPeriodPreSelectNum(kHandle, 0, &count), 1u);  // no table
  install({{1000, 2, {}}, {1000, 0, {}}, {1000, 5, {}}});
  const struct {
    uint64_t time_ms;
    // A period includes its start and excludes its end: 999 is still in the first, 1000 is in the
    // second with its 0 preselections, and 3000 is past the last. The failing row keeps the 99 set
    // before the call.
    uint32_t result, count;
  } byTime[] = {{0, 0, 2}, {999, 0, 2}, {1000, 0, 0}, {2500, 0, 5}, {3000, 1, 99}};
  for (const auto& c : byTime) {
    count = 99;
    EXPECT_EQ(IZavDashPb_Table_GetCurPeriodPreSelectNum(kHandle, c.time_ms, &count), c.result)
        << c.time_ms;
    EXPECT_EQ(count, c.count) << c.time_ms;
  }
  const struct {
    int32_t index;
    // Index 8 is past the three periods and yields the last one's 5, while a negative index fails
    // and leaves the count alone.
    uint32_t result, count;
  } byIndex[] = {{0, 0, 2}, {2, 0, 5}, {8, 0, 5}, {-1, 1, 99}};
  for (const auto& c : byIndex) {
    count = 99;
    EXPECT_EQ(IZavDashPb_Table_GetCurPeriodPreSelectNumEX(kHandle, c.index, &count), c.result)
        << c.index;
    EXPECT_EQ(count, c.count) << c.index;
  }
}

TEST_F(PreselectionQueriesTest, DescriptionCopiesCutsAndConverts) {
  IZAV_DASH_PERIOD_T* const period = install({{1000, 2, {}}});
  // Longer than the id field of the description, which keeps 63 characters and a terminator.
  const std::string seventy(70, 'x');
  IZAV_DASH_PRESELECTION_T& record = period->ptPreselections[1];
  record.u4Tag = 9;
  // The texts are separate allocations that the record takes over, so destroying the table
  // releases them.
  record.pu1Id = owned(seventy.c_str());
  record.pu1Components = owned("1 2");
  record.pu1Lang = owned("en");
  record.pu1Codecs = owned("mhm1.0x0D");
  record.pu1AudioChannelConfiguration = owned("6");
  record.pu1Role = owned("Commentary");
  record.u4SelectionPriority = 4;

  IZAV_DASH_PRESELECTION_INFO_T info;
  // A nonzero pattern makes a field that the call forgets to write show up.
  std::memset(&info, 0xAB, sizeof(info));
  ASSERT_EQ(IZavDashPb_Table_getPreselection(kHandle, 500, 1, &info), 0u);
  EXPECT_EQ(info.u4Tag, 9u);
  EXPECT_EQ(std::string(info.au1Id), seventy.substr(0, 63));
  EXPECT_STREQ(info.au1Components, "1 2");
  EXPECT_STREQ(info.au1Language, "en");
  EXPECT_STREQ(info.au1Codec, "mhm1.0x0D");
  EXPECT_STREQ(info.au1AudioChannelConfig, "6");
  EXPECT_EQ(info.u1AccessValue, 0u);
  EXPECT_EQ(info.u4RoleType, 4u);
  // The role is matched in lower case, and the conversion happens in the table's own text, so the
  // stored "Commentary" has changed after the query.
  EXPECT_STREQ(record.pu1Role, "commentary");
  EXPECT_EQ(info.u4SelectionPriority, 4u);

  // The neighbour has no texts at all: everything stays clear.
  ASSERT_EQ(IZavDashPb_Table_getPreselection(kHandle, 500, 0, &info), 0u);
  EXPECT_STREQ(info.au1Id, "");
  EXPECT_STREQ(info.au1Codec, "");
  EXPECT_EQ(info.u4RoleType, 0u);
}

TEST_F(PreselectionQueriesTest, AccessibilityValueKeepsTheLowByteOfAnInteger) {
  IZAV_DASH_PERIOD_T* const period = install({{1000, 1, {}}});
  // 300 is 256 + 44 and keeps 44, -1 becomes 255, and " 7x" stops at the letter. 99999999999 is
  // treated as no number: its own low byte would be 255, yet 0 is expected.
  const struct {
    const char* text;
    uint8_t value;
  } cases[] = {{"2", 2}, {"abc", 0}, {"300", 44}, {"-1", 255}, {" 7x", 7}, {"99999999999", 0}};
  for (const auto& c : cases) {
    // The record owns its text, so the old one is released before the pointer is replaced; on the
    // first pass there is none.
    IZavDashPb_free(period->ptPreselections[0].pu1Accessibility);
    period->ptPreselections[0].pu1Accessibility = owned(c.text);
    IZAV_DASH_PRESELECTION_INFO_T info;
    ASSERT_EQ(IZavDashPb_Table_getPreselection(kHandle, 0, 0, &info), 0u) << c.text;
    EXPECT_EQ(info.u1AccessValue, c.value) << c.text;
  }
}

TEST_F(PreselectionQueriesTest, DescriptionRefusals) {
  IZAV_DASH_PRESELECTION_INFO_T info;
  // A bad handle or a null output answers 4, whereas a lookup that finds nothing answers 1. The
  // check without a table has to come before install().
  EXPECT_EQ(IZavDashPb_Table_getPreselection(4, 0, 0, &info), 4u);
  EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, 0, 0, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, 0, 0, &info), 1u);  // no table
  install({{1000, 1, {}}, {1000, 0, {}}});
  EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, 5000, 0, &info), 1u);  // no period
  EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, 1500, 0, &info), 1u);  // no array
  EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, 0, 1, &info), 1u);     // past the array
}

TEST_F(PreselectionQueriesTest, DescriptionIsClearedOnceThePeriodIsFound) {
  install({{1000, 1, {}}, {1000, 0, {}}});
  IZAV_DASH_PRESELECTION_INFO_T info;
  IZAV_DASH_PRESELECTION_INFO_T cleared;
  std::memset(&cleared, 0, sizeof(cleared));
  // Both pairs find a period but no preselection: at 1500 the period has no array, at 0 the index
  // is one past the only record. The call fails, yet the description is already zeroed.
  for (const auto& [time_ms, index] : {std::pair<uint64_t, uint16_t>{1500, 0}, {0, 1}}) {
    SCOPED_TRACE(time_ms);
    std::memset(&info, 0xAB, sizeof(info));
    EXPECT_EQ(IZavDashPb_Table_getPreselection(kHandle, time_ms, index, &info), 1u);
    // Compares padding as well, so the whole record has to be cleared and not just its fields.
    EXPECT_EQ(std::memcmp(&info, &cleared, sizeof(info)), 0);
  }
}

TEST_F(PreselectionQueriesTest, ActiveIndexStartsUnsetAndKeepsWhatIsSet) {
  uint32_t index = 0;
  ASSERT_EQ(IZavDashPb_Table_GetPreselect_ActiveIndex(kHandle, &index), 0u);
  // Unset is all 32 bits set, which cannot be confused with index 0.
  EXPECT_EQ(index, 4294967295u);
  ASSERT_EQ(IZavDashPb_Table_SetPreselect_ActiveIndex(kHandle, 2), 0u);
  ASSERT_EQ(IZavDashPb_Table_GetPreselect_ActiveIndex(kHandle, &index), 0u);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(IZavDashPb_Table_GetPreselect_ActiveIndex(kHandle, nullptr), 4u);
}

TEST_F(PreselectionQueriesTest, ApplyingStoresTheNamedSetsOfThePeriodAtTheTime) {
  install({{1000, 0, {1, 2}}, {1000, 0, {5, 6}}});
  // Old values in the track index show that applying replaces both tag and codecs.
  track().presel_tag = 3;
  std::strcpy(track().presel_codecs, "mhm1.0x0D");
  IZAV_DASH_PRESELECTION_INFO_T info = {};
  // Time 1200 lies in the second period, whose sets have ids 5 and 6. Id 2 exists only in the
  // first period and is skipped, so one component remains: id 5 at position 0.
  std::strcpy(info.au1Components, "2 5");
  info.u4Tag = 8;
  std::strcpy(info.au1Codec, "ac-4.02.01.00");
  ASSERT_EQ(IZavDashPb_Table_SetPreSelection(kHandle, 1200, &info), 0u);

  uint32_t count = 0, tag = 0;
  uint32_t indices[3] = {};
  char codecs[64];
  std::memset(codecs, 'z', sizeof(codecs));
  ASSERT_EQ(IZavDashPb_Table_GetAudioPreSelectInfo(kHandle, &count, indices, &tag, codecs), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(indices[0], 0u);
  // Slots without a component read as all bits set, since 0 is a real position.
  EXPECT_EQ(indices[1], 4294967295u);
  EXPECT_EQ(indices[2], 4294967295u);
  EXPECT_EQ(tag, 8u);
  EXPECT_STREQ(codecs, "ac-4.02.01.00");

  // Components naming no audio set leave the applied audio as it was.
  std::strcpy(info.au1Components, "9");
  EXPECT_EQ(IZavDashPb_Table_SetPreSelection(kHandle, 1200, &info), 1u);
  EXPECT_EQ(track().presel_comp_cnt, 1u);
  EXPECT_EQ(track().presel_comp_idx[0], 0);
  // A period without audio sets, and a time outside every period.
  IZavDashPb_Table_destroy(kHandle);
  install({{1000, 1, {}}});
  std::strcpy(info.au1Components, "1");
  EXPECT_EQ(IZavDashPb_Table_SetPreSelection(kHandle, 0, &info), 1u);
  // The only period ends at 1000, so this time is already outside it.
  EXPECT_EQ(IZavDashPb_Table_SetPreSelection(kHandle, 1000, &info), 1u);
}

TEST_F(PreselectionQueriesTest, ActionTextNamesTheValue) {
  char text[1024];
  ASSERT_EQ(IZavDashPb_Table_CombineAction(kHandle, text, 5), 0u);
  EXPECT_STREQ(text,
               "<ActionEvent uuid=\"00000000-0000-0000-0000-000000000000\" version=\"9.0\" "
               "actionType=\"30\" paramInt=\"5\" />");
  EXPECT_EQ(std::strlen(text), 102u);
  ASSERT_EQ(IZavDashPb_Table_CombineAction(kHandle, text, 4294967295u), 0u);
  // Ten digits in place of one add nine characters: 102 + 9 = 111.
  EXPECT_EQ(std::strlen(text), 111u);
  EXPECT_NE(std::strstr(text, "paramInt=\"4294967295\" />"), nullptr);
}

TEST_F(PreselectionQueriesTest, HandleFourIsRefused) {
  uint32_t value = 0;
  uint32_t indices[3] = {};
  char text[1024];
  IZAV_DASH_PRESELECTION_INFO_T info = {};
  // The two counting queries refuse the handle with 10001, the others with 4.
  EXPECT_EQ(IZavDashPb_Table_GetCurPeriodPreSelectNum(4, 0, &value), 10001u);
  EXPECT_EQ(IZavDashPb_Table_GetCurPeriodPreSelectNumEX(4, 0, &value), 10001u);
  EXPECT_EQ(IZavDashPb_Table_GetPreselect_ActiveIndex(4, &value), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetPreselect_ActiveIndex(4, 0), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetPreSelection(4, 0, &info), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetAudioPreSelectInfo(4, &value, indices, &value, text), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetAudioPreSelectInfo(kHandle, nullptr, indices, &value, text), 4u);
  EXPECT_EQ(IZavDashPb_Table_CombineAction(4, text, 1), 4u);
}

}  // namespace
}  // namespace zavdash::test
