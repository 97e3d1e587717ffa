// A window in the controller mutex, for a transfer, a back-end call or a notification that must
// run without it.
#pragma once

#include "dash_ctrl/controller_lock.h"

namespace zavdash {

// Opens a window in the controller mutex that the caller holds, for the lifetime of the object:
// released on construction, taken again on destruction. Whoever uses it checks the playback's
// generation after the window before touching the playback again.
class MutexWindow {
 public:
  explicit MutexWindow(const char* function) : function_(function) { unlock_controller(function_); }
  ~MutexWindow() { lock_controller(function_); }
  MutexWindow(const MutexWindow&) = delete;
  MutexWindow& operator=(const MutexWindow&) = delete;

 private:
  const char* function_;
};

}  // namespace zavdash
