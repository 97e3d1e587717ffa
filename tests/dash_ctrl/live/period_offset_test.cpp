// The period operations over a real table: the time before a period, and the seek to an offset
// inside one, with the player stand-in taking the seek.
#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "table/table_test_fixture.h"
#include "zavdash/dash_module.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash::test {
namespace {

// Each period lasts 100 s, so the start of a period follows from its place alone: the n-th one,
// counted from 0, begins at n * 100000 ms.
std::string period(const std::string& id) {
  return period_with("id=\"" + id + "\" duration=\"PT100S\"",
                     video_set(kNumberTemplate + representation()));
}

// The middle id is longer than the id field of a table record can hold, which lets the tests look
// the period up by both its full and its shortened id.
const std::string kThreePeriods =
    static_mpd(period("one") + period("a-period-id-longer-than-nine") + period("three"));

// A live MPD whose timeline window ends 100 s after its start, 100 s before the handle clock.
std::string live_timeline() {
  // r="49" repeats the first segment 49 times, giving 50 segments of 2000 / 1000 = 2 s, so the
  // window is 100 s long. The offsets in the live seek test are chosen against that end.
  return mpd_text(
      std::string("profiles=\"") + kLiveProfile + "\" type=\"dynamic\" availabilityStartTime=\"" +
          utc_text_of(handle_clock_s() - 100) +
          "\" minimumUpdatePeriod=\"PT10S\" timeShiftBufferDepth=\"PT100S\"",
      period_with("id=\"live\" start=\"PT0S\"",
                  video_set("<SegmentTemplate media=\"v_$Time$.m4s\" timescale=\"1000\">"
                            "<SegmentTimeline><S t=\"0\" d=\"2000\" r=\"49\"/></SegmentTimeline>"
                            "</SegmentTemplate>" +
                            representation())));
}

// Runs the period operations against a table built from MPD text and a playback record filled in
// by hand. The fixture sets the module status itself and does not call IZavDashPb_Ctrl_Init.
class PeriodOffsetTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // Controller state is global and outlives a test, so flags and update periods left by an
    // earlier one are wiped before anything is set.
    std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl));
    std::memset(g_dash_live_update, 0, sizeof(g_dash_live_update));
    g_dash_ctrl.dash_ctrl_status = 1;
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
    IZAV_PB_CTRL_OPEN_INFO_T info{};
    ASSERT_EQ(IZavPb_Ctrl_Open(&player_, 5, 2, &info), 0);
    // Installed after Init and Open, so the probe watches the player calls that the operations
    // under test make, not the fixture's own set-up calls.
    zavpb::test::set_lock_probe(controller_held_by_this_thread);
    dash_ctrl_handle& playback = g_dash_ctrl.handles[kHandle];
    playback.hanle_used = 1;
    playback.hanle_status = kStatusPlaying;
    playback.pbHandle = player_;
  }
  void TearDown() override {
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
    IZavPb_Ctrl_Close(player_);
    IZavPb_Ctrl_Terminate();
    zavpb::test::reset();
    TableTest::TearDown();
  }
  dash_ctrl_handle& playback() { return g_dash_ctrl.handles[kHandle]; }

  uint32_t player_ = 0;
};

TEST_F(PeriodOffsetTest, TimeBeforeAPeriodSumsTheDurationsBeforeIt) {
  ASSERT_EQ(build(kThreePeriods), 0u);
  // With three periods of 100 s the sums are 0, 100000 and 200000 ms. An id that names no period,
  // the empty one included, answers 1.
  const struct {
    const char* id;
    uint32_t result;
    uint64_t time_ms;
  } cases[] = {
      {"one", 0, 0},        {"a-period-id-longer-than-nine", 0, 100000},
      {"three", 0, 200000}, {"four", 1, 99},
      {"", 1, 99},
  };
  for (const auto& c : cases) {
    // 99 is no possible sum here, so finding it again after a refused lookup shows that the output
    // was left unwritten.
    uint64_t time_ms = 99;
    EXPECT_EQ(IZavDashPb_Ctrl_GetBBPeriodTIme(kHandle, c.id, &time_ms), c.result) << c.id;
    EXPECT_EQ(time_ms, c.time_ms) << c.id;
  }
  // An out-of-range handle has its own code, 4, distinct from the 1 of an unknown id, and it is
  // answered even though the output pointer is null.
  EXPECT_EQ(IZavDashPb_Ctrl_GetBBPeriodTIme(4, "one", nullptr), 4u);

  // The application holds the 9-character copy of the longer id; it names the same period.
  IZAV_DASH_MPD_T* mpd = nullptr;
  ASSERT_EQ(IZavDashPb_Table_getMPDByIndex(kHandle, &mpd), 0u);
  const std::string held = mpd->ptPeriods->ptNext->au1PeriodId;
  // Guards the premise: if the table kept the whole id, the lookup below would only repeat the
  // second row above.
  ASSERT_LT(held.size(), std::strlen("a-period-id-longer-than-nine"));
  uint64_t time_ms = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetBBPeriodTIme(kHandle, held.c_str(), &time_ms), 0u);
  EXPECT_EQ(time_ms, 100000u);
}

TEST_F(PeriodOffsetTest, StaticSeekMarksAPeriodSeekAndClearsTheEndFlags) {
  ASSERT_EQ(build(kThreePeriods), 0u);
  // The end flags start out set, otherwise finding them at 0 after the seek would prove nothing.
  playback().is_eos = 1;
  playback().download_error = 1;
  playback().position_offset = 5000;
  // In-band messages had ended the video and the audio stream.
  g_dash_live_update[kHandle].inband_end[2] = 1;
  g_dash_live_update[kHandle].inband_end[3] = 1;
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "a-period-id-longer-than-nine", 2500), 0u);
  EXPECT_EQ(playback().is_seeking, 1);
  EXPECT_EQ(playback().is_period_offset_seek, 1);
  EXPECT_EQ(playback().is_eos, 0);
  EXPECT_EQ(playback().download_error, 0);
  // All words are checked, not just the two set above, since the seek restarts every stream of the
  // playback.
  for (uint32_t word : g_dash_live_update[kHandle].inband_end) EXPECT_EQ(word, 0u);
}

// Refusals come from different depths: an unknown id, a null id, a status that allows no seek, and
// finally the player itself.
TEST_F(PeriodOffsetTest, RefusedSeeksLeaveTheFlagsAsTheyWere) {
  ASSERT_EQ(build(kThreePeriods), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "four", 0), 1u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, nullptr, 0), 1u);
  playback().hanle_status = kStatusOpenDone;
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "one", 0), 3u);
  // Paused is a status that admits the seek, so the refusal that follows comes from the player's
  // TimeSeek64.
  playback().hanle_status = kStatusPaused;
  zavpb::test::refuse_call("TimeSeek64", -1, false);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "one", 0), 1u);
  // The last call got as far as the player, so the seek flags must not remain set when the player
  // says no.
  EXPECT_EQ(playback().is_seeking, 0);
  EXPECT_EQ(playback().is_period_offset_seek, 0);
}

TEST_F(PeriodOffsetTest, LiveTimelineSeekNearTheWindowEndBringsTheRefreshForward) {
  ASSERT_EQ(build(live_timeline()), 0u);
  playback().is_dynamic = 1;
  // The new update period is the time left to the window's end less one second, when that is
  // sooner. Offset 98000 leaves 2 s and gives 1, 99000 leaves 1 s and gives 0, while 10000 leaves
  // 90 s and keeps the 10.
  const struct {
    uint64_t offset_ms;
    uint64_t period_before_s;
    uint64_t period_after_s;
  } cases[] = {
      {98000, 10, 1},   // two seconds before the end
      {99000, 10, 0},   // refresh at once
      {500000, 10, 0},  // beyond the window: its end
      {10000, 10, 10},  // far from the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset_ms);
    // Both fields are set anew for each row because the seek before may have shortened the period.
    g_dash_live_update[kHandle].active = 1;
    g_dash_live_update[kHandle].update_period = c.period_before_s;
    EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "live", c.offset_ms), 0u);
    EXPECT_EQ(g_dash_live_update[kHandle].update_period, c.period_after_s);
  }
  // No refresh is asked of a record that is not active.
  g_dash_live_update[kHandle].active = 0;
  g_dash_live_update[kHandle].update_period = 10;
  // The same offset brought the period down to 1 in the first row, so the unchanged 10 is due to
  // the inactive record alone.
  EXPECT_EQ(IZavDashPb_Ctrl_SetPeriodOffset(kHandle, "live", 98000), 0u);
  EXPECT_EQ(g_dash_live_update[kHandle].update_period, 10u);
}

}  // namespace
}  // namespace zavdash::test
