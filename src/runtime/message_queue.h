// The module message queue: one process-wide, bounded, first-in first-out queue through which the
// module's threads hand work to the control thread, the only thread that receives.
//
// Senders block while 20 messages are queued, with two exceptions that never block: a send made
// by the receiving thread itself, so that the control thread cannot deadlock on its own queue, and
// a send through zavdash::post_without_waiting, for threads that the receiver may be waiting for.
// Such a message is held past the ring and still leaves in the order it was sent.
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

namespace zavdash {

// How many messages sent without waiting may be held past the full ring; one more is dropped.
// The receiving thread's own sends are not counted against it and never dropped for it.
inline constexpr size_t kQueueOverflowLimit = 256;

// Appends a copy of `*msg` without ever blocking: on a full ring it waits past the ring, behind
// every message sent before it. For a thread that the receiving thread may be waiting for (a
// back-end callback, whose player's Stop or Close waits for it). 0, or -1 for a null `msg`, a
// failed lock, or an overflow already holding kQueueOverflowLimit messages (logged).
int32_t post_without_waiting(const IZavDashPb_MSG_T* msg);

}  // namespace zavdash
