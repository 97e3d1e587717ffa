// The live time window over a real table built from MPD text: T0, the time-shift buffer depth,
// T00, Tn and the two ends of the seek window.
#include "dash_ctrl/live/live_window.h"

#include <cstring>
#include <string>

#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_table/mpd_queries.h"
#include "runtime/clock.h"
#include "table/table_test_fixture.h"

namespace zavdash::test {
namespace {

std::string dynamic_mpd(uint64_t available_s, const std::string& depth_attribute,
                        const std::string& segments) {
  return mpd_text(std::string("profiles=\"") + kLiveProfile +
                      "\" type=\"dynamic\" availabilityStartTime=\"" + utc_text_of(available_s) +
                      "\" minimumUpdatePeriod=\"PT2S\" " + depth_attribute,
                  period_with("id=\"p1\" start=\"PT0S\"", video_set(segments + representation())));
}

// Available from 100 s before the handle clock. Most positions here lie ahead of that live point,
// so that the window follows them alone.
std::string live_mpd(const std::string& depth_attribute) {
  return dynamic_mpd(handle_clock_s() - 100, depth_attribute, kNumberTemplate);
}

class LiveWindowTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    std::memset(&g_dash_ctrl.handles[kHandle], 0, sizeof(dash_ctrl_handle));
    std::memset(&g_dash_live_update[kHandle], 0, sizeof(IZAV_DASH_PB_LIVE_UPDATE_T));
  }
  dash_ctrl_handle& playback() { return g_dash_ctrl.handles[kHandle]; }
  // As the open flow leaves a live table.
  uint32_t build_live(const std::string& text) {
    const uint32_t result = build(text);
    IZavDashPb_Ctrl_SetDashType(kHandle, 1, 0);
    return result;
  }
};

TEST_F(LiveWindowTest, OldestPlayableTimeFollowsTheDepth) {
  const struct {
    const char* depth;
    uint64_t depth_ms;
    uint64_t t00_ms;
  } cases[] = {
      // T0 holds the availability start, the positions do not: the window is on theirs.
      {"timeShiftBufferDepth=\"PT30S\"", 30000, 90000},
      {"timeShiftBufferDepth=\"PT10S\"", 10000, 110000},
      {"timeShiftBufferDepth=\"PT150S\"", 150000, 0},       // reaches back before the start
      {"timeShiftBufferDepth=\"PT3.9S\"", 3000, 117000},    // cut to whole seconds
      {"timeShiftBufferDepth=\"PT0.5S\"", kNoLiveTime, 0},  // cuts to none: the first period
      {"", kNoLiveTime, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    reopen();
    const uint64_t available_s = handle_clock_s() - 100;
    ASSERT_EQ(build_live(dynamic_mpd(available_s, c.depth, kNumberTemplate)), 0u);
    playback().Tx = 120000;
    EXPECT_EQ(DashPb_getT0Tm(kHandle), available_s * 1000);
    EXPECT_EQ(DashPb_getTimeShiftBufferDepth(kHandle), c.depth_ms);
    EXPECT_EQ(DashPb_getT00Time(kHandle), c.t00_ms);
  }
}

TEST_F(LiveWindowTest, PositionNowDependsOnWhatDisturbedThePlayback) {
  ASSERT_EQ(build_live(live_mpd("timeShiftBufferDepth=\"PT30S\"")), 0u);
  playback().start_play_time = 40000;
  // Before the first position arrives.
  EXPECT_EQ(DashPb_getTnTime(kHandle), 40000u);
  playback().Tx = 52000;
  EXPECT_EQ(DashPb_getTnTime(kHandle), 52000u);
  // After a pause the position runs with the clock from PLAY_DONE on, up to the duration.
  int64_t now_s = 0;
  IZavDashPb_time_update(kHandle, &now_s);
  playback().pause_seen = 1;
  playback().start_play_time = 0;
  playback().first_play_time = 5000;
  playback().play_done_time = static_cast<uint64_t>(now_s) - 30;
  playback().total_duration = 20000;
  EXPECT_EQ(DashPb_getTnTime(kHandle), 20000u);
  playback().first_play_time = 0;
  playback().start_play_time = 7000;
  EXPECT_EQ(DashPb_getTnTime(kHandle), 7000u);
}

TEST_F(LiveWindowTest, SeekWindowEndsAtNowOrAtAnInBandEnd) {
  ASSERT_EQ(build_live(live_mpd("timeShiftBufferDepth=\"PT10S\"")), 0u);
  playback().Tx = 120000;
  EXPECT_EQ(DashPb_getSeekStartTime(kHandle), 110000u);
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 120000u);
  // The audio stream ended in band at its last request; the window never starts after its end.
  g_dash_live_update[kHandle].inband_end[3] = 1;
  playback().last_request_time[1] = 90000;
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 90000u);
  EXPECT_EQ(DashPb_getSeekStartTime(kHandle), 90000u);
  g_dash_live_update[kHandle].inband_end[3] = 0;
  playback().presentation_duration = 115000;
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 115000u);
}

// A playback behind the live point: its position less the depth lies before what the origin
// still has, so the window starts at the live point less the depth (and the clock's lag), and
// never after its end. A seek to its start lands on a segment that is there.
TEST_F(LiveWindowTest, WindowStartsAtWhatTheOriginStillHas) {
  ASSERT_EQ(build_live(live_mpd("timeShiftBufferDepth=\"PT10S\"")), 0u);
  playback().Tx = 95000;
  // The live point is 100 s, or 101 s once the clock has ticked.
  EXPECT_GE(DashPb_getT00Time(kHandle), 92000u);
  EXPECT_LE(DashPb_getT00Time(kHandle), 93000u);
  EXPECT_GE(DashPb_getSeekStartTime(kHandle), 92000u);
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 95000u);
  playback().Tx = 60000;
  EXPECT_EQ(DashPb_getSeekStartTime(kHandle), 60000u);
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 60000u);
}

// A timeline that still starts at the period start: T0 is the availability start plus the period
// start, and the window lies on the positions' time line all the same.
TEST_F(LiveWindowTest, TimelineWindowIsOnThePositionsTimeLine) {
  const std::string timeline =
      "<SegmentTemplate media=\"v_$Time$.m4s\" initialization=\"init.mp4\" timescale=\"1\">"
      "<SegmentTimeline><S t=\"0\" d=\"2\" r=\"9\"/></SegmentTimeline></SegmentTemplate>";
  const uint64_t available_s = handle_clock_s() - 12;
  ASSERT_EQ(build_live(dynamic_mpd(available_s, "timeShiftBufferDepth=\"PT30S\"", timeline)), 0u);
  playback().Tx = 12000;
  EXPECT_EQ(DashPb_getT0Tm(kHandle), available_s * 1000);
  EXPECT_EQ(DashPb_getSeekStartTime(kHandle), 0u);
  EXPECT_EQ(DashPb_getSeekEndTime(kHandle), 30000u);
}

}  // namespace
}  // namespace zavdash::test
