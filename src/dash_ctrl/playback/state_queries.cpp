// The state queries: the record's status, its back-end handle and the back-end's own state.
#include "dash_ctrl/operation_frame.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

using zavdash::FrameChecks;
using zavdash::OperationFrame;
using zavdash::Requires;

extern "C" {

// Before Init every record is free, so this answers 3 without testing the module's status.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetPlaybackState(uint32_t handle, uint32_t* status) {
  // The mutex is held to the end of the function, so the test for a record in use and the read of
  // its status see the same playback.
  const zavdash::ControllerLock lock(__func__);
  if (status == nullptr || IZavDashPb_Invalid_Handle(handle) != 0)
    return IZAV_DASH_PB_ERROR_CODE_INVALID;
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.hanle_used == 0) return IZAV_DASH_PB_ERROR_CODE_STATE;
  *status = playback.hanle_status;
  DASH_LOG_INFO("We get playback status (%d) \n", *status);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetpbHandle(uint32_t handle, uint32_t* player) {
  DASH_LOG_INFO("handle = %d\n", handle);
  const OperationFrame frame(__func__, handle, Requires{player});
  if (frame.refused()) return frame.result();
  const uint32_t status = frame.playback().hanle_status;
  // The test relies on the numeric order of the statuses: everything from open-done up to paused
  // passes, and a stopped playback must lie outside that range to be refused.
  if (status < zavdash::kStatusOpenDone || status > zavdash::kStatusPaused) {
    DASH_LOG_ERROR("playback state error in IZavDashPb_Ctrl_getpbHandle\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  *player = frame.playback().pbHandle;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// A missing state pointer answers 2, as the framework expects.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetState(uint32_t handle, uint32_t* state) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  {
    // The third check value replaces the frame's usual answer for a missing pointer. The zero
    // names no particular statuses, unlike the lists that other entry points build with
    // statuses().
    const OperationFrame frame(__func__, handle, Requires{state},
                               FrameChecks{true, 0, IZAV_DASH_PB_ERROR_CODE_NOT_INIT});
    if (frame.refused()) return frame.result();
    pb_handle = frame.playback().pbHandle;
  }
  // The back-end writes into a local, so the caller's variable keeps its old value when the call
  // fails.
  uint32_t value = 0;
  if (IZavPb_Ctrl_GetState(pb_handle, &value) != 0) {
    DASH_LOG_ERROR("IZavPb_Ctrl_GetState failed\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  *state = value;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
