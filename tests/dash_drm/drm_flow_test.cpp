// The DRM thread, the licence flows through the loaded agent stand-in, and the hand-over of their
// outcome to the player back-end.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "dash_ctrl/player/drm_handover.h"
#include "dash_drm/completion_slot.h"
#include "dash_drm/drm_agent.h"
#include "dash_drm/drm_fixture.h"
#include "dash_drm/drm_work.h"
#include "support/wait.h"
#include "zavdash/app_events.h"

namespace zavdash::test {
namespace {

class DrmFlowTest : public DrmTest {
 protected:
  static constexpr uint32_t kOther = 2;  // a second playback beside kHandle

  void set_type(uint32_t type) {
    const ControllerLock lock(__func__);
    drm().eDrmType = type;
  }
  void give_token(const char* token) {
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    options.eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
    options.action_token = const_cast<char*>(token);
    open_with(&options);
  }
  static void give_marlin_licence(const char* content_id) {
    ZAVDRM_INFO_T licence{};
    licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 1;
    uint8_t* entry = licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET;
    entry[0] = 1;
    std::strcpy(reinterpret_cast<char*>(entry + 1), content_id);
    zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  }
  // The playback's Marlin flow runs on the DRM thread and has asked the agent, whose completion
  // never comes.
  void start_silent_marlin_flow() {
    give_token("token");
    build_table(protection(kMarlin));
    zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_NEVER, 0);
    ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, playback().mpd_url, 0), 0u);
    ASSERT_TRUE(wait_until([] { return zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN] == 1; }));
  }
  // A second playback in `status`, its DRM record set up as Open does with `options`.
  static void open_other(uint32_t status, IZAV_DASH_PB_OPEN_PARAM_T* options) {
    const ControllerLock lock(__func__);
    dash_ctrl_handle& other = g_dash_ctrl.handles[kOther];
    other = dash_ctrl_handle{};
    other.hanle_used = 1;
    other.hanle_status = status;
    ASSERT_EQ(IZavDashPb_Drm_ParamInit(kOther, &other.drm_param, options), 0u);
  }
  static std::vector<std::string> call_names() {
    std::vector<std::string> names;
    for (const BackEndCall& call : back_end_calls()) names.push_back(call.name);
    return names;
  }
  static bool has_event(uint32_t event, uint64_t datum) {
    for (const AppEvent& seen : app_events())
      if (seen.event == event && seen.datum == datum) return true;
    return false;
  }
};

TEST_F(DrmFlowTest, ClearPresentationIsAnsweredWithoutFlowAndPushedDown) {
  build_table("");
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_NO_DRM_MSG);
  handle_no_drm_message(kHandle);
  ASSERT_EQ(back_end_calls().size(), 1u);
  EXPECT_EQ(back_end_calls()[0].name, "dash set");
  EXPECT_EQ(back_end_calls()[0].value, 7u);
  EXPECT_EQ(zavdrm_test_counts().opened, 0u);

  // The answer is handed over once: a second message for it is dropped.
  handle_no_drm_message(kHandle);
  EXPECT_EQ(back_end_calls().size(), 1u);
}

TEST_F(DrmFlowTest, CommonEncryptionHandsOverItsModeWithoutTheAgent) {
  build_table(protection(kCommonEncryption));
  set_type(IZAV_DASH_DRM_CENC);
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  handle_encrypt_info_message(kHandle);
  EXPECT_EQ(call_names(), (std::vector<std::string>{"encrypt", "drm handle", "dash set"}));
  EXPECT_EQ(back_end_calls()[0].value, IZAV_PB_CTRL_ENCRYPT_MODE_CENC);
  EXPECT_EQ(back_end_calls()[1].value, 0u);
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_ENCRYPT_MODE, IZAV_PB_CTRL_ENCRYPT_MODE_CENC));
  EXPECT_EQ(zavdrm_test_counts().opened, 0u);
  EXPECT_EQ(drm().is_EncryptSet, 1);
}

TEST_F(DrmFlowTest, PlayReadyHeaderSharedByTwoSetsIsProcessedOnceAndANewOneOnceMore) {
  char la_url[] = "https://licence.test/pr";
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.la_url = la_url;
  open_with(&options);
  build_table(protection(kCommonEncryption) + playready("AQID"), playready("AQID"));
  set_type(IZAV_DASH_DRM_PLAYREADY20);
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY], 1u);
  char item[64] = {};
  EXPECT_EQ(zavdrm_test_last_item(ZAVDRM_ITEM_LA_URL, item, sizeof item), std::strlen(la_url));
  EXPECT_STREQ(item, la_url);
  const uint32_t instance = drm().u4DrmHandle;
  EXPECT_NE(instance, 0u);

  handle_encrypt_info_message(kHandle);
  EXPECT_EQ(call_names(), (std::vector<std::string>{"encrypt", "drm handle", "dash set"}));
  EXPECT_EQ(back_end_calls()[0].value, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
  EXPECT_EQ(back_end_calls()[1].value, instance);
  EXPECT_EQ(back_end_calls()[2].value, 7u);
  // The encrypt information went to the back-end; the mode handed over stays for the query.
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, 0u);
  EXPECT_EQ(drm().is_EncryptSet, 1);
  EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);

  // A refresh brings a second header: only that one is processed, on the same instance.
  build_table(playready("AQID"), playready("BAUG"));
  set_type(IZAV_DASH_DRM_PLAYREADY20);
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY], 2u);
  uint8_t header[8] = {};
  EXPECT_GE(zavdrm_test_last_header(header, sizeof header), 3u);
  EXPECT_EQ(header[0], 4);
  EXPECT_EQ(drm().u4DrmHandle, instance);
  EXPECT_EQ(zavdrm_test_counts().opened, 1u);
}

TEST_F(DrmFlowTest, FailedLicenceFlowsReportTheirDatum) {
  const struct {
    const char* name;
    uint32_t recent;
    uint64_t datum;
  } cases[] = {
      {"expired licence", ZAVDRM_PR_LICENCE_EXPIRED, 13},
      {"licence not found", ZAVDRM_PR_LICENCE_NOT_FOUND, 13},
      {"other refusal", 0x80000001u, 12},
  };
  const int32_t refused[] = {-1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zavdrm_test_set_playready_process_results(refused, 1);
    zavdrm_test_set_recent(c.recent, 0);
    build_table(playready("AQID"));
    open_with(nullptr);
    set_type(IZAV_DASH_DRM_PLAYREADY20);
    EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
    handle_encrypt_info_message(kHandle);
    EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, c.datum));
    EXPECT_EQ(zavdrm_test_counts().open_now, 0u);  // the flow closed what it opened
  }
  EXPECT_TRUE(back_end_calls().empty());
}

TEST_F(DrmFlowTest, MarlinWithActionTokenHandsOverItsContentIds) {
  give_token("secret-token");
  give_marlin_licence("urn:marlin:kid:0102");
  build_table(protection(kMarlin));
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  char token[32] = {};
  EXPECT_EQ(zavdrm_test_last_token(token, sizeof token), 12u);
  EXPECT_STREQ(token, "secret-token");

  handle_encrypt_info_message(kHandle);
  EXPECT_EQ(call_names(), (std::vector<std::string>{"encrypt", "drm handle", "dash set"}));
  const IZAV_PB_CTRL_ENCRYPT_INFO_T info = back_end_calls()[0].info;
  EXPECT_EQ(info.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  EXPECT_EQ(info.ui1_valid_cnt, 1);
  EXPECT_EQ(info.uEncryptInfo.tMarlin[0].u4ContentIdLen, 256u);
  EXPECT_EQ(back_end_calls()[1].value, 0u);  // the Marlin instance lives within its flow
  EXPECT_EQ(zavdrm_test_counts().closed, 1u);
  EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
}

// Whether each agent close ran with the controller mutex held.
std::vector<bool> g_closes_under_mutex;
ZAVDRM_CLOSE_FCT g_agent_close = nullptr;
int32_t observed_close(uint32_t instance, uint32_t kind) {
  g_closes_under_mutex.push_back(controller_held_by_this_thread());
  return g_agent_close(instance, kind);
}

TEST_F(DrmFlowTest, RefusedHandOverClosesTheModulesInstanceOutsideTheMutex) {
  build_table(playready("AQID"));
  set_type(IZAV_DASH_DRM_PLAYREADY20);
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  ASSERT_NE(drm().u4DrmHandle, 0u);
  ASSERT_EQ(zavdrm_test_counts().open_now, 1u);

  refuse_encrypt_info(true);
  g_closes_under_mutex.clear();
  g_agent_close = zav_dash_drm_close;
  zav_dash_drm_close = observed_close;
  handle_encrypt_info_message(kHandle);
  zav_dash_drm_close = g_agent_close;

  EXPECT_EQ(g_closes_under_mutex, std::vector<bool>{false});
  EXPECT_EQ(zavdrm_test_counts().open_now, 0u);
  EXPECT_TRUE(has_event(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, 12));
  EXPECT_EQ(drm().u4DrmHandle, 0u);
  EXPECT_EQ(drm().is_DashOpenDRM, 0);
  EXPECT_EQ(drm().handed_encrypt_mode, 0u);
}

TEST_F(DrmFlowTest, Ms3FlowInPlaceLeavesTheContentUrl) {
  zavdrm_test_set_content_url("http://content.test/resolved.mpd");
  give_marlin_licence("urn:marlin:kid:0a0b");
  {
    const ControllerLock lock(__func__);
    drm().eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
    drm().is_MS3 = 1;
    std::strcpy(playback().mpd_url, "ms3:http://origin.test/a.ms3");
  }
  EXPECT_EQ(IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0), 0u);
  EXPECT_STREQ(playback().mpd_url, "http://content.test/resolved.mpd");
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);

  // Without licence data the flow ends well and leaves no keys.
  zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_AT_ONCE, ZAVDRM_RESULT_MS3_NO_LICENCE_DATA);
  {
    const ControllerLock lock(__func__);
    IZavDashPb_Drm_clear_CID(&drm());
    drm().eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
  }
  EXPECT_EQ(IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0), 0u);
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, 0u);
}

TEST_F(DrmFlowTest, SilentAgentIsCancelledByCloseAndHoldsNothingUp) {
  ASSERT_NO_FATAL_FAILURE(start_silent_marlin_flow());

  {
    // The flow waits with no lock: the playback's record is free to read meanwhile.
    const ControllerLock lock(__func__);
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());  // what Close does
  }
  ASSERT_TRUE(wait_until([] { return zavdrm_test_counts().closed == 1; }));

  // The cancelled flow sent nothing, and the thread takes the next request.
  open_with(nullptr);
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_NO_DRM_MSG);
}

TEST_F(DrmFlowTest, SilentAgentIsCancelledByTerminate) {
  ASSERT_NO_FATAL_FAILURE(start_silent_marlin_flow());
  EXPECT_EQ(IZavPb_DrmThread_close(), 0u);
  EXPECT_EQ(zavdrm_test_counts().closed, 1u);
}

// Each playback's flow waits for the agent on its own: another playback's answer comes meanwhile,
// and a flow run in place for the waiting playback (as a live refresh does) returns at once and
// leaves the work to the flow that will answer.
TEST_F(DrmFlowTest, ASilentAgentHoldsUpOnlyItsOwnPlayback) {
  ASSERT_NO_FATAL_FAILURE(start_silent_marlin_flow());

  ASSERT_NO_FATAL_FAILURE(open_other(kStatusPlaying, nullptr));
  dash_ctrl_handle& other = g_dash_ctrl.handles[kOther];
  ASSERT_EQ(IZavPb_DrmThread_run(kOther, &other.drm_param, 1, nullptr, 0), 0u);
  IZavDashPb_MSG_T answer{};
  ASSERT_TRUE(receive_in_time(&answer)) << "the other playback waits for the agent";
  EXPECT_EQ(answer.handle, kOther);
  EXPECT_EQ(answer.msgtype, DASH_CTRL_NO_DRM_MSG);

  std::atomic<bool> returned{false};
  std::thread in_place([&] {
    EXPECT_EQ(IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0), kFlowOk);
    returned = true;
  });
  EXPECT_TRUE(wait_until([&] { return returned.load(); })) << "it waited for the other flow";
  {
    const ControllerLock lock(__func__);
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());  // what Close does
  }
  in_place.join();
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], 1u);
  const ControllerLock lock(__func__);
  IZavDashPb_Drm_reset_DRM(kOther, &other.drm_param);
  other = dash_ctrl_handle{};
}

// A job that asks for no message commits its flow alone and keeps no hand-over pending, so the
// playback's next job runs; that one's answer is the only message.
TEST_F(DrmFlowTest, AJobWithoutMessageLeavesNoAnswerPending) {
  build_table(protection(kCommonEncryption));
  set_type(IZAV_DASH_DRM_CENC);
  ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, nullptr, kDrmAnswerNone), 0u);
  ASSERT_TRUE(wait_until([&] {
    const ControllerLock lock("test");
    return drm().lorq_drm.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_CENC;
  }));
  {
    const ControllerLock lock(__func__);
    EXPECT_EQ(drm().answer_pending, 0);
  }
  ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, nullptr, kDrmAnswerHandOver), 0u);
  IZavDashPb_MSG_T answer{};
  ASSERT_TRUE(receive_in_time(&answer)) << "the next job was held back";
  EXPECT_EQ(answer.msgtype, DASH_CTRL_SETENCRYPTINFO);
  constexpr int32_t kMarker = 0x7777;
  const IZavDashPb_MSG_T marker{kMarker, 0};
  IZavDashPb_MSGSND(0, &marker);
  EXPECT_EQ(receive().msgtype, kMarker) << "the job without message sent one";
}

// Marlin flows share the agent's one completion, so a second one waits for the first; Close of
// its playback ends that wait too, before it has asked the agent for anything.
TEST_F(DrmFlowTest, WaitForTheMarlinTurnIsCancelledByClose) {
  ASSERT_NO_FATAL_FAILURE(start_silent_marlin_flow());

  char token[] = "other-token";
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
  options.action_token = token;
  ASSERT_NO_FATAL_FAILURE(open_other(kStatusOpening, &options));
  dash_ctrl_handle& other = g_dash_ctrl.handles[kOther];
  std::atomic<uint32_t> result{kFlowOk};
  std::atomic<bool> ended{false};
  std::thread in_place([&] {
    result = IZavDashPb_Drm_DRMflow(kOther, &other.drm_param, 1, 0);
    ended = true;
  });
  EXPECT_TRUE(wait_until([] { return marlin_turn_waiters() == 1; }));
  {
    const ControllerLock lock(__func__);
    IZavDashPb_Drm_reset_DRM(kOther, &other.drm_param);  // what Close does
  }
  EXPECT_TRUE(wait_until([&] { return ended.load(); })) << "Close did not end the wait";
  in_place.join();
  EXPECT_EQ(result.load(), kFlowFailed);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], 1u);
  EXPECT_EQ(zavdrm_test_counts().opened, 1u);
  const ControllerLock lock(__func__);
  other = dash_ctrl_handle{};
}

// The run request is taken with its job, so a request made while the flow waits for the agent is
// kept: it runs once the first answer has been handed over.
TEST_F(DrmFlowTest, ALateCompletionEndsTheFlowAndARequestMadeMeanwhileIsKept) {
  give_token("token");
  give_marlin_licence("urn:marlin:kid:0c");
  build_table(protection(kMarlin));
  zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_ON_RELEASE, 0);
  ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, playback().mpd_url, 0), 0u);
  ASSERT_TRUE(wait_until([] { return zavdrm_test_counts().waiting_completions == 1; }));
  ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, playback().mpd_url, 0), 0u);
  zavdrm_test_release_completion();
  const IZavDashPb_MSG_T message = receive();
  EXPECT_EQ(message.msgtype, DASH_CTRL_SETENCRYPTINFO);
  EXPECT_EQ(drm().i4DrmErrorType, 0);
  EXPECT_EQ(drm().lorq_drm.ui1_valid_cnt, 1);

  handle_encrypt_info_message(kHandle);
  IZavDashPb_MSG_T next{};
  ASSERT_TRUE(receive_in_time(&next)) << "the request made meanwhile was lost";
  // The Marlin flow released the record's parameters: nothing more to run.
  EXPECT_EQ(next.msgtype, DASH_CTRL_NO_DRM_MSG);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], 1u);
}

TEST_F(DrmFlowTest, RequestsAreRefusedForABadHandleOrAStoppedThread) {
  EXPECT_EQ(IZavPb_DrmThread_run(4, &drm(), 1, nullptr, 0), 4u);
  EXPECT_EQ(IZavPb_Drm_Lancher(), 0);  // a second start keeps the one thread
  EXPECT_EQ(IZavPb_DrmThread_close(), 0u);
  EXPECT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, nullptr, 0), 1u);
  EXPECT_EQ(IZavPb_DrmThread_close(), 0u);  // stopping a stopped thread is harmless
}

}  // namespace
}  // namespace zavdash::test
