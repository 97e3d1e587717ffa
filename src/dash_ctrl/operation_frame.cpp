/*
 * Runs the checks shared by control operations in the constructor, under the mutex it has just
 * taken. The first failing check sets the result and skips the rest, so the record is looked up
 * only after the handle has passed.
 */
#include "dash_ctrl/operation_frame.h"

#include "runtime/handle.h"

namespace zavdash {
namespace {

// A record whose release is closing its back-end is no longer in use.
bool in_use(const dash_ctrl_handle& playback, const FrameChecks& checks) {
  return !checks.slot_in_use || (playback.hanle_used != 0 && playback.releasing == 0);
}

bool status_accepted(const dash_ctrl_handle& playback, const FrameChecks& checks) {
  // If statuses 2 and 3 are accepted, the set is 4 + 8 = 12; status 2 gives 12 & 4, not zero, and
  // passes.
  return checks.accepted_statuses == 0 ||
         (checks.accepted_statuses & (1u << playback.hanle_status)) != 0;
}

}  // namespace

OperationFrame::OperationFrame(const char* function, uint32_t handle, Requires required,
                               FrameChecks checks)
    : lock_(function), handle_(handle) {
  if (g_dash_ctrl.dash_ctrl_status != 1) {
    result_ = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  } else if (!required.all_present()) {
    result_ = checks.missing_pointer_result;
  } else if (IZavDashPb_Invalid_Handle(handle) != 0) {
    result_ = IZAV_DASH_PB_ERROR_CODE_INVALID;
  } else if (!in_use(g_dash_ctrl.handles[handle], checks) ||
             !status_accepted(g_dash_ctrl.handles[handle], checks)) {
    result_ = IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  if (refused()) lock_.release();
}

}  // namespace zavdash
