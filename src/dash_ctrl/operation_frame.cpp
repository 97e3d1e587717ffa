#include "dash_ctrl/operation_frame.h"

#include "runtime/handle.h"

namespace zavdash {

OperationFrame::OperationFrame(const char* function, uint32_t handle, Requires required,
                               FrameChecks checks)
    : lock_(function), handle_(handle) {
  if (g_dash_ctrl.dash_ctrl_status != 1) {
    result_ = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  } else if (!required.all_present()) {
    result_ = checks.missing_pointer_result;
  } else if (IZavDashPb_Invalid_Handle(handle) != 0) {
    result_ = IZAV_DASH_PB_ERROR_CODE_INVALID;
  } else if (checks.slot_in_use && (g_dash_ctrl.handles[handle].hanle_used == 0 ||
                                    g_dash_ctrl.handles[handle].releasing != 0)) {
    // A record whose release is closing its back-end is no longer in use.
    result_ = IZAV_DASH_PB_ERROR_CODE_STATE;
  } else if (checks.accepted_statuses != 0 &&
             (checks.accepted_statuses & (1u << g_dash_ctrl.handles[handle].hanle_status)) == 0) {
    result_ = IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  if (refused()) lock_.release();
}

}  // namespace zavdash
