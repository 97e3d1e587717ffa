// The control operations over a running module: the frame, Open and Close, and the status tables
// of the operations that change a running playback.
#include <gtest/gtest.h>

#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/playback/http_params.h"
#include "runtime/common_ssl.h"
#include "zavdash/dash_module.h"
#include "zavpb_test.h"

namespace {

// Open is given a callback in every test, but these tests judge by return codes and records, so
// events are dropped.
int32_t ignore_events(uint32_t, uint32_t, uint32_t, uint64_t) { return 0; }

// Must not be 0, as Open refuses a tag of 0 with INVALID.
constexpr uint32_t kTag = 7;
// Nothing answers on this port, so an opening stays with the control thread or fails there.
constexpr char kUrl[] = "http://127.0.0.1:9/none.mpd";

// Unlike a fixture that only fills in records, this one runs the real Init, so the control thread
// works beside the test. Records are therefore mostly touched under ControllerLock.
class PlaybackControl : public ::testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    zavpb::test::set_lock_probe(&zavdash::controller_held_by_this_thread);
    ASSERT_EQ(IZavDashPb_Ctrl_Init(), IZAV_DASH_PB_ERROR_CODE_OK);
  }
  void TearDown() override {
    // Stop comes before Close because Close refuses a playing or paused record. The answers are
    // ignored, since most handles are free. Terminate in turn refuses while a playback is open, so
    // all handles are closed first.
    for (uint32_t handle = 0; handle < IZAV_DASH_PB_HANDLE_COUNT; ++handle) {
      IZavDashPb_Ctrl_Stop(handle);
      IZavDashPb_Ctrl_Close(handle);
    }
    EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), IZAV_DASH_PB_ERROR_CODE_OK);
    // Read last, so that player calls made while stopping, closing and terminating are judged too.
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
  }

  static uint32_t open(const IZAV_DASH_PB_OPEN_PARAM_T* options = nullptr, const char* url = kUrl,
                       uint32_t* handle_out = nullptr) {
    uint32_t handle = 0;
    const uint32_t result = IZavDashPb_Ctrl_Open(&handle, ignore_events, url, kTag, options, {});
    // The handle is passed on whatever the result, so a caller must look at the result before
    // using it.
    if (handle_out != nullptr) *handle_out = handle;
    return result;
  }
  // A playback in `status` with a player, as the control thread would leave it.
  static void set_status(uint32_t handle, uint32_t status, uint32_t player = 41) {
    const zavdash::ControllerLock lock("test");
    g_dash_ctrl.handles[handle].hanle_used = 1;
    g_dash_ctrl.handles[handle].hanle_status = status;
    g_dash_ctrl.handles[handle].pbHandle = player;
  }
  // Gives out a reference without locking. A caller that shares the record with the control thread
  // holds the lock itself.
  static dash_ctrl_handle& record(uint32_t handle) { return g_dash_ctrl.handles[handle]; }
};

// A plain TEST, so no fixture has called Init. It also relies on the other tests having terminated
// the module.
TEST(PlaybackFrame, BeforeInitEveryFramedOperationAnswersNotInitialised) {
  uint32_t value = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_Close(0), IZAV_DASH_PB_ERROR_CODE_NOT_INIT);
  // Handle 9 is out of range, yet the answer is NOT_INIT: the state of the module is checked
  // before the handle.
  EXPECT_EQ(IZAVDashPb_Ctrl_Play(9, 0, 0), IZAV_DASH_PB_ERROR_CODE_NOT_INIT);
  EXPECT_EQ(IZavDashPb_Ctrl_GetpbHandle(0, &value), IZAV_DASH_PB_ERROR_CODE_NOT_INIT);
  EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), IZAV_DASH_PB_ERROR_CODE_STATE);
  // The early refusals must not leave the lock held, or the next operation would start with it.
  EXPECT_FALSE(zavdash::controller_held_by_this_thread());
}

TEST_F(PlaybackControl, FrameRefusesBadAndFreeHandles) {
  uint32_t value = 0;
  // Handle 4 lies past the last record and is INVALID, while handle 0 is in range but free, which
  // is a STATE error.
  EXPECT_EQ(IZavDashPb_Ctrl_GetpbHandle(4, &value), IZAV_DASH_PB_ERROR_CODE_INVALID);
  EXPECT_EQ(IZavDashPb_Ctrl_GetpbHandle(0, &value), IZAV_DASH_PB_ERROR_CODE_STATE);
  // The module is initialised here. GetState still answers NOT_INIT for this free handle and null
  // output, where GetpbHandle answers STATE.
  EXPECT_EQ(IZavDashPb_Ctrl_GetState(0, nullptr), IZAV_DASH_PB_ERROR_CODE_NOT_INIT);
  EXPECT_EQ(IZavDashPb_Ctrl_Init(), IZAV_DASH_PB_ERROR_CODE_OK);  // a second Init starts nothing
}

TEST_F(PlaybackControl, OpenRefusesWhatItCannotTake) {
  // The pair marks the limit: 1023 characters are taken and 1024 are not, as the terminator needs
  // the last byte of 1024.
  std::string url_1023(1023, 'a');
  std::string url_1024(1024, 'a');
  // A line break inside a header value would begin a header line of its own in the request. The
  // cookie below shows that a single newline is enough for a refusal.
  char broken_agent[] = "abc\r\nX-Injected: 1";
  char broken_cookie[] = "k=v\n";
  IZAV_DASH_PB_OPEN_PARAM_T agent{};
  agent.pu1UserAgent = broken_agent;
  IZAV_DASH_PB_OPEN_PARAM_T cookie{};
  cookie.pu1Cookie = broken_cookie;
  EXPECT_EQ(open(nullptr, url_1024.c_str()), IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE);
  EXPECT_EQ(open(&agent), IZAV_DASH_PB_ERROR_CODE_INVALID);
  EXPECT_EQ(open(&cookie), IZAV_DASH_PB_ERROR_CODE_INVALID);
  uint32_t handle = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_Open(&handle, ignore_events, kUrl, 0, nullptr, {}),
            IZAV_DASH_PB_ERROR_CODE_INVALID);
  // The one accepted call comes last. Its playback is left open, and TearDown stops and closes it.
  EXPECT_EQ(open(nullptr, url_1023.c_str(), &handle), IZAV_DASH_PB_ERROR_CODE_OK);
}

TEST_F(PlaybackControl, OpenStoresHeaderLinesAndAnchorsAsGiven) {
  char agent[] = "abc";
  char cookie[] = "token=1";
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.pu1UserAgent = agent;
  options.pu1Cookie = cookie;
  IZAV_DASH_PB_MPD_ANCHOR_T anchors{};
  anchors.u1TimeGiven = 1;  // present byte 0: ignored
  uint32_t handle = 0;
  ASSERT_EQ(IZavDashPb_Ctrl_Open(&handle, ignore_events, kUrl, kTag, &options, anchors),
            IZAV_DASH_PB_ERROR_CODE_OK);
  // The control thread is already working on the opening, so the record is read under the lock.
  const zavdash::ControllerLock lock("test");
  // Each value is stored as a complete header line, name and colon included, so it can go to the
  // player unchanged.
  EXPECT_STREQ(record(handle).http_param[1], "User-Agent:abc");
  EXPECT_STREQ(record(handle).http_param[2], "Cookie:token=1");
  EXPECT_EQ(record(handle).mpd_anchor.u1TimeGiven, 0);
  // The number is drawn at random, so only its bounds, 1 to 1000, can be checked.
  EXPECT_GE(record(handle).report_random, 1u);
  EXPECT_LE(record(handle).report_random, 1000u);
}

// Each present string reaches the player by its own call, and a refusal of that call fails the
// hand-over; an absent one makes no call at all (handle 1 has no player to answer one).
TEST_F(PlaybackControl, HttpStringsReachThePlayerByTheirOwnCalls) {
  uint32_t player = 0;
  ASSERT_EQ(IZavPb_Ctrl_Open(&player, 5, 2, nullptr), 0);
  set_status(0, zavdash::kStatusOpenDone, player);
  // Handle 1 is used but has player 0, so any call made for it must fail. That turns "no call was
  // made" into something a result can show.
  set_status(1, zavdash::kStatusOpenDone, 0);
  char proxy[] = "http://127.0.0.1:9";
  char agent[] = "User-Agent:test";
  char cookie[] = "Cookie:token=1";
  char ca[] = "/none/ca.pem";
  const struct {
    // User agent and cookie go through the same player call, so a refusal with all four present
    // could not tell them apart. Those rows therefore pass a single string.
    int present;  // -1: all four
    const char* refused;
    uint32_t result;
  } cases[] = {
      {-1, nullptr, IZAV_DASH_PB_ERROR_CODE_OK},
      {-1, "SetHttpProxy", IZAV_DASH_PB_ERROR_CODE_FAIL},
      {zavdash::kHttpUserAgentLine, "CustomizeHttpReqHdr", IZAV_DASH_PB_ERROR_CODE_FAIL},
      {zavdash::kHttpCookieLine, "CustomizeHttpReqHdr", IZAV_DASH_PB_ERROR_CODE_FAIL},
      {zavdash::kHttpCaFile, "HttpsAuthenticateServer", IZAV_DASH_PB_ERROR_CODE_FAIL},
  };
  char* const all[zavdash::kHttpStringCount] = {proxy, agent, cookie, ca};
  // The row without a refusal has to come first, before any refusal has been scripted.
  for (const auto& entry : cases) {
    // All entries start as null, meaning absent. A row with present at -1 fills in all four, any
    // other row just the one at its index.
    char* strings[zavdash::kHttpStringCount] = {};
    for (int index = 0; index < zavdash::kHttpStringCount; ++index)
      if (entry.present < 0 || entry.present == index) strings[index] = all[index];
    if (entry.refused != nullptr) zavpb::test::refuse_call(entry.refused, 1, false);
    EXPECT_EQ(DashPb_Set_HttpParam(strings, 0), entry.result) << entry.present;
  }
  char* const none[zavdash::kHttpStringCount] = {};
  // Without strings the missing player goes unnoticed and the answer is OK; with strings the same
  // handle fails.
  EXPECT_EQ(DashPb_Set_HttpParam(none, 1), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_EQ(DashPb_Set_HttpParam(all, 1), IZAV_DASH_PB_ERROR_CODE_FAIL);
  EXPECT_EQ(DashPb_Set_HttpParam(nullptr, 0), IZAV_DASH_PB_ERROR_CODE_FAIL);
  EXPECT_EQ(DashPb_Set_HttpParam(all, IZAV_DASH_PB_HANDLE_COUNT), IZAV_DASH_PB_ERROR_CODE_FAIL);
}

// Close is allowed for a playback that is opened or stopped, and refused while one plays, is
// paused or is still stopping.
TEST_F(PlaybackControl, CloseAnswersByStatus) {
  const struct {
    uint32_t status;
    uint32_t result;
  } cases[] = {{zavdash::kStatusOpenDone, IZAV_DASH_PB_ERROR_CODE_OK},
               {zavdash::kStatusStopped, IZAV_DASH_PB_ERROR_CODE_OK},
               {zavdash::kStatusStopRequested, IZAV_DASH_PB_ERROR_CODE_STATE},
               {zavdash::kStatusPlaying, IZAV_DASH_PB_ERROR_CODE_STATE},
               {zavdash::kStatusPaused, IZAV_DASH_PB_ERROR_CODE_STATE}};
  for (const auto& entry : cases) {
    set_status(0, entry.status, 0);
    EXPECT_EQ(IZavDashPb_Ctrl_Close(0), entry.result) << "status " << entry.status;
    const zavdash::ControllerLock lock("test");
    // A refused Close must leave the record in use, or the playback would be lost while still
    // active.
    EXPECT_EQ(record(0).hanle_used, entry.result == IZAV_DASH_PB_ERROR_CODE_OK ? 0 : 1);
    // Rows with a refusal leave a used record, so it is cleared for the next row and for TearDown.
    record(0) = dash_ctrl_handle{};
  }
  EXPECT_EQ(IZavDashPb_Ctrl_Close(1), IZAV_DASH_PB_ERROR_CODE_OK);  // free: nothing to close
}

TEST_F(PlaybackControl, TerminateRefusesAnOpenPlayback) {
  set_status(2, zavdash::kStatusOpenDone, 0);
  EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), IZAV_DASH_PB_ERROR_CODE_STATE);
  // Closing the playback removes the reason for the refusal, so Terminate in TearDown succeeds.
  EXPECT_EQ(IZavDashPb_Ctrl_Close(2), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_TRUE(g_common_ssl.pu1RootCert == nullptr);
}

TEST_F(PlaybackControl, StatusTables) {
  struct Case {
    const char* operation;
    uint32_t status;
    uint32_t result;
  };
  const Case cases[] = {
      {"Play", zavdash::kStatusOpening, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Play", zavdash::kStatusStopRequested, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Seek", zavdash::kStatusOpenDone, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Seek", zavdash::kStatusStopped, IZAV_DASH_PB_ERROR_CODE_SEEK_IN_STOP},
      {"Stop", zavdash::kStatusOpenDone, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"StopAsync", zavdash::kStatusStopped, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Speed", zavdash::kStatusPaused, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Speed", zavdash::kStatusOpening, IZAV_DASH_PB_ERROR_CODE_STATE},
      {"Pause", zavdash::kStatusOpenDone, IZAV_DASH_PB_ERROR_CODE_STATE},  // no player yet
  };
  for (const Case& entry : cases) {
    // Pause is tested for its missing player, so that row gets 0. The others get 41, so their
    // refusals cannot be put down to a missing player.
    set_status(0, entry.status, entry.operation == std::string("Pause") ? 0 : 41);
    uint32_t result = 0;
    const std::string operation = entry.operation;
    if (operation == "Play") result = IZAVDashPb_Ctrl_Play(0, 0, 0);
    // In the stopped status Seek has a code of its own, SEEK_IN_STOP, apart from the STATE error
    // it gives before playback.
    if (operation == "Seek") result = IZavDashPb_Ctrl_Seek(0, 900, 0);
    if (operation == "Stop") result = IZavDashPb_Ctrl_Stop(0);
    if (operation == "StopAsync") result = IZavDashPb_Ctrl_Stop_Async(0);
    if (operation == "Speed") result = IZavDashPb_Ctrl_SetSpeed(0, 200000);
    if (operation == "Pause") result = IZAVDashPb_Ctrl_Pause(0);
    EXPECT_EQ(result, entry.result) << entry.operation << " in " << entry.status;
  }
  const zavdash::ControllerLock lock("test");
  // The 900 passed to Seek is still in the record after the later rows, because set_status does
  // not touch this field.
  EXPECT_EQ(record(0).stop_seek_time, 900);
  // Clears the used record with the made-up player, so TearDown does not try to stop it.
  record(0) = dash_ctrl_handle{};
}

TEST_F(PlaybackControl, SetPlayFlagValues) {
  // Value 4 is taken even for a free record, where value 6 is refused with STATE until the record
  // is in use.
  EXPECT_EQ(IZavDashPb_Ctrl_SetPlayFlag(3, 4), IZAV_DASH_PB_ERROR_CODE_OK);  // free record
  EXPECT_EQ(record(3).is_MultiPause, 1);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPlayFlag(3, 6), IZAV_DASH_PB_ERROR_CODE_STATE);
  set_status(3, zavdash::kStatusOpenDone);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPlayFlag(3, 6), IZAV_DASH_PB_ERROR_CODE_OK);
  // Value 6 is accepted now that the record is in use, and is_MultiPlay reads 0 afterwards.
  EXPECT_EQ(record(3).is_MultiPlay, 0);
  const zavdash::ControllerLock lock("test");
  record(3) = dash_ctrl_handle{};
}

}  // namespace
