// The live refresh thread's scheduling through the real controller state: which record it serves,
// when, and how it ends. The records point at a loopback origin; a refresh whose download fails
// ends the live handling with event 104, which shows which record was served and in what order.
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/clock.h"
#include "runtime/console_capture.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash {
namespace {

struct Event {
  uint32_t handle;
  uint32_t code;
};

std::mutex g_events_lock;
std::vector<Event> g_events;

int32_t record_event(uint32_t handle, uint32_t event, uint32_t /*tag*/, uint64_t /*datum*/) {
  const std::lock_guard<std::mutex> lock(g_events_lock);
  g_events.push_back({handle, event});
  return 0;
}

std::vector<Event> events() {
  const std::lock_guard<std::mutex> lock(g_events_lock);
  return g_events;
}

test::ScriptedAnswer answer(int status, const std::string& body) {
  test::ScriptedAnswer scripted;
  scripted.status = status;
  scripted.body = body;
  return scripted;
}

size_t count_of(uint32_t code) {
  size_t count = 0;
  for (const Event& event : events())
    if (event.code == code) ++count;
  return count;
}

size_t download_errors() {
  size_t count = 0;
  for (const Event& event : events())
    if (event.code == IZAV_DASH_PB_CTRL_EVENT_MPD_DOWNLOAD_ERROR) ++count;
  return count;
}

class LiveThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl));
    std::memset(g_dash_live_update, 0, sizeof(g_dash_live_update));
    g_events.clear();
    g_dash_ctrl.dash_ctrl_status = 1;
    ASSERT_EQ(sem_init(&g_dash_ctrl.ctrl_sem, 0, 0), 0);
    ASSERT_EQ(mpd_fecther_lancher(), 0);
    origin_.serve("/one.mpd", answer(404, "gone"));
    origin_.serve("/two.mpd", answer(404, "gone"));
    ASSERT_EQ(
        pthread_create(&g_dash_ctrl.live_thread, nullptr, DashPb_Dynamic_Thread_Main, nullptr), 0);
    thread_ = g_dash_ctrl.live_thread;  // the thread clears it as it ends
  }

  void TearDown() override {
    if (!ended_) end_thread();
    mpd_fecther_terminate();
    sem_destroy(&g_dash_ctrl.ctrl_sem);
  }

  // As the control thread's exit handler asks for it.
  void end_thread() {
    {
      const ControllerLock lock("test");
      g_dash_ctrl.live_thread_exit = 1;
      pthread_cond_signal(&g_dash_live_cond);
    }
    ASSERT_TRUE(test::wait_until([] { return sem_trywait(&g_dash_ctrl.ctrl_sem) == 0; }));
    pthread_join(thread_, nullptr);
    ended_ = true;
  }

  // A live playback in use, not yet active. Under the mutex.
  void add_playback(uint32_t handle, const std::string& path, uint32_t status) {
    dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    // A new playback, as Open raises the generation: nothing the thread kept of an earlier
    // playback on this handle carries over.
    static uint32_t generations = 0;
    playback.generation = ++generations;
    playback.hanle_used = 1;
    playback.hanle_status = status;
    playback.is_dynamic = 1;
    playback.notify_cb = record_event;
    std::snprintf(playback.mpd_url, sizeof(playback.mpd_url), "%s", origin_.url(path).c_str());
  }

  void activate(uint32_t handle, uint64_t period_s, uint64_t last_update_s) {
    IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
    record.handle = handle;
    record.update_period = period_s;
    record.last_update = last_update_s;
    record.active = 1;
  }

  static bool active(uint32_t handle) {
    const ControllerLock lock("test");
    return g_dash_live_update[handle].active != 0;
  }

  test::OriginServer origin_;
  bool ended_ = false;
  pthread_t thread_{};
};

TEST_F(LiveThreadTest, IdleThreadServesARecordAsSoonAsItIsActivated) {
  {
    const ControllerLock lock("test");
    add_playback(1, "/one.mpd", kStatusPlaying);
  }
  EXPECT_EQ(origin_.request_count("/one.mpd"), 0u);
  {
    const ControllerLock lock("test");
    activate(1, 0, 0);
    pthread_cond_signal(&g_dash_live_cond);
  }
  ASSERT_TRUE(test::wait_until([] { return download_errors() == 1; }));
  EXPECT_EQ(origin_.request_count("/one.mpd"), 1u);
  EXPECT_FALSE(active(1));
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_ctrl.handles[1].is_dynamic, 0);
}

TEST_F(LiveThreadTest, OnEqualDueTimesTheLowestHandleIsServedFirst) {
  {
    const ControllerLock lock("test");
    add_playback(2, "/two.mpd", kStatusPlaying);
    add_playback(1, "/one.mpd", kStatusPlaying);
    activate(2, 5, 0);
    activate(1, 5, 0);
    pthread_cond_signal(&g_dash_live_cond);
  }
  ASSERT_TRUE(test::wait_until([] { return download_errors() == 2; }));
  const std::vector<Event> seen = events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].handle, 1u);
  EXPECT_EQ(seen[1].handle, 2u);
}

TEST_F(LiveThreadTest, StoppedOrClosedPlaybackIsDeactivatedWithoutDownload) {
  {
    const ControllerLock lock("test");
    add_playback(1, "/one.mpd", kStatusStopped);
    add_playback(2, "/two.mpd", kStatusPlaying);
    g_dash_ctrl.handles[2].hanle_used = 0;  // closed; Close leaves the record active
    activate(1, 0, 0);
    activate(2, 0, 0);
    // A refresh asked for just before the stop is not left pending.
    g_dash_live_update[1].update_required = 1;
    g_dash_live_update[1].forced_refresh = 1;
    g_dash_live_update[1].emsg_update_asked = 1;
    pthread_cond_signal(&g_dash_live_cond);
  }
  ASSERT_TRUE(test::wait_until([] { return !active(1) && !active(2); }));
  EXPECT_EQ(origin_.request_count("/one.mpd"), 0u);
  EXPECT_EQ(origin_.request_count("/two.mpd"), 0u);
  EXPECT_TRUE(events().empty());
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_live_update[1].update_required, 0);
  EXPECT_EQ(g_dash_live_update[1].forced_refresh, 0);
  EXPECT_EQ(g_dash_live_update[1].emsg_update_asked, 0);
}

TEST_F(LiveThreadTest, ExitEndsAWaitForARecordDueInAnHour) {
  {
    const ControllerLock lock("test");
    add_playback(1, "/one.mpd", kStatusPlaying);
    int64_t now_s = 0;
    IZavDashPb_time_update(1, &now_s);
    activate(1, 3600, static_cast<uint64_t>(now_s));
    pthread_cond_signal(&g_dash_live_cond);
  }
  end_thread();
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_ctrl.live_thread_exit, 0);
  EXPECT_EQ(g_dash_ctrl.live_thread, pthread_t{});
  EXPECT_TRUE(g_dash_live_update[1].active);
  EXPECT_EQ(origin_.request_count("/one.mpd"), 0u);
}

// A wait that ends without a signal is logged: the pause after a stopped playback's record was
// deactivated as a failed wait, the idle wait that follows as a timeout.
TEST_F(LiveThreadTest, WaitsThatEndWithoutASignalAreLogged) {
  test::write_level_file("7\n");
  IZavDashPb_read_loglevel();
  std::string output;
  {
    const test::ConsoleCapture console;
    {
      const ControllerLock lock("test");
      add_playback(1, "/one.mpd", kStatusStopped);
      activate(1, 0, 0);
      pthread_cond_signal(&g_dash_live_cond);
    }
    const auto both_logged = [&console] {
      const std::string text = console.text();
      const size_t fail = text.find("Thread time wait fail.");
      return fail != std::string::npos &&
             text.find("Thread time wait timeout.", fail) != std::string::npos;
    };
    test::wait_until(both_logged);
    output = console.text();
  }
  test::write_level_file("4\n");
  IZavDashPb_read_loglevel();
  EXPECT_NE(output.find("[DASH_CTRL]Debug:[DashPb_Dynamic_Thread_Main]"), std::string::npos);
  const size_t failed_wait = output.find("Thread time wait fail.");
  ASSERT_NE(failed_wait, std::string::npos);
  EXPECT_NE(output.find("Thread time wait timeout.", failed_wait), std::string::npos);
}

// A live MPD on the origin, its table built for handle 1 as the open flow leaves it, and a player.
class LiveRefreshTest : public LiveThreadTest {
 protected:
  void TearDown() override {
    if (!ended_) end_thread();
    {
      const ControllerLock lock("test");
      IZavDashPb_Table_destroy(1);
      IZavDashPb_ParserGlue_DeleteResource(1);
    }
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
    IZavPb_Ctrl_Close(player_);
    IZavPb_Ctrl_Terminate();
    zavpb::test::reset();
    LiveThreadTest::TearDown();
  }

  static std::string video_period(const std::string& set_content) {
    return test::period_with("id=\"p1\" start=\"PT0S\"",
                             "<AdaptationSet mimeType=\"video/mp4\">" + set_content +
                                 "<SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" "
                                 "startNumber=\"1\"/><Representation id=\"v\" "
                                 "bandwidth=\"1000\"/></AdaptationSet>");
  }

  // `more` follows the period.
  static std::string live_mpd(const std::string& set_content, const std::string& more = "") {
    return test::mpd_text(std::string("profiles=\"") + test::kLiveProfile +
                              "\" type=\"dynamic\" availabilityStartTime=\"1970-01-01T00:01:40Z\" "
                              "minimumUpdatePeriod=\"PT7S\"",
                          video_period(set_content) + more);
  }

  // Activates the record due at once, with the table built from `mpd`; the refreshes download
  // `served`, or `mpd` again when it is empty.
  void start_live(const std::string& mpd, const std::string& served = "", uint64_t period_s = 0) {
    origin_.serve("/live.mpd", answer(200, served.empty() ? mpd : served));
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
    IZAV_PB_CTRL_OPEN_INFO_T info{};
    ASSERT_EQ(IZavPb_Ctrl_Open(&player_, 5, 2, &info), 0);
    zavpb::test::set_lock_probe(controller_held_by_this_thread);
    const ControllerLock lock("test");
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(1), 0u);
    IZavDashPb_Table_init_TrackIndex(1);
    std::string path = test::write_mpd_file(mpd);
    ASSERT_EQ(IZavDashPb_Table_build(1, path.data()), 0u);
    IZavDashPb_Ctrl_SetDashType(1, 1, 0);
    add_playback(1, "/live.mpd", kStatusPlaying);
    g_dash_ctrl.handles[1].pbHandle = player_;
    activate(1, period_s, 0);
    pthread_cond_signal(&g_dash_live_cond);
  }

  uint32_t player_ = 0;
};

TEST_F(LiveRefreshTest, DueRecordIsRefreshedFromTheMpdAndStaysLive) {
  start_live(live_mpd(""));
  ASSERT_TRUE(test::wait_until([] { return count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) == 1; }));
  end_thread();
  EXPECT_EQ(count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_INFO), 1u);
  EXPECT_EQ(origin_.request_count("/live.mpd"), 1u);
  const ControllerLock lock("test");
  const IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[1];
  EXPECT_EQ(record.active, 1);
  EXPECT_EQ(record.update_period, 7u);
  EXPECT_NE(record.last_update, 0u);
  EXPECT_EQ(record.mpd_updated[2], 1);
  EXPECT_EQ(g_dash_ctrl.handles[1].stream_ids_stale[2], 1);
}

TEST_F(LiveRefreshTest, InBandAnnouncedUpdatesAreDownloadedOnlyWhenOneArrived) {
  start_live(live_mpd("<InbandEventStream schemeIdUri=\"urn:mpeg:dash:event:2012\" value=\"1\"/>"));
  // Due, but the MPD announces its updates in band: re-armed one update period on, no download.
  ASSERT_TRUE(test::wait_until([] {
    const ControllerLock lock("test");
    return g_dash_live_update[1].last_update != 0;
  }));
  {
    const ControllerLock lock("test");
    EXPECT_EQ(g_dash_live_update[1].update_period, 7u);
    EXPECT_EQ(origin_.request_count("/live.mpd"), 0u);
    // As the control thread's handler of an update message asks for the refresh.
    g_dash_live_update[1].emsg_update_asked = 1;
    g_dash_live_update[1].update_required = 1;
    g_dash_live_update[1].update_period = 0;
    pthread_cond_signal(&g_dash_live_cond);
  }
  ASSERT_TRUE(test::wait_until([] { return count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) == 1; }));
  end_thread();
  EXPECT_EQ(origin_.request_count("/live.mpd"), 1u);
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_live_update[1].emsg_update_asked, 0);
  EXPECT_EQ(g_dash_live_update[1].update_required, 0);
  // The early refresh was a one-time request: the MPD's own period is back.
  EXPECT_EQ(g_dash_live_update[1].update_period, 7u);
}

// The MPD turned static: the live handling ends, and the durations are those of the new MPD.
TEST_F(LiveRefreshTest, AnMpdTurnedStaticGivesItsDuration) {
  start_live(live_mpd(""),
             test::mpd_text(std::string("profiles=\"") + test::kLiveProfile +
                                "\" type=\"static\" mediaPresentationDuration=\"PT30S\"",
                            video_period("")));
  ASSERT_TRUE(test::wait_until([] { return count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) == 1; }));
  end_thread();
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_live_update[1].active, 0);
  EXPECT_EQ(g_dash_ctrl.handles[1].is_dynamic, 0);
  EXPECT_EQ(g_dash_ctrl.handles[1].presentation_duration, 30000u);
  EXPECT_EQ(g_dash_ctrl.handles[1].total_duration, 30000u);
}

std::string utc_text_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The stream ids read as stale from the moment the new table is installed. The clock is asked
// later in the same refresh, without the mutex; an entry could come from the new table by then.
TEST_F(LiveRefreshTest, StreamIdsAreStaleAsSoonAsTheNewTableIsInstalled) {
  const auto stale_at_request = std::make_shared<std::vector<uint8_t>>();
  origin_.serve_computed("/time", [stale_at_request](const test::LoggedRequest&) {
    const ControllerLock lock("test");
    const uint8_t(&stale)[kPlayerStreamSlots] = g_dash_ctrl.handles[1].stream_ids_stale;
    stale_at_request->assign(std::begin(stale), std::end(stale));
    return answer(200, utc_text_now());
  });
  start_live(live_mpd("", "<UTCTiming schemeIdUri=\"urn:mpeg:dash:utc:http-iso:2014\" value=\"" +
                              origin_.url("/time") + "\"/>"));
  ASSERT_TRUE(test::wait_until([] { return count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) == 1; }));
  end_thread();
  ASSERT_EQ(origin_.request_count("/time"), 1u);
  EXPECT_EQ(*stale_at_request, std::vector<uint8_t>(kPlayerStreamSlots, 1));
}

// A refresh whose on-load xlinks fail (here an element that links to itself) ends as an attempt:
// the next download comes a second after it, not a full update period later.
TEST_F(LiveRefreshTest, AFailedXlinkIsTriedAgainAfterASecond) {
  const std::string loop = "xlink:href=\"loop.xml\" xlink:actuate=\"onLoad\"";
  origin_.serve("/loop.xml", answer(200,
                                    "<Period xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
                                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" id=\"p2\" " +
                                        loop + "/>"));
  {
    const ControllerLock lock("test");
    g_dash_live_update[1].update_required = 1;  // the first download at once
  }
  start_live(live_mpd(""), live_mpd("", "<Period id=\"p2\" " + loop + "/>"), 30);
  ASSERT_TRUE(test::wait_until([this] { return origin_.request_count("/live.mpd") >= 2; },
                               std::chrono::seconds(8)))
      << "the second download waits for the update period";
  end_thread();
  EXPECT_GE(count_of(IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR), 1u);
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_live_update[1].active, 1);
}

// A refresh that was asked for and that the refresh decision serves otherwise than as an
// in-band update: the refresh happens, and afterwards the record no longer counts as requested.
struct AskedRefresh {
  const char* name;
  const char* video_set_content;
  bool in_band_update_asked;
  bool special_live_seek;
};

void PrintTo(const AskedRefresh& asked, std::ostream* out) { *out << asked.name; }

class AskedRefreshTest : public LiveRefreshTest,
                         public ::testing::WithParamInterface<AskedRefresh> {};

TEST_P(AskedRefreshTest, IsServedAndClearsEveryRequestFlag) {
  const AskedRefresh& asked = GetParam();
  {
    const ControllerLock lock("test");
    IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[1];
    record.update_required = 1;
    record.forced_refresh = 1;
    record.emsg_update_asked = asked.in_band_update_asked ? 1 : 0;
    g_dash_ctrl.handles[1].is_seeking = asked.special_live_seek ? 1 : 0;
    g_dash_ctrl.handles[1].customer_case = asked.special_live_seek ? 36 : 0;
  }
  start_live(live_mpd(asked.video_set_content));
  ASSERT_TRUE(test::wait_until([] { return count_of(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) == 1; }));
  end_thread();
  EXPECT_EQ(origin_.request_count("/live.mpd"), 1u);
  const ControllerLock lock("test");
  const IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[1];
  EXPECT_EQ(record.update_required, 0);
  EXPECT_EQ(record.forced_refresh, 0);
  EXPECT_EQ(record.emsg_update_asked, 0);
  EXPECT_EQ(record.update_period, 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskedRefreshTest,
    ::testing::Values(
        // The update message came in another stream than the video one.
        AskedRefresh{"UpdateMessageOutsideTheVideoStream", "", true, false},
        AskedRefresh{"VideoStreamOfAnotherScheme",
                     "<InbandEventStream schemeIdUri=\"urn:example:other\" value=\"1\"/>", true,
                     false},
        // Seek's forced refresh while the broadcaster's live seek is under way.
        AskedRefresh{"RequiredDuringSpecialLiveSeek", "", false, true}),
    [](const ::testing::TestParamInfo<AskedRefresh>& info) { return info.param.name; });

}  // namespace
}  // namespace zavdash
