// The end of a playback over a running module: Close of an opening that waits for the DRM agent
// or has just reported open done, a record that a release is closing, a slot whose former player
// is still being closed, the fetcher cookie of a released slot, the order of Open's refusals, and
// the seek flags of the live resume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/playback/release.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/allocator.h"
#include "support/heard_events.h"
#include "support/origin_server.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdrm_test.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace {

constexpr uint32_t kTag = 7;
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
// Nothing answers on this port, so an opening stays with the control thread or fails there.
constexpr char kDeadUrl[] = "http://127.0.0.1:9/none.mpd";
constexpr std::chrono::seconds kHeldBack{120};  // longer than any test; the server's end ends it

std::atomic<uint32_t> g_close_from_callback{kNoHandle};
std::atomic<uint32_t> g_close_result{kNoHandle};

// A handle's open-done event closes it from inside the callback, when the test asks for that.
void close_from_open_done(const zavdash::test::HeardEvent& event) {
  if (event.code == IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE && g_close_from_callback == event.handle)
    g_close_result = IZavDashPb_Ctrl_Close(event.handle);
}

std::string static_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"init-$RepresentationID$.m4s\" "
         "media=\"chunk-$RepresentationID$-$Number$.m4s\"/>"
         "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
         "</AdaptationSet></Period></MPD>";
}

class PlaybackRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    zavdrm_test_reset();
    zavpb::test::set_lock_probe(&zavdash::controller_held_by_this_thread);
    zavdash::test::clear_events();
    zavdash::test::on_each_event(close_from_open_done);
    g_close_from_callback = kNoHandle;
    g_close_result = kNoHandle;
    ASSERT_EQ(IZavDashPb_Ctrl_Init(), IZAV_DASH_PB_ERROR_CODE_OK);
  }
  void TearDown() override {
    zavdash::test::on_each_event({});
    zavpb::test::reset();
    for (uint32_t handle = 0; handle < IZAV_DASH_PB_HANDLE_COUNT; ++handle) {
      IZavDashPb_Ctrl_Stop(handle);
      IZavDashPb_Ctrl_Close(handle);
    }
    EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), IZAV_DASH_PB_ERROR_CODE_OK);
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
  }

  static uint32_t open(const char* url = kDeadUrl,
                       const IZAV_DASH_PB_OPEN_PARAM_T* options = nullptr,
                       uint32_t* handle_out = nullptr) {
    uint32_t handle = 0;
    const uint32_t result =
        IZavDashPb_Ctrl_Open(&handle, zavdash::test::record_event, url, kTag, options, {});
    if (handle_out != nullptr) *handle_out = handle;
    return result;
  }
  // A player of the stand-in, as the control thread opens one.
  static uint32_t open_player() {
    uint32_t player = 0;
    IZAV_PB_CTRL_OPEN_INFO_T info{};
    EXPECT_EQ(IZavPb_Ctrl_Open(&player, 5, 2, &info), 0);
    return player;
  }
  // A playback in `status` with a player, as the control thread would leave it.
  static void set_status(uint32_t handle, uint32_t status, uint32_t player) {
    const zavdash::ControllerLock lock("test");
    dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    playback.hanle_used = 1;
    playback.hanle_status = status;
    playback.pbHandle = player;
    playback.pb_tag = handle;
    playback.notify_cb = zavdash::test::record_event;
    playback.tag = kTag;
  }
  static dash_ctrl_handle& record(uint32_t handle) { return g_dash_ctrl.handles[handle]; }
  static bool slot_free(uint32_t handle) {
    const zavdash::ControllerLock lock("test");
    return record(handle).hanle_used == 0 && !zavdash::close_pending(handle);
  }
};

TEST_F(PlaybackRelease, CloseOfAnOpeningEndsTheWaitForASilentAgent) {
  zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_NEVER, 0);
  char token[] = "token";
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
  options.action_token = token;
  uint32_t handle = kNoHandle;
  ASSERT_EQ(open(kDeadUrl, &options, &handle), IZAV_DASH_PB_ERROR_CODE_OK);
  // The control thread's licence flow now waits for a completion that never comes.
  ASSERT_TRUE(zavpb::test::wait_for(
      [] { return zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN] == 1; }));
  EXPECT_EQ(IZavDashPb_Ctrl_Close(handle), IZAV_DASH_PB_ERROR_CODE_OK);
  // The flow ends, closes its agent instance and releases the playback; Terminate then finds
  // nothing in flight.
  EXPECT_TRUE(zavpb::test::wait_for([handle] { return slot_free(handle); }));
  EXPECT_TRUE(zavpb::test::wait_for([] { return zavdrm_test_counts().open_now == 0; }));
}

TEST_F(PlaybackRelease, CloseFromTheOpenDoneEventReleasesThePlayback) {
  zavdash::test::OriginServer origin;
  zavdash::test::ScriptedAnswer answer;
  answer.body = static_mpd();
  origin.serve("/manifest.mpd", answer);
  g_close_from_callback = 0;
  uint32_t handle = kNoHandle;
  ASSERT_EQ(open(origin.url("/manifest.mpd").c_str(), nullptr, &handle),
            IZAV_DASH_PB_ERROR_CODE_OK);
  ASSERT_EQ(handle, 0u);
  ASSERT_TRUE(zavpb::test::wait_for([] { return g_close_result != kNoHandle; }));
  EXPECT_EQ(g_close_result, IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_TRUE(zavpb::test::wait_for([] { return slot_free(0); }));
  const zavdash::ControllerLock lock("test");
  EXPECT_EQ(record(0).pbHandle, 0u);
  EXPECT_EQ(record(0).opening_in_flow, 0);
}

TEST_F(PlaybackRelease, ARecordBeingReleasedAnswersAsNotInUse) {
  set_status(1, zavdash::kStatusPlaying, 41);
  {
    const zavdash::ControllerLock lock("test");
    record(1).releasing = 1;
  }
  uint32_t state = 0;
  EXPECT_EQ(IZAVDashPb_Ctrl_Play(1, 0, 0), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_Seek(1, 900, 0), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZAVDashPb_Ctrl_Pause(1), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_Stop(1), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_SetSpeed(1, 200000), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_GetState(1, &state), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_RegisterSubtitleCB(1, 0, nullptr), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(IZavDashPb_Ctrl_Close(1), IZAV_DASH_PB_ERROR_CODE_OK);  // the release has it
  const zavdash::ControllerLock lock("test");
  record(1) = dash_ctrl_handle{};
}

TEST_F(PlaybackRelease, ASlotIsNotGivenOutWhileItsFormerPlayerIsClosing) {
  set_status(0, zavdash::kStatusOpenDone, open_player());
  zavpb::test::close_gate("Close");
  {
    // A release from inside a back-end callback hands the close to a closing thread.
    const zavdash::BackEndCallbackScope scope;
    const zavdash::ControllerLock lock("test");
    ASSERT_TRUE(zavdash::release_playback(0, "test"));
    EXPECT_TRUE(zavdash::close_pending(0));
    // The former player's events find no playback through its tag.
    EXPECT_GE(record(0).pb_tag, static_cast<uint32_t>(IZAV_DASH_PB_HANDLE_COUNT));
  }
  uint32_t handle = kNoHandle;
  ASSERT_EQ(open(kDeadUrl, nullptr, &handle), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_EQ(handle, 1u);
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("Close") == 1; }));
  zavpb::test::open_gate("Close");
  ASSERT_TRUE(zavpb::test::wait_for([] { return slot_free(0); }));
  ASSERT_EQ(open(kDeadUrl, nullptr, &handle), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_EQ(handle, 0u);
}

TEST_F(PlaybackRelease, ARefusedRegistrationForgetsTheSlotsCookie) {
  zavdash::test::OriginServer origin;
  zavdash::test::ScriptedAnswer answer;
  answer.body = static_mpd();
  answer.headers = {{"Set-Cookie", "sid=old"}};
  origin.serve("/cookie.mpd", answer);
  char url[zavdash::kFetchUrlBytes] = {};
  char path[zavdash::kFetchPathBytes] = {};
  origin.url("/cookie.mpd").copy(url, sizeof(url) - 1);
  ASSERT_EQ(mpd_fecther_add_source(2, url, nullptr, nullptr, nullptr, path, -1),
            zavdash::kFetchDone);
  char* cookie = nullptr;
  ASSERT_EQ(mpd_fetcher_get_cookie(2, &cookie), 0);
  ASSERT_NE(cookie, nullptr);
  IZavDashPb_free(cookie);

  set_status(2, zavdash::kStatusOpenDone, open_player());
  zavpb::test::refuse_call("RegSpCallback", -1, false);
  EXPECT_EQ(IZavDashPb_Ctrl_RegisterSubtitleCB(2, 0, nullptr), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_NE(zavdash::test::count_events(IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR), 0u);
  EXPECT_TRUE(slot_free(2));
  cookie = nullptr;
  EXPECT_EQ(mpd_fetcher_get_cookie(2, &cookie), 0);
  EXPECT_EQ(cookie, nullptr);
  IZavDashPb_free(cookie);
}

TEST_F(PlaybackRelease, WithEveryHandleTakenOpenAnswersNoHandleWhateverItWasGiven) {
  // Openings held at their MPD keep every handle taken; one that failed would give its slot back.
  zavdash::test::OriginServer origin;
  zavdash::test::ScriptedAnswer held;
  held.delay = kHeldBack;
  origin.serve("/held.mpd", held);
  const std::string held_url = origin.url("/held.mpd");
  for (int count = 0; count < IZAV_DASH_PB_HANDLE_COUNT; ++count)
    ASSERT_EQ(open(held_url.c_str()), 0u);
  const std::string long_url(1024, 'a');
  char broken_agent[] = "abc\r\nX-Injected: 1";
  IZAV_DASH_PB_OPEN_PARAM_T agent{};
  agent.pu1UserAgent = broken_agent;
  const struct {
    const char* url;
    const IZAV_DASH_PB_OPEN_PARAM_T* options;
  } cases[] = {{long_url.c_str(), nullptr}, {kDeadUrl, &agent}};
  for (const auto& entry : cases) {
    uint32_t handle = 0;
    EXPECT_EQ(open(entry.url, entry.options, &handle), IZAV_DASH_PB_ERROR_CODE_FAIL);
    EXPECT_EQ(handle, kNoHandle);
  }
}

TEST_F(PlaybackRelease, ARefusedOpenLeavesItsClaimFree) {
  const std::string long_url(1024, 'a');
  char broken_cookie[] = "k=v\n";
  IZAV_DASH_PB_OPEN_PARAM_T cookie{};
  cookie.pu1Cookie = broken_cookie;
  uint32_t handle = kNoHandle;
  EXPECT_EQ(open(long_url.c_str(), nullptr, &handle), IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE);
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(slot_free(0));
  EXPECT_EQ(open(kDeadUrl, &cookie, &handle), IZAV_DASH_PB_ERROR_CODE_INVALID);
  EXPECT_TRUE(slot_free(0));
  const zavdash::ControllerLock lock("test");
  EXPECT_EQ(record(0).http_param[2], nullptr);
}

TEST_F(PlaybackRelease, LiveResumeSeekFlagsAreUpDuringTheCallAndDownAfterARefusal) {
  set_status(3, zavdash::kStatusPaused, open_player());
  {
    const zavdash::ControllerLock lock("test");
    record(3).is_MultiPlay = 1;
    record(3).is_dynamic = 1;
  }
  zavpb::test::refuse_call("Resume_Restore_Strm", 0, false);  // restored without a stream
  zavpb::test::refuse_call("TimeSeek64Ex", -1, false);
  zavpb::test::close_gate("TimeSeek64Ex");
  uint32_t result = kNoHandle;
  std::thread play([&result] { result = IZAVDashPb_Ctrl_Play(3, 0, 0); });
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("TimeSeek64Ex") == 1; }));
  {
    const zavdash::ControllerLock lock("test");
    EXPECT_EQ(record(3).is_special_seek, 1);
    EXPECT_EQ(record(3).is_seeking, 1);
  }
  zavpb::test::open_gate("TimeSeek64Ex");
  play.join();
  EXPECT_EQ(result, IZAV_DASH_PB_ERROR_CODE_OK);  // a refused resume seek is only logged
  const zavdash::ControllerLock lock("test");
  EXPECT_EQ(record(3).is_special_seek, 0);
  EXPECT_EQ(record(3).is_seeking, 0);
  EXPECT_EQ(record(3).hanle_status, zavdash::kStatusPlaying);
}

}  // namespace
