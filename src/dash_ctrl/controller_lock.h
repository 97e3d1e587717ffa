// The controller mutex as the control side takes it. A failed lock or unlock is logged with the
// name of the operation that asked for it and the step goes on.
//
// The mutex is default-kind and not recursive. For tests and for the player stand-in's check
// that no back-end call is made under it, the lock keeps which thread holds it.
#pragma once

#include "dash_ctrl/controller_state.h"

namespace zavdash {

// Takes and releases `ctrl_mutex` on behalf of `function`.
void lock_controller(const char* function);
void unlock_controller(const char* function);

// True when the calling thread holds `ctrl_mutex`.
bool controller_held_by_this_thread();

// Waits on `condition` with `ctrl_mutex`, which the caller holds, until it is signalled or the
// CLOCK_MONOTONIC time `deadline` passes (null: no deadline). The mutex is held again on return.
// Returns the wait's result: 0 when signalled, ETIMEDOUT when the deadline passed.
int wait_with_controller(pthread_cond_t* condition, const struct timespec* deadline);

// Holds `ctrl_mutex` for a scope; `release` and `reacquire` open a window in it, around a
// back-end call, a post or a notification. Whoever reacquires checks the playback's generation
// before touching it again.
class ControllerLock {
 public:
  explicit ControllerLock(const char* function) : function_(function) {
    lock_controller(function_);
  }
  ~ControllerLock() {
    if (held_) unlock_controller(function_);
  }
  ControllerLock(const ControllerLock&) = delete;
  ControllerLock& operator=(const ControllerLock&) = delete;

  void release() {
    if (held_) unlock_controller(function_);
    held_ = false;
  }
  void reacquire() {
    if (!held_) lock_controller(function_);
    held_ = true;
  }
  bool held() const { return held_; }

 private:
  const char* function_;
  bool held_ = true;
};

}  // namespace zavdash
