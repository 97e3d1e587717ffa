/*
 * Drives the player's event callback and checks what comes out of it: the return value, the events
 * the application hears, the messages queued for the controller and the fields changed in the
 * playback record. A table of cases covers the translation of single events, and further tests
 * cover state changes and what the application sees from inside its own callback. The EmsgTest
 * cases send in-band message boxes through the same callback, against an MPD whose video set
 * declares a scheme, and look at the per-track lists where they are filed.
 */
#include "dash_ctrl/player/player_events.h"

#include <cstring>
#include <vector>

#include "dash_ctrl/playback/release.h"
#include "entry_playback_fixture.h"
#include "zavdash/app_events.h"

namespace zavdash::test {
namespace {

class PlayerEventTest : public PlaybackFixture {
 protected:
  // The callback finds its playback through the address of pb_tag, so the tag has to be the one
  // inside the record, not a copy.
  int32_t report(uint32_t event, uint64_t datum) {
    return DashPb_Ctrl_Callback(event, &playback().pb_tag, datum);
  }
};

TEST_F(PlayerEventTest, EventsReachTheApplicationAsTheTableSays) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can't capture; they reach the playback only through
    // the record passed in.
    void (*set_up)(dash_ctrl_handle&);
    uint32_t event;
    uint64_t datum;
    int32_t result;
    // Both lists are compared in order, so a case also fixes the sequence in which events and
    // messages go out.
    std::vector<uint32_t> heard;
    std::vector<int32_t> messages;
  };
  const Case cases[] = {
      {"refused code", [](dash_ctrl_handle&) {}, 10, 0, -1, {}, {}},
      {"unknown code", [](dash_ctrl_handle&) {}, 100, 0, 0, {}, {}},
      {"passed on", [](dash_ctrl_handle&) {}, 44, 5, 0, {IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_44}, {}},
      {"stopped handle",
       [](dash_ctrl_handle& p) { p.hanle_status = kStatusStopped; },
       3,
       0,
       -1,
       {},
       {}},
      {"seeking hides the position",
       [](dash_ctrl_handle& p) { p.is_seeking = 1; },
       IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE,
       500,
       0,
       {},
       {}},
      {"first position after play done",
       [](dash_ctrl_handle& p) {
         // With these three flags set, one position report yields a single event and four
         // messages, the period change ahead of play done.
         p.first_time_pending = 1;
         p.is_dynamic = 1;
         p.mpd_event_flag = 1;
       },
       IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_CUR_TIME},
       {DASH_CTRL_FIRST_PERIOD_CHANGE_MSG, DASH_CTRL_SEEK_RANGE_MSG, DASH_CTRL_PLAY_DONE_MSG,
        DASH_CTRL_STREAMEVENT_CHECK_MSG}},
      {"end during a seek",
       [](dash_ctrl_handle& p) { p.is_seeking = 1; },
       IZAV_PB_CTRL_EVENT_EOS,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_SEEK_DONE, IZAV_DASH_PB_CTRL_EVENT_EOS},
       {}},
      {"live end after a download error",
       [](dash_ctrl_handle& p) {
         // The end of a live playback is replaced by the error; the application doesn't hear an
         // EOS as well.
         p.download_error = 1;
         p.is_dynamic = 1;
       },
       IZAV_PB_CTRL_EVENT_EOS,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR},
       {}},
      {"static end delivered before a download error",
       [](dash_ctrl_handle& p) {
         p.download_error = 1;
         // Delivery had reached the full 8000 ms before the error, so nothing is missing and the
         // end is reported as a normal one.
         p.total_duration = 8000;
         p.delivered_end = 8000;
       },
       IZAV_PB_CTRL_EVENT_EOS,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_EOS},
       {}},
      {"end after a refused rating",
       [](dash_ctrl_handle& p) {
         // The rating is reported ahead of the error, so the application knows the reason by the
         // time playback fails.
         p.parental_stop = 1;
         p.parental_rating_info.parental_rating_present = 1;
       },
       IZAV_PB_CTRL_EVENT_EOS,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_PARENTAL_RATING, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR},
       {}},
      {"play seek done is silent",
       [](dash_ctrl_handle& p) { p.is_special_seek = p.is_seeking = 1; },
       IZAV_PB_CTRL_EVENT_TIMESEEK_DONE,
       0,
       0,
       {},
       {}},
      {"period offset seek done",
       [](dash_ctrl_handle& p) { p.is_period_offset_seek = p.is_seeking = 1; },
       IZAV_PB_CTRL_EVENT_TIMESEEK_DONE,
       0,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_PERIOD_SET_DONE},
       {}},
      {"bit-rate change",
       [](dash_ctrl_handle&) {},
       IZAV_PB_CTRL_EVENT_BITRATE_CHANGE,
       3,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_27},
       {DASH_CTRL_BITRATE_CHANGE_MSG}},
      {"licence invalid",
       [](dash_ctrl_handle& p) { p.drm_param.is_EncryptSet = 1; },
       IZAV_PB_CTRL_EVENT_PLAYBACK_ERROR,
       4,
       0,
       {IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR},
       {}},
      {"parse error without record",
       [](dash_ctrl_handle&) {},
       IZAV_PB_CTRL_EVENT_PARSE_ERROR,
       0,
       -1,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Flags, events and messages of one case would otherwise show up in the next.
    TearDown();
    SetUp();
    build(two_track_mpd());  // a table, so that only a real period change posts its message
    // Must follow SetUp, which zeroes the record and would erase the case's flags.
    c.set_up(playback());
    EXPECT_EQ(report(c.event, c.datum), c.result);
    EXPECT_EQ(heard_events(), c.heard);
    EXPECT_EQ(queued_messages(), c.messages);
  }
}

TEST_F(PlayerEventTest, FlagsWrittenByTheCallback) {
  playback().first_time_pending = 1;
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, 0), 0);
  // A first position of 0 is recorded as 10, not as 0.
  EXPECT_EQ(playback().first_play_time, 10u);
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_BASETIME_UPDATE, 3), 0);
  // The base time is scaled by 1000 when stored: 3 becomes 3000.
  EXPECT_EQ(playback().base_time, 3000u);
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_PLAY_DONE, 1), 0);
  EXPECT_EQ(playback().hanle_status, kStatusPlaying);
  // A play-done report must not overwrite a stop that is already requested; the same report on a
  // playing handle, below, moves it to open done.
  playback().hanle_status = kStatusStopRequested;
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_PLAY_DONE, 0), 0);
  EXPECT_EQ(playback().hanle_status, kStatusStopRequested);
  playback().hanle_status = kStatusPlaying;
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_PLAY_DONE, 0), 0);
  EXPECT_EQ(playback().hanle_status, kStatusOpenDone);
  EXPECT_EQ(playback().first_time_pending, 1u);
  playback().is_seeking = 1;
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_TIMESEEK_DONE, 0), 0);
  EXPECT_EQ(playback().is_seeking, 0);
  EXPECT_EQ(playback().seek_done_seen, 1u);
}

// What the application sees from inside its callback.
struct SeenInCallback {
  uint32_t event;
  uint8_t seeking;
  bool back_end_thread;
};

// A seek still running at the end counts as done before the application hears of it, and the
// application's callback runs as part of the back-end's, so that a close from it is not done in
// place.
TEST_F(PlayerEventTest, EndDuringASeekEndsTheSeekFirst) {
  std::vector<SeenInCallback> seen;
  on_each_event([&seen](const HeardEvent& event) {
    // The seek flag and the thread mark are read while the callback runs; looked up after report
    // returns, they couldn't show the order of the steps.
    seen.push_back({event.code, g_dash_ctrl.handles[event.handle].is_seeking,
                    zavdash::in_back_end_callback()});
  });
  playback().is_seeking = 1;
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_EOS, 0), 0);
  // The hook holds a reference to the local vector, so it is removed before the test ends.
  on_each_event({});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, IZAV_DASH_PB_CTRL_EVENT_SEEK_DONE);
  EXPECT_EQ(seen[0].seeking, 0);
  EXPECT_EQ(seen[1].event, IZAV_DASH_PB_CTRL_EVENT_EOS);
  EXPECT_TRUE(seen[0].back_end_thread && seen[1].back_end_thread);
  // The mark covers the callback only and is gone once it has returned.
  EXPECT_FALSE(zavdash::in_back_end_callback());
}

// In-band messages of a scheme that the video set declares.
class EmsgTest : public PlayerEventTest {
 protected:
  void SetUp() override {
    PlayerEventTest::SetUp();
    std::string mpd = two_track_mpd();
    const std::string set = "<AdaptationSet mimeType=\"video/mp4\">";
    // The searched text must match two_track_mpd exactly. If it isn't found, replace throws
    // std::out_of_range instead of building an MPD without the declaration.
    mpd.replace(mpd.find(set), set.size(),
                set + "<InbandEventStream schemeIdUri=\"urn:test:ad\" value=\"1\"/>");
    build(mpd);
  }
  // The value "1" and the entry key 0-0-0 (first period, first set) match the declaration on the
  // video set, so scheme, times and stream type decide what happens to a box. The box lives only
  // for the call.
  int32_t emsg(const char* scheme, uint32_t timescale, uint32_t delta, uint32_t duration,
               uint32_t type = IZAV_PB_CTRL_STREAM_VIDEO) {
    IZAV_PB_CTRL_EMSG_INFO_T box{};
    box.type = type;
    std::strcpy(box.schemeIdUri, scheme);
    std::strcpy(box.value, "1");
    box.timescale = timescale;
    box.presentation_time_delta = delta;
    box.event_duration = duration;
    std::strcpy(box.entryKey, "0-0-0");
    return report(IZAV_PB_CTRL_EVENT_EMSG_INFO, reinterpret_cast<uintptr_t>(&box));
  }
  size_t filed(uint32_t track = kTrackVideo) {
    size_t count = 0;
    // Counting starts behind the head, which is part of the record and holds no message.
    for (auto* node = playback().inband_msg_lists[track].ptNext; node; node = node->ptNext) ++count;
    return count;
  }
};

TEST_F(EmsgTest, DeclaredMessagesAreFiledWithExactTimes) {
  EXPECT_EQ(emsg("urn:test:ad", 1000, 2500, 1500), 0);
  ASSERT_EQ(filed(), 1u);
  const IZAV_DASH_INBANDEVENTMSG_T& node = *playback().inband_msg_lists[kTrackVideo].ptNext;
  // 2500 ticks at 1000 per second start at 2500 ms, and 1500 more end at 4000 ms.
  EXPECT_EQ(node.startTime, 2500u);
  EXPECT_EQ(node.endTime, 4000u);
  EXPECT_STREQ(node.tTextTrack.DispatchType, "urn:test:ad 1");
  EXPECT_EQ(node.msgType, 0u);
  // Epoch-scale ticks at a fine timescale do not overflow.
  EXPECT_EQ(emsg("urn:test:ad", 10000000, 4000000000u, 0), 0);
  // 4000000000 / 10000000 = 400 s, or 400000 ms. Scaling the ticks to milliseconds before dividing
  // needs 4000000000000, which is beyond 32 bits.
  EXPECT_EQ(playback().inband_msg_lists[kTrackVideo].ptNext->ptNext->startTime, 400000u);
  EXPECT_EQ(emsg("urn:test:other", 1000, 0, 0), 0);  // not declared
  EXPECT_EQ(filed(), 2u);
  // Three messages for two filed boxes: the undeclared one is announced as well.
  EXPECT_EQ(queued_messages(), std::vector<int32_t>(3, DASH_CTRL_INBANDEVENT_MSG));
}

TEST_F(EmsgTest, UnusableBoxesAreDropped) {
  // A zero timescale can't be turned into a time. This box and the one with stream type 5 are
  // dropped with result 0, while an empty scheme or a null record returns -1.
  EXPECT_EQ(emsg("urn:test:ad", 0, 1, 1), 0);
  EXPECT_EQ(emsg("urn:test:ad", 1000, 1, 1, 5), 0);
  EXPECT_EQ(emsg("", 1000, 1, 1), -1);
  EXPECT_EQ(report(IZAV_PB_CTRL_EVENT_EMSG_INFO, 0), -1);
  EXPECT_EQ(filed(), 0u);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{});
}

TEST_F(EmsgTest, ListsAreBoundedAndDueMessagesMakeRoom) {
  for (size_t i = 0; i < kInbandMessagesPerList + 5; ++i) {
    EXPECT_EQ(emsg("urn:test:ad", 1000, 60000, 0), 0);
    queued_messages();  // the queue holds fewer messages than a list
  }
  // The five surplus boxes are dropped although the callback still returns 0: Tx is 0, so no
  // message due at 60000 can give way.
  EXPECT_EQ(filed(), kInbandMessagesPerList);
  playback().Tx = 60000;  // all of them are due, and nobody took them
  EXPECT_EQ(emsg("urn:test:ad", 1000, 90000, 0), 0);
  // All the old messages, due at exactly 60000, were removed, leaving only the new one at 90000.
  EXPECT_EQ(filed(), 1u);
  queued_messages();
}

// A held update request survives boxes of other schemes, which are still filed and announced.
TEST_F(EmsgTest, UpdateRequestIsNotOverwrittenAndAnEndBoxEndsTheStream) {
  EXPECT_EQ(emsg("urn:mpeg:dash:event:2012", 1000, 5, 5), 0);
  EXPECT_EQ(emsg("urn:test:ad", 1000, 1, 1), 0);
  EXPECT_EQ(emsg("urn:test:ad", 1000, 2, 1), 0);
  EXPECT_STREQ(playback().inbandEmsg.schemeIdUri, "urn:mpeg:dash:event:2012");
  // Just the two urn:test:ad boxes; the update request is held in inbandEmsg and not in this list.
  EXPECT_EQ(filed(), 2u);
  // Delta and duration are both zero here, which marks the end of the audio stream; the first box
  // of this scheme had 5 and 5.
  EXPECT_EQ(emsg("urn:mpeg:dash:event:2012", 1000, 0, 0, IZAV_PB_CTRL_STREAM_AUDIO), 0);
  EXPECT_EQ(g_dash_live_update[kPlaybackHandle].inband_end[IZAV_PB_CTRL_STREAM_AUDIO], 1u);
  EXPECT_EQ(queued_messages(), std::vector<int32_t>(4, DASH_CTRL_INBANDEVENT_MSG));
}

}  // namespace
}  // namespace zavdash::test
