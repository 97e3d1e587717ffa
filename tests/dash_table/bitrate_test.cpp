/*
 * Checks how a video level is chosen: the sorted resolution table, the level playback starts with,
 * the choice for each segment request, and the buffer rule that holds back a switch to a lower
 * level. Tests install a hand-built table together with an empty resolution record in one handle's
 * slot. The first lookup then fills the record from the selected video set and clears the table's
 * rebuild flag. Later lookups reuse those entries until the flag is raised again, another set is
 * selected or the entries have been emptied. Teardown releases whatever the handle holds, so a
 * test that installs several tables has to destroy each before the next.
 */
#include "dash_table/bitrate.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "runtime/handle.h"
#include "support/table_records.h"

// Tables are built by hand with the record allocators and installed in the handle's slot; the
// address sanitizer build reports whatever a release leaves behind.

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;

// One representation of a set. The defaults are a playout rate of 1.0 and an aspect value with 1
// in each 16-bit half, which the lookup is expected to hand back unchanged.
struct Quality {
  uint64_t bandwidth;
  uint32_t width;
  uint32_t height;
  double max_rate = 1.0;
  uint32_t sar = 1 << 16 | 1;
};

using Ladder = std::vector<Quality>;

void fill_set(IZAV_DASH_ADAPTATIONSET_T& set, const Ladder& ladder, uint64_t roles = 0) {
  set.u8RoleFlags = roles;
  set.u4RepresentationSize = static_cast<uint32_t>(ladder.size());
  // Replaces the set's array without freeing an earlier one, so this is meant for a set that has
  // no representations yet.
  set.ptRepresentations = IZavDashPb_Table_calloc_Representation(set.u4RepresentationSize);
  for (size_t i = 0; i < ladder.size(); i++) {
    IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[i];
    rep.u8Bandwidth = ladder[i].bandwidth;
    rep.u4Width = ladder[i].width;
    rep.u4Height = ladder[i].height;
    rep.dMaxPlayoutRate = ladder[i].max_rate;
    rep.u4Sar = ladder[i].sar;
  }
}

// One set per ladder; an empty ladder gives a set without representations.
IZAV_DASH_ADAPTATIONSET_T* sets(uint32_t* size, const std::vector<Ladder>& ladders,
                                const std::vector<uint64_t>& roles = {}) {
  *size = static_cast<uint32_t>(ladders.size());
  IZAV_DASH_ADAPTATIONSET_T* const array = IZavDashPb_Table_calloc_AdaptationSet(*size);
  for (size_t i = 0; i < ladders.size(); i++) {
    // Sets beyond the end of `roles` get 0, so callers without an interest in roles can leave the
    // list out.
    fill_set(array[i], ladders[i], i < roles.size() ? roles[i] : 0);
  }
  return array;
}

// Installs a table with the given periods (first to last) and a fresh resolution record.
class BitrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZavDashPb_Table_init_TrackIndex(kHandle);
    IZavDashPb_SetStartPlayFlag(kHandle, 0);
  }
  // Also runs after tests that have already destroyed their table, so destroying an empty handle
  // has to be harmless.
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  // Takes over the periods: they are linked into the table and released with it. The slot is
  // overwritten without a release, so an earlier table must be destroyed first.
  IZAV_DASH_TABLE_T& install(std::initializer_list<IZAV_DASH_PERIOD_T*> periods) {
    auto* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    // `tail` points at the link to fill next, which lets the first period and later ones be
    // attached in the same way and keeps their order.
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (IZAV_DASH_PERIOD_T* period : periods) {
      *tail = period;
      tail = &period->ptNext;
    }
    // A raised flag makes the first lookup read the representations into the resolution record.
    table->fgReBuildResolution = 1;
    dash_url_table[kHandle] = table;
    ptReSolutionInfo[kHandle] = static_cast<IZAV_DASH_RESOLUTION_INFO_T*>(
        IZavDashPb_malloc(sizeof(IZAV_DASH_RESOLUTION_INFO_T)));
    return *table;
  }

  static IZAV_DASH_PERIOD_T* video_period(const std::vector<Ladder>& ladders,
                                          const std::vector<uint64_t>& roles = {}) {
    IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
    period->ptVideoAdaptationSets = sets(&period->u4VideoAdaptationSetSize, ladders, roles);
    return period;
  }
  static IZAV_DASH_PERIOD_T* audio_period(const std::vector<Ladder>& ladders) {
    IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
    period->ptAudioAdaptationSets = sets(&period->u4AudioAdaptationSetSize, ladders);
    return period;
  }
  static IZAV_DASH_PERIOD_T* subtitle_period() {
    IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
    period->ptSubtitleAdaptationSets = sets(&period->u4SubtitleAdaptationSetSize, {{{1, 0, 0}}});
    return period;
  }

  static const IZAV_DASH_RESOLUTION_INFO_T& resolution() { return *ptReSolutionInfo[kHandle]; }

  // The bandwidth that a segment request gets for `wanted` while `current` plays.
  static uint64_t request(uint64_t current, uint64_t wanted) {
    // The backup bitrate is what the selection takes as the level now playing, and the limit on
    // climbing counts from it. A table must be installed, since the record is written directly.
    ptReSolutionInfo[kHandle]->u8BackupBitrate = current;
    double rate = 0.0;
    EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &wanted, &rate), 0u);
    return wanted;
  }
};

// Deliberately out of order, so a lookup that skipped the sorting would fail. Only the top level
// has a playout rate of 2.0, which shows whether the rate moves along with its bandwidth.
const Ladder kFiveLevels = {{3200000, 1280, 720},
                            {400000, 416, 234},
                            {6400000, 1920, 1080, 2.0},
                            {800000, 640, 360},
                            {1600000, 854, 480}};

TEST_F(BitrateTest, ResolutionTableIsSortedByBandwidthAndReportsTheStart) {
  install({video_period({kFiveLevels})});
  uint32_t packed = 0;
  uint32_t sar = 0;
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 1, &packed, &sar), 0u);
  const IZAV_DASH_RESOLUTION_INFO_T& info = resolution();
  ASSERT_EQ(info.u4EntrySize, 5u);
  const uint64_t sorted[] = {400000, 800000, 1600000, 3200000, 6400000};
  for (uint32_t i = 0; i < info.u4EntrySize; i++)
    EXPECT_EQ(info.ptEntries[i].u8Bandwidth, sorted[i]);
  EXPECT_EQ(info.ptEntries[4].dMaxPlayoutRate, 2.0);
  // In sorted order 1280x720 is the first level to reach 960x540, and the start is one level below
  // it: 854x480, packed with the width in the upper 16 bits.
  EXPECT_EQ(packed, 854u << 16 | 480u);
  EXPECT_EQ(sar, 1u << 16 | 1u);
  EXPECT_EQ(dash_url_table[kHandle]->fgReBuildResolution, 0);
}

TEST_F(BitrateTest, StartsWithTheBestLevelBelowTheFirstThatReaches960x540) {
  struct Case {
    Ladder ladder;
    uint32_t width;
    uint32_t height;
    uint64_t bandwidth;
  };
  // If no level reaches the size, the start is one below the top, so 640x360 of two. If the lowest
  // already reaches it there is nothing below, and the lowest is used. In the last case 960x400
  // fails on height, so 1280x720 is the first to reach it.
  const Case cases[] = {
      {{{1, 640, 360}, {2, 854, 480}, {3, 1280, 720}, {4, 1920, 1080}}, 854, 480, 2},
      {{{1, 640, 360}, {2, 854, 480}}, 640, 360, 1},                  // none reaches it
      {{{1, 1280, 720}, {2, 1920, 1080}}, 1280, 720, 1},              // the lowest already does
      {{{1, 640, 360}, {2, 960, 400}, {3, 1280, 720}}, 960, 400, 2},  // wide enough, not high
  };
  for (const Case& c : cases) {
    install({video_period({c.ladder})});
    uint32_t packed = 0;
    uint32_t sar = 0;
    ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 1, &packed, &sar), 0u);
    EXPECT_EQ(packed, c.width << 16 | c.height) << c.width << "x" << c.height;
    uint64_t bitrate = 0;
    double rate = 1.0;
    ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 1, &bitrate, &rate), 0u);
    EXPECT_EQ(bitrate, c.bandwidth) << c.width << "x" << c.height;
    // Both the table and the track index are reset, so the set chosen in one case does not carry
    // over into the next.
    IZavDashPb_Table_destroy(kHandle);
    IZavDashPb_Table_init_TrackIndex(kHandle);
  }
}

// The target is the highest level strictly below the wanted bandwidth, limited to two steps above
// the current one. From 800000, wanting 10000000, the target would be 6400000, but two steps up
// end at 3200000. Going down has no such limit.
TEST_F(BitrateTest, SegmentRequestsClimbTwoLevelsAtMostAndFallAtOnce) {
  install({video_period({kFiveLevels})});
  struct Case {
    uint64_t current;
    uint64_t wanted;
    uint64_t chosen;
  };
  const Case cases[] = {
      {800000, 10000000, 3200000},  // two levels up
      {800000, 700000, 400000},     // down at once
      {800000, 2000000, 1600000},   // one level up
      {6400000, 500000, 400000},    // all the way down in one step
      {6400000, 10000000, 6400000},
      {0, 10000000, 1600000},  // nothing played yet: from the lowest
      {800000, 100, 400000},   // below the lowest
      // A wanted bandwidth equal to a level picks the one below it.
      {800000, 1600000, 800000},
      {3200000, 3200000, 1600000},
      {400000, 400000, 400000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(request(c.current, c.wanted), c.chosen) << c.current << " -> " << c.wanted;
  }
  ptReSolutionInfo[kHandle]->u8BackupBitrate = 3200000;
  uint64_t wanted = 10000000;
  // A value that no level has, so the check below proves that the rate was written from the chosen
  // entry.
  double rate = 0.5;
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &wanted, &rate), 0u);
  EXPECT_EQ(wanted, 6400000u);
  EXPECT_EQ(rate, 2.0);
}

// A video period whose first segment lasts `segment_ms`, for the hold-back threshold.
IZAV_DASH_PERIOD_T* period_with_segment(const Ladder& ladder, uint64_t segment_ms) {
  IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
  period->ptVideoAdaptationSets = sets(&period->u4VideoAdaptationSetSize, {ladder});
  IZAV_DASH_SEGMENT_T* const segment = IZavDashPb_Table_calloc_Segment();
  segment->u8DurationMs = segment_ms;
  // The duration is read from a media segment of the first representation, so the ladder passed in
  // must not be empty.
  period->ptVideoAdaptationSets[0].ptRepresentations[0].ptMediaUrls = segment;
  return period;
}

TEST_F(BitrateTest, NoDownSwitchWhileTheBufferIsFull) {
  struct Case {
    uint64_t segment_ms;
    uint64_t buffer_ms;
    uint64_t measured;
    uint64_t wanted_after;
  };
  // Segments of 2 s give a threshold of 12 s and segments of 20 s one of 45 s. A buffer exactly at
  // the threshold already holds the level: 45000 ms is held, 44000 ms is not.
  const Case cases[] = {
      {2000, 20000, 500000, 1001000},                                    // threshold 12 s: held
      {2000, 10000, 500000, 500000},                                     // buffer below it: falls
      {20000, 44000, 500000, 500000},                                    // threshold 45 s
      {20000, 45000, 500000, 1001000}, {2000, 20000, 1500000, 1500000},  // not a down-switch
  };
  for (const Case& c : cases) {
    install({period_with_segment({{500000, 640, 360}, {1000000, 1280, 720}}, c.segment_ms)});
    const RollingDownRequest held{c.measured, c.buffer_ms, 1000000, c.segment_ms};
    uint64_t wanted = c.measured;
    // When held, the wanted value becomes the previous bitrate plus 1000, here 1001000. The extra
    // matters because the selection looks strictly below the wanted value: 1000000 itself would
    // pick 500000.
    rolling_down_resolution(kHandle, held, &wanted);
    EXPECT_EQ(wanted, c.wanted_after) << c.segment_ms << " ms, buffer " << c.buffer_ms;
    IZavDashPb_Table_destroy(kHandle);
  }
  // Held back, the selection keeps the previous level.
  install({period_with_segment({{500000, 640, 360}, {1000000, 1280, 720}}, 2000)});
  IZAV_DASH_TABLE_LOOKUP_T lookup{};
  lookup.u8Bitrate = 500000;
  lookup.u8BufferTimeMs = 20000;
  lookup.u8PreBitRate = 1000000;
  lookup.u8PreSegDurationMs = 2000;
  uint64_t wanted = lookup.u8Bitrate;
  DashPb_Table_RollingDownResolution(kHandle, &lookup, &wanted);
  // Follows the held value through the selection: 1001000 has 1000000 as the highest level below
  // it, so playback stays where it was.
  EXPECT_EQ(request(1000000, wanted), 1000000u);
}

TEST_F(BitrateTest, VideoSetComesFromTheUserOrTheRoles) {
  // Each set has one representation with its own bandwidth, so the bitrate returned tells which
  // set was chosen.
  const Ladder a = {{100, 640, 360}};
  const Ladder b = {{200, 640, 360}};
  const Ladder c = {{300, 640, 360}};
  struct Case {
    int32_t user_index;
    std::vector<uint64_t> roles;
    uint64_t bandwidth;
  };
  // With -1 the roles decide; other values are taken as the user's index. An index outside the
  // list falls back to set 0 and not to the roles, which is why 7 and -5 give 100 although set 1
  // is marked main.
  const Case cases[] = {
      {-1, {0x20, 0x8, 0}, 200},      // alternate beats commentary
      {-1, {0x20, 0x8, 0x4}, 300},    // a main set wins at once
      {-1, {0x40, 0x40, 0x20}, 300},  // commentary beats dub
      {-1, {0x10, 0x10, 0}, 100},     // the first on ties
      {-1, {0, 0, 0}, 100},           // no roles: set 0
      {2, {0x4, 0, 0}, 300},          // the user's choice
      {7, {0, 0x4, 0}, 100},          // out of range: set 0
      {-5, {0, 0x4, 0}, 100},
  };
  for (const Case& k : cases) {
    install({video_period({a, b, c}, k.roles)});
    dash_track_index[kHandle].user_video_idx = k.user_index;
    uint64_t bitrate = 0;
    double rate = 1.0;
    ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 1, 1, &bitrate, &rate), 0u);
    EXPECT_EQ(bitrate, k.bandwidth) << "user " << k.user_index;
    EXPECT_EQ(dash_track_index[kHandle].cur_video_idx, dash_track_index[kHandle].user_video_idx);
    IZavDashPb_Table_destroy(kHandle);
    IZavDashPb_Table_init_TrackIndex(kHandle);
  }
}

TEST_F(BitrateTest, RebuildsAfterAnUpdateAndKeepsTheRecordWhenARebuildFails) {
  // The second set starts without representations, so moving to it makes a rebuild fail while the
  // table itself is sound.
  IZAV_DASH_TABLE_T& table = install({video_period({Ladder{{100, 640, 360}}, Ladder{}})});
  uint32_t packed = 0;
  uint32_t sar = 0;
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 1, &packed, &sar), 0u);
  IZAV_DASH_RESOLUTION_INFO_T* const record = ptReSolutionInfo[kHandle];

  // The user moves to the set without representations.
  dash_track_index[kHandle].user_video_idx = 1;
  uint64_t bitrate = 0;
  double rate = 1.0;
  // The failed rebuild empties the entries but keeps the record allocated, so pointers to it stay
  // valid and a later call can fill it again.
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, &rate), 5u);
  ASSERT_EQ(ptReSolutionInfo[kHandle], record);
  EXPECT_EQ(record->u4EntrySize, 0u);

  // An update gives that set a representation; the emptied table is rebuilt on the next call.
  fill_set(table.ptMpd->ptPeriods->ptVideoAdaptationSets[1], {{700, 1280, 720}});
  bitrate = 0;
  // The rebuild flag is not raised here. The empty entry list alone has to trigger the new build,
  // otherwise one failure would last until the next update.
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, &rate), 0u);
  EXPECT_EQ(bitrate, 700u);

  // A build or update marks the table; the same set is read again.
  IZAV_DASH_ADAPTATIONSET_T& set = table.ptMpd->ptPeriods->ptVideoAdaptationSets[1];
  set.ptRepresentations[0].u8Bandwidth = 900;
  // The representation now says 900, but the lookup still answers from the stored 700. A change to
  // the table's bandwidths stays invisible until the flag is raised, as the next two lines show.
  EXPECT_EQ(request(700, 10000), 700u);
  table.fgReBuildResolution = 1;
  EXPECT_EQ(request(900, 10000), 900u);
}

TEST_F(BitrateTest, StartPlayFlagIsConsumedOnlyWhenRaisedForThisStart) {
  install({video_period({kFiveLevels})});
  // With the flag raised, a lookup passing 1, 1 leaves it alone and one passing 1, 0 lowers it.
  // The flag thus survives the first kind of start and is used up by the second.
  IZavDashPb_SetStartPlayFlag(kHandle, 1);
  uint32_t packed = 0;
  uint32_t sar = 0;
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 1, 1, &packed, &sar), 0u);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(kHandle), 1u);
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 1, 0, &packed, &sar), 0u);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(kHandle), 0u);
  packed = 0;
  ASSERT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 0, &packed, &sar), 0u);
  EXPECT_EQ(packed, 0u);  // nothing reported outside a start
}

TEST_F(BitrateTest, LookupsReportWhatIsMissing) {
  uint64_t bitrate = 0;
  double rate = 1.0;
  uint32_t packed = 0;
  uint32_t sar = 0;
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 1, &packed, &sar), 1u);
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandleCount, 0, 1, &packed, &sar), 1u);
  // No table is installed yet and the answer is still 10001, so the output pointers are checked
  // before the table is.
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, nullptr, &rate), 10001u);
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, nullptr), 10001u);

  // The first period has no sets and is passed over; the second has only audio, which gives 10004.
  // The steps below then remove one piece at a time, and each gap has its own code.
  IZAV_DASH_TABLE_T& table =
      install({IZavDashPb_Table_calloc_Period(), audio_period({{{64000, 0, 0}}})});
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, &rate), 10004u);
  IZavDashPb_Table_free_Period(table.ptMpd->ptPeriods->ptNext);
  // The link must be cleared after the release, or destroying the table would free the period
  // again. The MPD pointer is cleared below for the same reason.
  table.ptMpd->ptPeriods->ptNext = nullptr;
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, &rate), 10003u);
  IZavDashPb_Table_free_Period(table.ptMpd->ptPeriods);
  IZavDashPb_free(table.ptMpd);
  table.ptMpd = nullptr;
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate(kHandle, 0, 1, &packed, &sar), 10002u);

  IZavDashPb_Table_destroy(kHandle);
  install({video_period({kFiveLevels})});
  // The table is complete here and only the record is missing, which is reported as 1 and not
  // repaired by allocating a new one.
  free_resolution_info(ptReSolutionInfo[kHandle]);
  ptReSolutionInfo[kHandle] = nullptr;
  EXPECT_EQ(IZavDashPb_Table_Lookup_Bitrate_UserSelect(kHandle, 0, 0, &bitrate, &rate), 1u);
}

TEST_F(BitrateTest, AudioBandwidthChangeLooksAtTheFirstPeriodWithAudio) {
  const Ladder one = {{64000, 0, 0}};
  const Ladder two = {{64000, 0, 0}, {128000, 0, 0}};
  EXPECT_EQ(IZavDashPb_Table_isAudioBandwidthChg(kHandle), 0u);  // no table
  struct Case {
    const char* name;
    std::vector<IZAV_DASH_PERIOD_T*> periods;
    uint32_t changes;
  };
  // Periods without sets are skipped, and the first one with sets settles the answer. With video
  // or subtitles alone in that period the result is 0, even if a later period has two audio
  // bandwidths.
  Case cases[] = {
      {"second set has two", {audio_period({one, two})}, 1},
      {"all single", {audio_period({one, one})}, 0},
      {"empty, then audio", {IZavDashPb_Table_calloc_Period(), audio_period({two})}, 1},
      {"video only first", {video_period({two}), audio_period({two})}, 0},
      {"subtitles first", {subtitle_period(), audio_period({two})}, 0},
  };
  for (Case& c : cases) {
    // install() takes an initializer list and the case holds a vector, so the periods are linked
    // afterwards. The table owns them from then on.
    IZAV_DASH_TABLE_T& table = install({});
    IZAV_DASH_PERIOD_T** tail = &table.ptMpd->ptPeriods;
    for (IZAV_DASH_PERIOD_T* period : c.periods) {
      *tail = period;
      tail = &period->ptNext;
    }
    EXPECT_EQ(IZavDashPb_Table_isAudioBandwidthChg(kHandle), c.changes) << c.name;
    IZavDashPb_Table_destroy(kHandle);
  }
}

TEST_F(BitrateTest, BufferSizeIsTheLowestBandwidthTimesTheShiftedMinimumBufferTime) {
  uint32_t size = 7;
  EXPECT_EQ(IZavDashPb_Table_bufferSize(kHandle, &size), 4u);  // no table
  EXPECT_EQ(IZavDashPb_Table_bufferSize(kHandleCount, &size), 4u);
  struct Case {
    uint32_t min_buffer_s;
    uint32_t size;
  };
  // The lowest bandwidth over both sets is 500000. The time is shifted right by 3 before
  // multiplying: 10 s becomes 1 and gives 500000, 16 s becomes 2 and gives 1000000, and 4 s
  // becomes 0. Multiplying first would give 625000 for 10 s.
  const Case cases[] = {{10, 500000}, {4, 0}, {16, 1000000}, {0, 0}};
  for (const Case& c : cases) {
    // The empty first period must not end the search, and the lowest bandwidth sits in the second
    // set, so both have to be looked at.
    IZAV_DASH_TABLE_T& table = install(
        {IZavDashPb_Table_calloc_Period(),
         video_period({{{900000, 0, 0}, {700000, 0, 0}}, {{500000, 0, 0}, {2000000, 0, 0}}})});
    table.u4MinBufferTime = c.min_buffer_s;
    EXPECT_EQ(IZavDashPb_Table_bufferSize(kHandle, nullptr), 4u);
    ASSERT_EQ(IZavDashPb_Table_bufferSize(kHandle, &size), 0u);
    EXPECT_EQ(size, c.size) << c.min_buffer_s << " s";
    IZavDashPb_Table_destroy(kHandle);
  }
  IZAV_DASH_TABLE_T& table = install({audio_period({{{64000, 0, 0}}})});
  table.u4MinBufferTime = 10;
  // Set to a value other than 0, so the check proves that the call writes 0 when there is no video
  // and does not just leave the output alone.
  size = 7;
  ASSERT_EQ(IZavDashPb_Table_bufferSize(kHandle, &size), 0u);
  EXPECT_EQ(size, 0u);  // no video
}

}  // namespace
}  // namespace zavdash::test
