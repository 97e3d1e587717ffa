#include "dash_drm/drm_fixture.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "dash_table/parser_glue.h"
#include "dash_table/table.h"
#include "mpd_builder/drm_flags.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/message_queue.h"
#include "support/wait.h"

namespace zavdash::test {
namespace {

std::mutex g_recorded;
std::vector<BackEndCall> g_calls;
std::vector<AppEvent> g_events;
bool g_refuse_encrypt = false;

void record(const char* name, uint32_t player, uint32_t value,
            const IZAV_PB_CTRL_ENCRYPT_INFO_T* info = nullptr) {
  EXPECT_FALSE(controller_held_by_this_thread()) << name << " with the controller mutex";
  const std::lock_guard<std::mutex> lock(g_recorded);
  BackEndCall call{name, player, value, {}};
  if (info != nullptr) call.info = *info;
  g_calls.push_back(call);
}

}  // namespace

std::string protection(const std::string& scheme, const std::string& content) {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\">" + content + "</ContentProtection>";
}

std::string playready(const std::string& header) {
  return protection(kPlayReady, "<mspr:pro>" + header + "</mspr:pro>");
}

std::vector<BackEndCall> back_end_calls() {
  const std::lock_guard<std::mutex> lock(g_recorded);
  return g_calls;
}
void refuse_encrypt_info(bool refuse) { g_refuse_encrypt = refuse; }

std::vector<AppEvent> app_events() {
  const std::lock_guard<std::mutex> lock(g_recorded);
  return g_events;
}

void DrmTest::SetUp() {
  zavdrm_test_reset();
  {
    const std::lock_guard<std::mutex> lock(g_recorded);
    g_calls.clear();
    g_events.clear();
  }
  g_refuse_encrypt = false;
  ASSERT_EQ(IZavDashPb_Ctrl_DrmFunInit(), 0);
  ASSERT_EQ(IZavDashPb_MSG_Init(), 0);
  ASSERT_EQ(IZavPb_Drm_Lancher(), 0);
  g_dash_ctrl.dash_ctrl_status = 1;
  playback() = dash_ctrl_handle{};
  playback().hanle_used = 1;
  playback().hanle_status = kStatusPlaying;
  playback().generation = 7;
  playback().pbHandle = kPlayer;
  std::strcpy(playback().mpd_url, "http://origin.test/a.mpd");
  open_with(nullptr);
}

void DrmTest::TearDown() {
  IZavPb_DrmThread_close();
  {
    const ControllerLock lock(__func__);
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());
    IZavDashPb_Table_destroy(kHandle);
    playback() = dash_ctrl_handle{};
  }
  IZavDashPb_ParserGlue_DeleteResource(kHandle);
  IZavDashPb_MSG_Terminate();
  const ZAVDRM_TEST_COUNTS counts = zavdrm_test_counts();
  EXPECT_EQ(counts.open_now, 0u) << "an agent instance was left open";
  EXPECT_EQ(counts.double_closes, 0u);
  EXPECT_EQ(counts.application_closes, 0u);
}

void DrmTest::build_table(const std::string& descriptors, const std::string& second) {
  const std::string set_open =
      "<AdaptationSet mimeType=\"video/mp4\" xmlns:mspr=\"urn:microsoft:playready\" "
      "xmlns:mas=\"urn:marlin:mas:1-0:services:schemas:mpd\">";
  const std::string rest =
      "<SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" startNumber=\"1\"/>"
      "<Representation id=\"v\" bandwidth=\"1000\"/></AdaptationSet>";
  std::string sets = set_open + descriptors + rest;
  if (!second.empty()) sets += set_open + second + rest;
  const std::string path = write_mpd_file(static_mpd(period_with("", sets)));
  ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
  const ControllerLock lock(__func__);
  IZavDashPb_Table_destroy(kHandle);
  std::vector<char> file(path.begin(), path.end());
  file.push_back('\0');
  ASSERT_EQ(IZavDashPb_Table_build(kHandle, file.data()), 0u);
}

void DrmTest::open_with(const IZAV_DASH_PB_OPEN_PARAM_T* options) {
  const ControllerLock lock(__func__);
  ASSERT_EQ(IZavDashPb_Drm_ParamInit(kHandle, &drm(), options), 0u);
}

IZavDashPb_MSG_T DrmTest::receive() {
  IZavDashPb_MSG_T message{};
  IZavDashPb_MSGRCV(0, &message, 0);
  return message;
}

bool DrmTest::receive_in_time(IZavDashPb_MSG_T* message) {
  std::atomic<bool> arrived{false};
  std::thread receiver([&] {
    IZavDashPb_MSGRCV(0, message, 0);
    arrived = true;
  });
  const bool in_time = wait_until([&] { return arrived.load(); });
  if (!in_time) {
    const IZavDashPb_MSG_T wake{0, 0};  // ends the receiver's wait
    IZavDashPb_MSGSND(0, &wake);
  }
  receiver.join();
  return in_time;
}

int32_t DrmTest::run_on_drm_thread() {
  EXPECT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, playback().mpd_url, 0), 0u);
  const IZavDashPb_MSG_T message = receive();
  EXPECT_EQ(message.handle, kHandle);
  return message.msgtype;
}

}  // namespace zavdash::test

// The player back-end as the hand-over reaches it, and the control side's notification and HTTP
// strings.
extern "C" {
void DashPb_Notify_App(uint32_t event, uint64_t data, uint32_t handle) {
  EXPECT_FALSE(zavdash::controller_held_by_this_thread()) << "event " << event;
  const std::lock_guard<std::mutex> lock(zavdash::test::g_recorded);
  if (handle == zavdash::test::DrmTest::kHandle) zavdash::test::g_events.push_back({event, data});
}
void DashPb_Free_HttpParam(char* httpParam[4]) {
  for (int index = 0; index < 4; ++index) httpParam[index] = nullptr;
}
int32_t IZavPb_Ctrl_SetEncryptInfo(uint32_t pbHandle, void* info) {
  const auto* record = static_cast<const IZAV_PB_CTRL_ENCRYPT_INFO_T*>(info);
  zavdash::test::record("encrypt", pbHandle, record->eEncryptMode, record);
  return zavdash::test::g_refuse_encrypt ? -1 : 0;
}
int32_t IZavPb_Ctrl_SetDrmHandle(uint32_t pbHandle, uint32_t drmInstance) {
  zavdash::test::record("drm handle", pbHandle, drmInstance);
  return 0;
}
int32_t IZavPb_Ctrl_DASH_Set(uint32_t pbHandle, uint32_t code) {
  zavdash::test::record("dash set", pbHandle, code);
  return 0;
}
}
