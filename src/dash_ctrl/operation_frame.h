// The frame of a control operation: it takes the controller mutex and runs the checks that the
// operations share, in their order: module initialised (2), required pointers (4), handle (4),
// slot in use and not being released (3), and where the operation asks for it the status (3).
// The mutex is held from construction until `release` or the end of the scope.
//
//   uint32_t IZavDashPb_Ctrl_GetpbHandle(uint32_t handle, uint32_t* player) {
//     DASH_LOG_INFO("handle = %d\n", handle);
//     const OperationFrame frame(__func__, handle, Requires{player});
//     if (frame.refused()) return frame.result();
//     ...
//   }
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"

namespace zavdash {

// The pointer arguments that an operation needs; a null one refuses with 4.
struct Requires {
  Requires() = default;
  Requires(std::initializer_list<const void*> pointers) : pointers_(pointers) {}
  bool all_present() const {
    for (const void* pointer : pointers_)
      if (pointer == nullptr) return false;
    return true;
  }

 private:
  std::initializer_list<const void*> pointers_;
};

// Which checks beyond initialisation, pointers and handle the operation runs.
struct FrameChecks {
  bool slot_in_use = true;
  // Accepted statuses as a bit set (1 << status); 0 accepts any.
  uint32_t accepted_statuses = 0;
  // Some operations report a missing pointer as "not initialised" (2).
  uint32_t missing_pointer_result = IZAV_DASH_PB_ERROR_CODE_INVALID;
};

constexpr uint32_t statuses(std::initializer_list<uint32_t> values) {
  uint32_t bits = 0;
  for (uint32_t value : values) bits |= 1u << value;
  return bits;
}

class OperationFrame {
 public:
  OperationFrame(const char* function, uint32_t handle, Requires required = {},
                 FrameChecks checks = {});

  bool refused() const { return result_ != IZAV_DASH_PB_ERROR_CODE_OK; }
  uint32_t result() const { return result_; }
  // The playback record; valid only when not refused.
  dash_ctrl_handle& playback() const { return g_dash_ctrl.handles[handle_]; }
  uint32_t handle() const { return handle_; }
  ControllerLock& lock() const { return lock_; }

 private:
  mutable ControllerLock lock_;
  uint32_t handle_;
  uint32_t result_ = IZAV_DASH_PB_ERROR_CODE_OK;
};

}  // namespace zavdash
