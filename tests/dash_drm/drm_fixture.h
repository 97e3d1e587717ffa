// What the DRM tests share: a playback record of the controller state with a table built from MPD
// text, the real agent stand-in (loaded by the module by name), the DRM thread, and a player
// back-end that records what the hand-over gives it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_drm/drm_integration.h"
#include "runtime/message_queue.h"
#include "zavdrm_test.h"

namespace zavdash::test {

inline constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
inline constexpr char kClearKey[] = "urn:uuid:1077efec-c0b2-4d02-ace3-3c1e52e2fb4b";
inline constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
inline constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";

// A ContentProtection element of `scheme` with `content`.
std::string protection(const std::string& scheme, const std::string& content = "");
// A PlayReady element whose header is the base64 text `header`.
std::string playready(const std::string& header);

// What the player back-end received, in order.
struct BackEndCall {
  std::string name;  // "encrypt", "drm handle", "dash set"
  uint32_t player;
  uint32_t value;  // the mode, the instance, the code
  IZAV_PB_CTRL_ENCRYPT_INFO_T info;
};
std::vector<BackEndCall> back_end_calls();
void refuse_encrypt_info(bool refuse);

struct AppEvent {
  uint32_t event;
  uint64_t datum;
};
std::vector<AppEvent> app_events();

class DrmTest : public ::testing::Test {
 public:
  static constexpr uint32_t kHandle = 1;
  static constexpr uint32_t kPlayer = 0x51;

 protected:
  void SetUp() override;
  void TearDown() override;

  dash_ctrl_handle& playback() { return g_dash_ctrl.handles[kHandle]; }
  IZavDashPb_Drm_INFO_T& drm() { return playback().drm_param; }

  // Builds the playback's table from an MPD whose one video set carries `descriptors` (and a
  // second set with `second`, when given).
  void build_table(const std::string& descriptors, const std::string& second = "");
  // Sets the DRM record up from the options, as Open does.
  void open_with(const IZAV_DASH_PB_OPEN_PARAM_T* options);
  // Queues the playback's flow on the DRM thread and receives its answer.
  int32_t run_on_drm_thread();
  // The next module message, whatever it is.
  IZavDashPb_MSG_T receive();
  // The same, or false when none comes within the wait's limit.
  bool receive_in_time(IZavDashPb_MSG_T* message);
};

}  // namespace zavdash::test
