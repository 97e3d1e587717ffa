// Trick-play speed of a playing playback.
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "runtime/export.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNormalSpeed = 100000;

}  // namespace
}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetSpeed(uint32_t handle, uint32_t speed) {
  DASH_LOG_MAIN("handle = %d speed=%d\n", handle, speed);
  zavdash::PlaybackTicket ticket{};
  uint32_t pb_handle = 0;
  {
    const zavdash::OperationFrame frame(
        __func__, handle, {},
        zavdash::FrameChecks{
            true, zavdash::statuses({zavdash::kStatusOpenDone, zavdash::kStatusPlayingPrebuffered,
                                     zavdash::kStatusPlaying, zavdash::kStatusPaused})});
    if (frame.refused()) return frame.result();
    const dash_ctrl_handle& playback = frame.playback();
    if (speed != zavdash::kNormalSpeed && playback.is_dynamic != 0) {
      DASH_LOG_ERROR("is_dynamic, can not set speed.\n");
      return IZAV_DASH_PB_ERROR_CODE_FAIL;
    }
    if (playback.hanle_status != zavdash::kStatusPlaying) {
      DASH_LOG_ERROR("IZAV_DASH_PB_ERROR_CODE_STATE.\n");
      return IZAV_DASH_PB_ERROR_CODE_STATE;
    }
    ticket = zavdash::ticket_of(handle);
    pb_handle = playback.pbHandle;
  }
  if (IZavPb_Ctrl_SetSpeed(pb_handle, speed) != 0) {
    DASH_LOG_ERROR("lorq setspeed error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::update_playback(ticket, __func__, [](dash_ctrl_handle& playback) {
    if (zavdash::may_write_status(playback, zavdash::kStatusPlaying))
      playback.hanle_status = zavdash::kStatusPlaying;
  });
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
