// The control thread "Dash_Ctrl": receives the module messages and runs their handlers, one
// after another, for all four playbacks.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"

extern "C" {

// Body of the control thread, started by Init with a null argument. Creates the live refresh
// thread first, then posts `ctrl_sem` once, then receives for ever; ends on the exit message.
void* DashPb_Thread_Main(void* argument);
}

namespace zavdash {

// Posts message `id` for `handle`. On a back-end callback thread the post never waits for room in
// the queue: the control thread may be inside that player's Stop or Close, which waits for the
// callback to return. True when the message is queued. Call without the controller mutex.
bool post_message(uint32_t handle, int32_t id);

// As post_message, but the seek-range and due-event messages (12 and 14) are posted only when
// none of the same id is pending for the handle, so that a player thread reporting positions
// cannot fill the queue with them; the flag clears when the control thread takes the message.
// Every sender of those two ids posts through here. True when the message is queued or one is
// already pending; false when the post failed.
bool post_once(uint32_t handle, int32_t id);

// The checks that the stop and restore messages run first, in their order: a valid handle, a slot
// in use (else the status becomes free) by the playback the message was taken for (else it is
// dropped), an initialised module (else the status before the stop request is restored and the
// application hears 103). Holds the controller mutex from
// construction while `admitted()`; a refused message has released it.
class MessageFrame {
 public:
  MessageFrame(const char* function, uint32_t handle);
  bool admitted() const { return admitted_; }
  dash_ctrl_handle& playback() const { return g_dash_ctrl.handles[handle_]; }
  ControllerLock& lock() { return lock_; }

 private:
  ControllerLock lock_;
  uint32_t handle_;
  bool admitted_ = false;
};

// True when the handle is valid, its slot in use and the control thread has taken the playback's
// open message, with the controller mutex held by the caller. While a message is being handled,
// also false once the slot holds another playback than the one the message was taken for.
// Handlers of messages that trust their sender still drop a message of a playback that has been
// released since it was posted.
bool playback_in_use(uint32_t handle);

}  // namespace zavdash
