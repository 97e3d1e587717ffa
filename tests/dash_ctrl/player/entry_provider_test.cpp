#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dash_ctrl/playback/release.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/track_index.h"
#include "entry_playback_fixture.h"
#include "mpd_fetcher/fetcher.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavpb_test.h"

namespace zavdash::test {
namespace {

class EntryProviderTest : public PlaybackFixture {
 protected:
  int32_t ask(uint32_t stream_type, uint64_t time_ms) {
    const IZAV_PB_CTRL_DASH_ENTRY_REQ_T req{1000000, 0, 0};
    return DashPb_Get_Entry_Fct(kPlayer, &entry_, stream_type, &req, time_ms, -1);
  }
  IZAV_PB_CTRL_DASH_ENTRY_T entry_{};
};

// Static, 8 s, with the periods given.
std::string two_period_mpd(const std::string& first, const std::string& second) {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">" +
         first + second + "</MPD>";
}

constexpr char kVideoByNumber[] =
    "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate media=\"v_$Number$.m4s\" "
    "initialization=\"v_init.mp4\" duration=\"2\" startNumber=\"1\"/>"
    "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet>";

std::string period(const std::string& attributes, const std::string& content = kVideoByNumber) {
  return "<Period " + attributes + ">" + content + "</Period>";
}

// A DVB rating of `age` for the region GB, as a period's event stream carries it.
std::string rated(int age) {
  return "<EventStream schemeIdUri=\"urn:dvb:iptv:cpm:2014\"><Event>&lt;ParentalGuidance&gt;"
         "&lt;mpeg7:ParentalRating href=\"urn:dvb:iptv:rating:2014:" +
         std::to_string(age) +
         "\"/&gt;&lt;mpeg7:Region&gt;GB&lt;/mpeg7:Region&gt;&lt;/ParentalGuidance&gt;"
         "</Event></EventStream>" +
         kVideoByNumber;
}

TEST_F(EntryProviderTest, StaticRequestGetsMediaThenInitialisation) {
  build(two_track_mpd());
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 2000), 0);
  ASSERT_EQ(entry_.u4EntryNum, 2u);
  EXPECT_STREQ(entry_.atSubEntry[0].url, "http://origin.test/a/b/v_2.m4s");
  EXPECT_EQ(entry_.atSubEntry[0].u8StartTime, 2000u);
  EXPECT_STREQ(entry_.atSubEntry[1].url, "http://origin.test/a/b/v_init.mp4");
  EXPECT_EQ(entry_.fgEos, 0);
  EXPECT_EQ(playback().first_query_done[kTrackVideo], 1u);
  // The first answer brings the representation's playout rate.
  EXPECT_EQ(queued_messages(),
            (std::vector<int32_t>{DASH_CTRL_MAX_PLAYOUT_RATE, DASH_CTRL_START_PLAY_POS_MSG}));
}

TEST_F(EntryProviderTest, RequestsThatCannotBeServed) {
  build(two_track_mpd());
  EXPECT_EQ(ask(1, 0), -1);
  EXPECT_EQ(entry_.u4StreamType, 0u);
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_SUBTITLE, 0), 0);  // no subtitle set
  EXPECT_EQ(entry_.fgEos, 1);
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 8000), 0);  // past the end
  EXPECT_EQ(entry_.fgEos, 1);
  EXPECT_EQ(entry_.u4EntryNum, 0u);
  playback().download_error = 1;
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_AUDIO, 0), -1);
  EXPECT_EQ(entry_.fgEos, 1);
  playback().download_error = 0;
  g_dash_live_update[kPlaybackHandle].update_required = 1;
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_AUDIO, 0), -1);
  EXPECT_EQ(entry_.fgEos, 0);
  EXPECT_EQ(playback().first_query_done[kTrackAudio], 0u);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{});
}

// Stop resets the play state before the back-end stops, and the back-end's stream threads may
// still ask meanwhile: served then, a request would count as the first of a new play and start
// anew, out of the sequence that the stop ends.
TEST_F(EntryProviderTest, NothingIsServedWhileTheBackEndIsBeingStopped) {
  build(two_track_mpd());
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 0), 0);
  ASSERT_EQ(entry_.u4EntryNum, 2u);
  // The stand-in holds the back-end's stop, then reports it done.
  zavpb::test::close_gate("Stop");
  zavpb::test::refuse_call("Stop", 0, false);
  uint32_t stopped = IZAV_DASH_PB_ERROR_CODE_FAIL;
  std::thread stop([&stopped] { stopped = IZavDashPb_Ctrl_Stop(kPlaybackHandle); });
  const bool held = wait_until([] { return zavpb::test::held_count("Stop") == 1; });
  const int32_t during_stop = held ? ask(IZAV_PB_CTRL_STREAM_VIDEO, 2010) : 0;
  const uint32_t entries_during_stop = entry_.u4EntryNum;
  zavpb::test::open_gate("Stop");
  stop.join();
  zavpb::test::reset();
  ASSERT_TRUE(held);
  EXPECT_EQ(stopped, IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_EQ(during_stop, -1);
  EXPECT_EQ(entries_during_stop, 0u);
  // The next Play is served again, from its first request.
  playback().hanle_status = kStatusPlaying;
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 2010), 0);
  EXPECT_STREQ(entry_.atSubEntry[0].url, "http://origin.test/a/b/v_2.m4s");
}

// An initialisation element without URL or range gives an answer with an empty URL, which would
// resolve to the MPD itself.
TEST_F(EntryProviderTest, AnEmptyUrlAddsNoEntry) {
  build(two_period_mpd(period("id=\"p0\"",
                              "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" "
                              "bandwidth=\"1000\"><BaseURL>v.mp4</BaseURL><SegmentBase>"
                              "<Initialization/></SegmentBase></Representation></AdaptationSet>"),
                       ""));
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 0), 0);
  ASSERT_EQ(entry_.u4EntryNum, 1u);
  EXPECT_STREQ(entry_.atSubEntry[0].url, "http://origin.test/a/b/v.mp4");
  EXPECT_STREQ(entry_.atSubEntry[1].url, "");
  EXPECT_STREQ(playback().init_urls[kTrackVideo], "");
  queued_messages();
}

TEST_F(EntryProviderTest, ThePeriodsRatingDecidesEachRequest) {
  struct Case {
    const char* name;
    int first_age;   // -1: the first period is unrated
    int second_age;  // -1: the second period is unrated
    uint64_t time_ms;
    int32_t result;
    uint32_t rating_present;
    uint8_t stopped;
  };
  const Case cases[] = {
      {"unrated period", -1, 18, 0, 0, 0, 0},
      {"over-age period after an unrated one", -1, 18, 5000, -1, 1, 1},
      {"rating below the user's age", -1, 12, 5000, 0, 1, 0},
      {"first period rated too", 18, -1, 0, -1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    playback().parental_age = 16;
    std::strcpy(playback().parental_region, "GB");
    const auto content = [](int age) { return age < 0 ? std::string(kVideoByNumber) : rated(age); };
    build(two_period_mpd(period("id=\"p0\" duration=\"PT4S\"", content(c.first_age)),
                         period("id=\"p1\" duration=\"PT4S\"", content(c.second_age))));
    EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, c.time_ms), c.result);
    EXPECT_EQ(entry_.fgEos, c.result == -1 ? 1 : 0);
    EXPECT_EQ(entry_.u4EntryNum, c.result == -1 ? 0u : 2u);
    const IZAV_DASH_PB_PARENTAL_INFO_T& info = playback().parental_rating_info;
    EXPECT_EQ(info.parental_rating_present, c.rating_present);
    EXPECT_EQ(info.parental_denied, c.stopped);
    EXPECT_EQ(playback().parental_stop, c.stopped);
    queued_messages();
  }
}

TEST_F(EntryProviderTest, ARatingDoesNotFollowIntoAnUnratedPeriod) {
  playback().parental_age = 16;
  std::strcpy(playback().parental_region, "GB");
  build(two_period_mpd(period("id=\"p0\" duration=\"PT4S\"", rated(12)),
                       period("id=\"p1\" duration=\"PT4S\"")));
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 0), 0);
  EXPECT_EQ(playback().parental_rating_info.parental_rating_present, 1u);
  EXPECT_EQ(playback().parental_rating_info.rating.rating_age, 12u);
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 5000), 0);
  EXPECT_EQ(playback().parental_rating_info.parental_rating_present, 0u);
  EXPECT_EQ(playback().parental_rating_info.rating.rating_age, 0u);
  queued_messages();
}

// A playback that starts in the second period hears of the change at the player's first position
// there, not only at the position after it.
TEST_F(EntryProviderTest, AStartInALaterPeriodIsReportedAtTheFirstPosition) {
  build(
      two_period_mpd(period("id=\"p0\" duration=\"PT4S\""), period("id=\"p1\" duration=\"PT4S\"")));
  const IZAV_DASH_PERIOD_T* const first = dash_url_table[kPlaybackHandle]->ptMpd->ptPeriods;
  ASSERT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 5000), 0);
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[kPlaybackHandle];
  EXPECT_EQ(track.last_period, first);
  queued_messages();
  track.audio_codec_cursor = 2;
  ASSERT_EQ(DashPb_Ctrl_Callback(IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, &playback().pb_tag, 5000), 0);
  EXPECT_EQ(track.last_period, first->ptNext);
  EXPECT_EQ(track.audio_codec_cursor, 0u);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{DASH_CTRL_PERIOD_CHANGE_MSG});
}

// The table that the merged remote period brings keeps what the open gave the old one: the DASH
// type of a live playback that counts from the first availability start, and the MPD anchor.
TEST_F(EntryProviderTest, ARemotePeriodKeepsTheTablesSettings) {
  OriginServer origin;
  ScriptedAnswer remote;
  remote.body = "<Period xmlns=\"urn:mpeg:dash:schema:mpd:2011\" id=\"p1\" duration=\"PT4S\">" +
                std::string(kVideoByNumber) + "</Period>";
  origin.serve("/remote-period.xml", remote);
  ASSERT_EQ(mpd_fecther_lancher(), 0);
  const std::string path = write_mpd_file(
      "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" type=\"dynamic\" "
      "availabilityStartTime=\"2020-01-01T00:00:00Z\" minBufferTime=\"PT2S\" "
      "profiles=\"urn:hbbtv:dash:profile:isoff-live:2012\">" +
      period("id=\"p0\" start=\"PT0S\" duration=\"PT4S\"") +
      "<Period id=\"p1\" duration=\"PT4S\" xlink:href=\"" + origin.url("/remote-period.xml") +
      "\" xlink:actuate=\"onRequest\"/></MPD>");
  std::snprintf(playback().mpd_file, sizeof(playback().mpd_file), "%s", path.c_str());
  playback().is_dynamic = 1;
  playback().dashParam.eDashType = 1;
  playback().mpd_anchor.u1Present = 1;
  playback().mpd_anchor.u1TimeGiven = 1;
  playback().mpd_anchor.u4Time = 30;
  {
    ControllerLock lock("test");
    ASSERT_EQ(IZavDashPb_Table_build(kPlaybackHandle, playback().mpd_file), 0u);
    IZavDashPb_Ctrl_SetDashType(kPlaybackHandle, 1, 1);
    IZavDashPb_Table_SetMpdAnchor(kPlaybackHandle, 1, 30000);
  }
  const IZAV_DASH_TABLE_T* const before = dash_url_table[kPlaybackHandle];

  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 5000), 0);
  EXPECT_EQ(origin.request_count("/remote-period.xml"), 1u);
  const IZAV_DASH_TABLE_T& table = *dash_url_table[kPlaybackHandle];
  ASSERT_NE(&table, before) << "the merged document was not installed";
  EXPECT_EQ(IZavDashPb_Ctrl_GetDashType(kPlaybackHandle), 1u);
  EXPECT_EQ(table.is_dynamic, 1);
  EXPECT_EQ(table.fgMpdAnchor, 1);
  EXPECT_EQ(table.u4Anchor_timeoffsetS, 30000u);
  queued_messages();
  mpd_fecther_terminate();
}

// The remote period cannot be fetched: the playback is given up once, as a failed opening, and
// its slot is free for good.
TEST_F(EntryProviderTest, AFailedRemotePeriodFreesTheSlot) {
  OriginServer origin;  // answers 404 for the remote period
  const std::string href = origin.url("/remote-period.xml");
  ASSERT_EQ(mpd_fecther_lancher(), 0);
  build(two_period_mpd(period("id=\"p0\" duration=\"PT4S\""),
                       "<Period id=\"p1\" duration=\"PT4S\" xlink:href=\"" + href +
                           "\" xlink:actuate=\"onRequest\"/>"));
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 5000), 0);
  EXPECT_EQ(entry_.u4EntryNum, 0u);
  EXPECT_EQ(entry_.fgEos, 0);
  EXPECT_EQ(playback().hanle_used, 0);
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_VIDEO, 5000), -1);
  EXPECT_EQ(ask(IZAV_PB_CTRL_STREAM_AUDIO, 0), -1);
  EXPECT_EQ(origin.request_count("/remote-period.xml"), 1u);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].first, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
  EXPECT_EQ(heard()[0].second, 0x13u);
  EXPECT_TRUE(wait_until([] {
    const ControllerLock lock("test");
    return !playback_releases_running();
  }));
  mpd_fecther_terminate();
}

}  // namespace
}  // namespace zavdash::test
