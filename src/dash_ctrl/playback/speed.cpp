// Trick-play speed of a playing playback.
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "runtime/export.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNormalSpeed = 100000;
const char kSetSpeed[] = "IZavDashPb_Ctrl_SetSpeed";

// This list is wider than what finally passes: prepare_speed narrows it to the playing status. The
// order shows in the answer, since a paused live playback asked for another speed gets FAIL, while
// a paused static one gets STATE.
constexpr FrameChecks kSpeedChecks{
    true, statuses({kStatusOpenDone, kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused})};

// What outlives the frame: the back-end handle for the call, and the ticket by which the record is
// found again afterwards.
struct SpeedCall {
  PlaybackTicket ticket;
  uint32_t pb_handle;
};

// A live presentation plays at normal speed only, and only a playing one changes speed. Under the
// frame's mutex.
uint32_t prepare_speed(const OperationFrame& frame, uint32_t speed, SpeedCall& call) {
  if (frame.refused()) return frame.result();
  const dash_ctrl_handle& playback = frame.playback();
  if (speed != kNormalSpeed && playback.is_dynamic != 0) {
    DASH_LOG_ERROR_AS(kSetSpeed, "is_dynamic, can not set speed.\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  if (playback.hanle_status != kStatusPlaying) {
    DASH_LOG_ERROR_AS(kSetSpeed, "IZAV_DASH_PB_ERROR_CODE_STATE.\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  // Both values are read under the same hold of the mutex, so they belong to the same playback.
  call = SpeedCall{ticket_of(frame.handle()), playback.pbHandle};
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetSpeed(uint32_t handle, uint32_t speed) {
  DASH_LOG_MAIN("handle = %d speed=%d\n", handle, speed);
  zavdash::SpeedCall call{};
  {
    const zavdash::OperationFrame frame(__func__, handle, {}, zavdash::kSpeedChecks);
    const uint32_t prepared = zavdash::prepare_speed(frame, speed, call);
    if (prepared != IZAV_DASH_PB_ERROR_CODE_OK) return prepared;
  }
  // The mutex is no longer held here, so the playback may change or go away during the call. The
  // status is therefore written through the ticket, and only if may_write_status agrees.
  if (IZavPb_Ctrl_SetSpeed(call.pb_handle, speed) != 0) {
    DASH_LOG_ERROR("lorq setspeed error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::update_playback(call.ticket, __func__, [](dash_ctrl_handle& playback) {
    if (zavdash::may_write_status(playback, zavdash::kStatusPlaying))
      playback.hanle_status = zavdash::kStatusPlaying;
  });
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
