// The deferred open of a live playback, through the real controller state, a table built from MPD
// text, the player stand-in and the loaded agent stand-in: what the application hears and in what
// order, the function its log lines name, its own licence flow and what a failed one does, the
// keys it hands over, and protected content without keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/deferred_open.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/allocator.h"
#include "runtime/console_capture.h"
#include "support/heard_events.h"
#include "zavdash/app_events.h"
#include "zavdrm_test.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash {
namespace {

constexpr uint32_t kHandle = 1;
constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";
constexpr char kContentId[] = "urn:marlin:kid:0011";
constexpr uint32_t kLicenceExpired = 0x8004C009;

using test::clear_events;
using test::event_codes;
using test::has_event;
using test::record_event;

std::string protection(const std::string& scheme, const std::string& content = "") {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\">" + content + "</ContentProtection>";
}

// `events` go into the period, ahead of its adaptation set.
std::string live_mpd(const std::string& protections, const std::string& events = "") {
  return test::mpd_text(
      std::string("profiles=\"") + test::kLiveProfile +
          "\" type=\"dynamic\" availabilityStartTime=\"1970-01-01T00:01:40Z\" "
          "minimumUpdatePeriod=\"PT7S\" xmlns:mspr=\"urn:microsoft:playready\"",
      test::period_with("id=\"p1\" start=\"PT0S\"",
                        events + "<AdaptationSet mimeType=\"video/mp4\">" + protections +
                            "<SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" "
                            "startNumber=\"1\"/><Representation id=\"v\" bandwidth=\"1000\"/>"
                            "</AdaptationSet>"));
}

size_t calls_named(const char* name) {
  size_t count = 0;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls())
    count += call.call == name ? 1 : 0;
  return count;
}

// A live playback whose MPD had no content at opening, now with a table that has content: the
// state in which the live refresh thread enters the deferred open.
class DeferredDrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl));
    std::memset(g_dash_live_update, 0, sizeof(g_dash_live_update));
    clear_events();
    zavpb::test::reset();
    zavdrm_test_reset();
    ASSERT_EQ(IZavDashPb_Ctrl_DrmFunInit(), 0);
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
    g_dash_ctrl.dash_ctrl_status = 1;
    dash_ctrl_handle& playback = g_dash_ctrl.handles[kHandle];
    playback.generation = 7;
    playback.hanle_used = 1;
    playback.hanle_status = kStatusOpening;
    playback.open_deferred = 1;
    playback.notify_cb = record_event;
    std::snprintf(playback.mpd_url, sizeof(playback.mpd_url), "%s", "http://origin.test/a.mpd");
    const ControllerLock lock("test");
    IZavDashPb_Drm_ParamInit(kHandle, &playback.drm_param, nullptr);
  }

  void TearDown() override {
    {
      const ControllerLock lock("test");
      IZavDashPb_Drm_reset_DRM(kHandle, &drm());
      IZavDashPb_Table_destroy(kHandle);
      IZavDashPb_ParserGlue_DeleteResource(kHandle);
    }
    IZavPb_Ctrl_Terminate();
    zavpb::test::reset();
  }

  static void build(const std::string& protections, const std::string& events = "") {
    const ControllerLock lock("test");
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
    IZavDashPb_Table_init_TrackIndex(kHandle);
    std::string path = test::write_mpd_file(live_mpd(protections, events));
    ASSERT_EQ(IZavDashPb_Table_build(kHandle, path.data()), 0u);
  }

  static IZavDashPb_Drm_INFO_T& drm() { return g_dash_ctrl.handles[kHandle].drm_param; }

  static void open_deferred() {
    ControllerLock lock("test");
    RefreshJob job = refresh_job_of(kHandle, 0);
    open_deferred_playback(job, lock);
  }

  static bool released() {
    const ControllerLock lock("test");
    return g_dash_ctrl.handles[kHandle].hanle_used == 0;
  }
};

// The lines of the log at the most verbose level while `work` runs.
std::vector<std::string> logged_lines(const std::function<void()>& work) {
  test::write_level_file("7\n");
  IZavDashPb_read_loglevel();
  const std::string output = test::console_output_of(work);
  test::write_level_file("4\n");
  IZavDashPb_read_loglevel();
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The first logged line that holds `text`; empty when none does.
std::string line_with(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return line;
  return "";
}

// The opening sends no duration or seek range of its own: the refresh tail that follows finds the
// duration changed and reports both, before its MPD information and update. Its lines, those of
// the steps it shares with the control thread's opening included, name the live refresh thread,
// and it writes none of the lines that only the control thread's opening has.
TEST_F(DeferredDrmTest, AClearOpeningLeavesTheDurationToTheRefreshTail) {
  build("");
  const std::vector<std::string> lines = logged_lines([] { open_deferred(); });
  EXPECT_EQ(event_codes(),
            (std::vector<uint32_t>{
                IZAV_DASH_PB_CTRL_EVENT_MPD_INFO, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE,
                IZAV_DASH_PB_CTRL_EVENT_AV_TYPE, IZAV_DASH_PB_CTRL_EVENT_START_DATE,
                IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE, IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME,
                IZAV_DASH_PB_CTRL_EVENT_MPD_INFO, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED}));
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 1));
  for (const char* text : {"pSvctxID is 0.", "start to run drm flow", "video only",
                           "DashPlayer Dynamic thread Open done!! handle = 1",
                           "DashPlayer notify seekrange before total duration!"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(line_with(lines, text).find("[DashPb_Dynamic_Thread_Main]"), std::string::npos);
  }
  for (const char* text : {"main thread Open done", "eDashType =", "Get avaible time"})
    EXPECT_EQ(line_with(lines, text), "") << text;
}

// A refused back-end open fails the opening with event 101 (19) and the line of the thread.
TEST_F(DeferredDrmTest, ARefusedPlayerOpenFailsTheOpeningOnTheThreadsLine) {
  build("");
  zavpb::test::refuse_call("Open", -1, false);
  const std::vector<std::string> lines = logged_lines([] { open_deferred(); });
  EXPECT_EQ(event_codes(), std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED});
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 19));
  EXPECT_TRUE(released());
  EXPECT_NE(line_with(lines, "Open fail!!").find("[DashPb_Dynamic_Thread_Main]"),
            std::string::npos);
}

// A period rated above the application's age fails the refresh tail of the opening: event 101
// (19) after the opening's own events, and the playback released. The failure has its own line
// and writes no "Open fail!!".
TEST_F(DeferredDrmTest, ARatingRefusedByTheRefreshTailEndsThePlaybackOnItsOwnLine) {
  build("",
        "<EventStream schemeIdUri=\"urn:dvb:iptv:cpm:2014\"><Event>&lt;ParentalGuidance&gt;"
        "&lt;mpeg7:ParentalRating href=\"urn:dvb:iptv:rating:2014:12\"/&gt;"
        "&lt;/ParentalGuidance&gt;</Event></EventStream>");
  const std::vector<std::string> lines = logged_lines([] { open_deferred(); });
  const std::vector<uint32_t> codes = event_codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 19));
  EXPECT_TRUE(released());
  EXPECT_NE(line_with(lines, "handle event stream error").find("[DashPb_Dynamic_Thread_Main]"),
            std::string::npos);
  EXPECT_EQ(line_with(lines, "Open fail!!"), "");
}

// Its own licence flow runs, and a failed one ends the opening with event 101 and the flow's
// result; the playback is released.
TEST_F(DeferredDrmTest, AFailedLicenceFlowFailsTheOpeningWithItsResult) {
  const struct {
    uint32_t recent;
    uint64_t datum;
  } cases[] = {{kLicenceExpired, 13}, {0, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datum);
    const int32_t refused[] = {-1};
    zavdrm_test_set_playready_process_results(refused, 1);
    zavdrm_test_set_recent(c.recent, 0);
    build(protection(kCommonEncryption) + protection(kPlayReady, "<mspr:pro>AQID</mspr:pro>"));
    open_deferred();
    EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, c.datum));
    EXPECT_TRUE(released());
    for (uint32_t code : event_codes()) EXPECT_NE(code, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE);
    TearDown();
    SetUp();
  }
}

// Marlin signalled without any way to its keys: event 101 (12) and the playback released.
TEST_F(DeferredDrmTest, ProtectedContentWithoutKeysFailsTheOpening) {
  build(protection(kMarlin));
  open_deferred();
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 12));
  EXPECT_TRUE(released());
  EXPECT_EQ(calls_named("SetEncryptInfo"), 0u);
}

// The keys of a licence flow before the MPD download (a Marlin action token's) are handed over by
// the deferred open, even when the DRM thread's answer without a flow is already waiting: that
// answer brings none. The record shows them as handed.
TEST_F(DeferredDrmTest, KeysOfAnEarlierFlowAreHandedOverByTheOpening) {
  build(protection(kCommonEncryption) + protection(kMarlin));
  {
    const ControllerLock lock("test");
    IZAV_PB_CTRL_ENCRYPT_INFO_T& info = drm().lorq_drm;
    info.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
    info.ui1_valid_cnt = 1;
    char* copy = static_cast<char*>(IZavDashPb_malloc(sizeof kContentId));
    std::memcpy(copy, kContentId, sizeof kContentId);
    drm().content_id_copies[0] = copy;
    info.uEncryptInfo.tMarlin[0].u1Valid = 1;
    info.uEncryptInfo.tMarlin[0].pu1ContentId = copy;
    drm().answer_pending = IZAV_DASH_DRM_ANSWER_NO_FLOW;
  }
  open_deferred();
  const std::vector<zavpb::test::DrmCall> calls = zavpb::test::drm_calls();
  ASSERT_EQ(calls_named("SetEncryptInfo"), 1u);
  for (const zavpb::test::DrmCall& call : calls) {
    if (call.call != "SetEncryptInfo") continue;
    EXPECT_EQ(call.value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
    EXPECT_EQ(call.content_ids, std::vector<std::string>{kContentId});
  }
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 1));
  const ControllerLock lock("test");
  EXPECT_EQ(drm().is_EncryptSet, 1);
  EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
}

}  // namespace
}  // namespace zavdash
