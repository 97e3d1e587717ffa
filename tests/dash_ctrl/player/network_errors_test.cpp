/*
 * Feeds network error reports through the player's event callback and checks how the playback
 * recovers or gives up. Depending on the error and on whether the playback is static or live, it
 * switches to another base URL, asks for an MPD reload, only counts the error, or sets
 * download_error. The outcome is read from the controller record, the live-update record, the
 * message queue and the events the application heard. Each test builds its table first, since the
 * base URLs to fall back on come from the MPD.
 */
#include "dash_ctrl/player/network_errors.h"

#include <cstring>

#include "dash_table/base_url_list.h"
#include "entry_playback_fixture.h"
#include "zavdash/app_events.h"

namespace zavdash::test {
namespace {

class NetworkErrorTest : public PlaybackFixture {
 protected:
  // The record travels as an address in the event's integer datum and lives on this stack frame,
  // so it is valid only until the callback returns.
  int32_t fail(uint32_t code, uint32_t stream_type, const char* url) {
    NETWORK_ERR_INFO info{};
    info.code = code;
    info.stream_type = stream_type;
    std::strcpy(info.url, url);
    return DashPb_Ctrl_Callback(IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES, &playback().pb_tag,
                                reinterpret_cast<uintptr_t>(&info));
  }
};

// The lower dvb:priority value is preferred, so playback starts on first.test and second.test is
// the one to fall back on.
const char kTwoPriorities[] =
    "<BaseURL dvb:priority=\"1\" xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\">"
    "http://first.test/</BaseURL>"
    "<BaseURL dvb:priority=\"2\" xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\">"
    "http://second.test/</BaseURL>";

TEST_F(NetworkErrorTest, StaticNotFoundFailsOverToTheNextBaseUrl) {
  build(two_track_mpd(kTwoPriorities));
  EXPECT_EQ(fail(kHttpNotFound, IZAV_PB_CTRL_STREAM_VIDEO, "http://first.test/v_2.m4s"), 0);
  EXPECT_EQ(playback().base_url_switched, 1);
  EXPECT_EQ(playback().download_error, 0);
  EXPECT_EQ(playback().report_error_code, kHttpNotFound);
  EXPECT_STREQ(IZavDashPb_Table_GetHeadBaseUrl(kPlaybackHandle), "http://second.test/");
  // A static 404 switches at once, without going through the per-URL count.
  EXPECT_EQ(playback().net_error_counts[kTrackVideo].count, 0u);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG});
}

TEST_F(NetworkErrorTest, GivingUpOnAnInitialisationSegmentTellsTheApplication) {
  build(two_track_mpd());
  // No entry request has run, so the initialisation URL that the error is compared with is put in
  // by hand.
  std::strcpy(playback().init_urls[kTrackVideo], "http://origin.test/a/b/v_init.mp4");
  struct Case {
    uint32_t code;
    const char* url;
    bool event;
  };
  // This MPD names no BaseURL to switch to, so each case ends in download_error and a report
  // message. Only the failing initialisation URL also raises an event at once; media segment
  // failures stay silent here.
  const Case cases[] = {{500, "http://origin.test/a/b/v_init.mp4", true},
                        {0, "http://origin.test/a/b/v_3.m4s", false},
                        {1500, "http://origin.test/a/b/v_3.m4s", false}};
  for (const Case& c : cases) {
    playback().download_error = 0;
    clear_events();
    EXPECT_EQ(fail(c.code, IZAV_PB_CTRL_STREAM_VIDEO, c.url), 0);
    EXPECT_EQ(playback().download_error, 1) << c.code;
    EXPECT_EQ(queued_messages(), std::vector<int32_t>{DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG});
    EXPECT_EQ(heard_events(), c.event
                                  ? std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR}
                                  : std::vector<uint32_t>{});
  }
}

TEST_F(NetworkErrorTest, LiveErrorsAreCountedPerUrlAndStreamBeforeAnyFailover) {
  build(two_track_mpd(kTwoPriorities));
  playback().is_dynamic = 1;
  // Together with is_dynamic, this makes the playback a live one that is being refreshed.
  g_dash_live_update[kPlaybackHandle].active = 1;
  const char* video = "http://first.test/v_2.m4s";
  // A 503 is retried once, then fails over; the audio count is its own.
  EXPECT_EQ(fail(503, IZAV_PB_CTRL_STREAM_VIDEO, video), 0);
  EXPECT_EQ(fail(503, IZAV_PB_CTRL_STREAM_AUDIO, "http://first.test/a_2.m4s"), 0);
  EXPECT_EQ(playback().net_error_counts[kTrackAudio].count, 1u);
  EXPECT_EQ(playback().base_url_switched, 0);
  // The second video 503 is the one that switches. Had the audio error shared the count, the
  // switch would have come one call earlier.
  EXPECT_EQ(fail(503, IZAV_PB_CTRL_STREAM_VIDEO, video), 0);
  EXPECT_EQ(playback().base_url_switched, 1);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG});
}

TEST_F(NetworkErrorTest, LiveNotFoundReloadsTheMpdOnlyWhileRefreshing) {
  build(two_track_mpd(kTwoPriorities));
  playback().is_dynamic = 1;
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[kPlaybackHandle];
  live.update_period = 8;
  EXPECT_EQ(fail(kHttpNotFound, IZAV_PB_CTRL_STREAM_VIDEO, "http://first.test/v_1.m4s"), 0);
  EXPECT_EQ(live.update_required, 0);  // the record is not active

  live.active = 1;
  EXPECT_EQ(fail(kHttpNotFound, IZAV_PB_CTRL_STREAM_VIDEO, "http://first.test/v_2.m4s"), 0);
  EXPECT_EQ(live.update_required, 1);
  EXPECT_EQ(live.forced_refresh, 1);
  // The period of 8 set above drops to 0 along with the forced refresh.
  EXPECT_EQ(live.update_period, 0u);
  // While the reload is pending, further missing segments are only counted.
  EXPECT_EQ(fail(kHttpNotFound, IZAV_PB_CTRL_STREAM_VIDEO, "http://first.test/v_2.m4s"), 0);
  // The two v_2 failures make 2; the earlier v_1 failure isn't included, because the count belongs
  // to one URL.
  EXPECT_EQ(playback().net_error_counts[kTrackVideo].count, 2u);
  EXPECT_EQ(playback().base_url_switched, 0);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{});
}

TEST_F(NetworkErrorTest, ErrorsAfterAnInBandEndAreIgnored) {
  build(two_track_mpd());
  // The end is marked on audio while the error below is for video: an end on one stream silences
  // errors on the other too.
  g_dash_live_update[kPlaybackHandle].inband_end[IZAV_PB_CTRL_STREAM_AUDIO] = 1;
  EXPECT_EQ(fail(500, IZAV_PB_CTRL_STREAM_VIDEO, "http://origin.test/v_1.m4s"), 0);
  EXPECT_EQ(playback().download_error, 0);
  EXPECT_EQ(playback().net_error_counts[kTrackVideo].count, 0u);
}

}  // namespace
}  // namespace zavdash::test
