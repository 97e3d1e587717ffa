// The module message queue: one process-wide, bounded, first-in first-out queue through which the
// module's threads hand work to the control thread, the only thread that receives.
//
// Senders block while 20 messages are queued, with one exception: a send made by the receiving
// thread itself never blocks, so that the control thread cannot deadlock on its own queue. Such a
// message is held past the ring and still leaves in the order it was sent.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One message, copied by value. The queue does not interpret either field.
struct IZavDashPb_MSG_T {
  int32_t msgtype;  // the message id, defined by the control thread
  uint32_t handle;  // the handle concerned, 0 when none
};
static_assert(sizeof(IZavDashPb_MSG_T) == 8, "a message is two 32-bit words");
static_assert(offsetof(IZavDashPb_MSG_T, handle) == 4, "the handle is the second word");

// Creates the mutex and both conditions and empties the queue. 0, or -1 when the mutex cannot be
// created; a condition that cannot be created is only logged.
int32_t IZavDashPb_MSG_Init(void);
// Empties the queue and destroys the mutex and conditions; 0 when all three are destroyed. Call
// only when no thread uses the queue any more.
int32_t IZavDashPb_MSG_Terminate(void);
// Appends a copy of `*msg`, blocking while the queue is full (unless called by the receiving
// thread). `queueId` is ignored. 0, or -1 for a null `msg` or a failed lock.
int32_t IZavDashPb_MSGSND(uint32_t queueId, const IZavDashPb_MSG_T* msg);
// Removes the oldest message into `*msg`, blocking while the queue is empty. The calling thread
// becomes the receiving thread. `queueId` and `flags` are ignored. 0, or -1 for a null `msg` or a
// failed lock.
int32_t IZavDashPb_MSGRCV(uint32_t queueId, IZavDashPb_MSG_T* msg, uint32_t flags);
}
