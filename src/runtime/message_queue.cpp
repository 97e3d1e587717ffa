#include "runtime/message_queue.h"

#include <pthread.h>

#include <deque>
#include <new>
#include <thread>

#include "runtime/log.h"

namespace {

constexpr uint32_t kRingSlots = 20;

// A message past the ring, and whether it counts against kQueueOverflowLimit.
struct Held {
  IZavDashPb_MSG_T msg;
  bool bounded;
};

// Messages enter at `write`, leave at `read`. Messages sent without waiting while the ring was full
// wait in `overflow`, after every message of the ring; each receive moves the first of them into
// the freed slot, so the overflow is empty whenever the ring has room. `bounded` counts those of
// the overflow that were sent through post_without_waiting.
struct Queue {
  IZavDashPb_MSG_T ring[kRingSlots];
  uint32_t read;
  uint32_t write;
  uint32_t count;
  std::deque<Held> overflow;
  size_t bounded;
  std::thread::id receiver;
  pthread_mutex_t mutex;
  pthread_cond_t not_empty;
  pthread_cond_t not_full;
};

Queue g_queue{};

void reset_queue() {
  g_queue.read = 0;
  g_queue.write = 0;
  g_queue.count = 0;
  g_queue.overflow.clear();
  g_queue.bounded = 0;
  g_queue.receiver = std::thread::id();
}

// Holds the queue mutex for a scope; `held()` is false when taking it failed.
class QueueLock {
 public:
  QueueLock() : held_(pthread_mutex_lock(&g_queue.mutex) == 0) {
    if (!held_) DASH_LOG_ERROR("LOCK fail.\n");
  }
  ~QueueLock() {
    if (held_ && pthread_mutex_unlock(&g_queue.mutex) != 0) DASH_LOG_ERROR("UNLOCK fail.\n");
  }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

bool sent_by_receiver() { return g_queue.receiver == std::this_thread::get_id(); }

void put_in_ring(const IZavDashPb_MSG_T& msg) {
  g_queue.ring[g_queue.write] = msg;
  g_queue.count++;
  g_queue.write = (g_queue.write + 1) % kRingSlots;
}

IZavDashPb_MSG_T take_from_ring() {
  const IZavDashPb_MSG_T msg = g_queue.ring[g_queue.read];
  g_queue.count--;
  g_queue.read = (g_queue.read + 1) % kRingSlots;
  return msg;
}

void wait_for_room() {
  while (g_queue.count == kRingSlots) {
    if (pthread_cond_wait(&g_queue.not_full, &g_queue.mutex) != 0)
      DASH_LOG_ERROR("Msgque full cond wait fail.\n");
  }
}

void wait_for_message() {
  while (g_queue.count == 0) {
    if (pthread_cond_wait(&g_queue.not_empty, &g_queue.mutex) != 0)
      DASH_LOG_ERROR("Msgque empty cond wait fail.\n");
  }
}

// Who sends decides what a full ring does to the send.
enum class Sender { kMayWait, kReceiver, kMustNotWait };

// The receiving thread and a sender that must not wait: on a full ring the message joins the
// overflow. Only the second count against the limit; the receiver's own are always taken.
bool enqueue_without_waiting(const IZavDashPb_MSG_T& msg, Sender sender) {
  if (g_queue.count < kRingSlots) {
    put_in_ring(msg);
    return true;
  }
  const bool bounded = sender == Sender::kMustNotWait;
  if (bounded && g_queue.bounded >= zavdash::kQueueOverflowLimit) {
    DASH_LOG_ERROR("MsgSND, queue full, msg %ld dropped!\n", static_cast<long>(msg.msgtype));
    return false;
  }
  try {
    g_queue.overflow.push_back({msg, bounded});
  } catch (const std::bad_alloc&) {
    DASH_LOG_ERROR("MsgSND, no memory for msg!\n");
    return false;
  }
  if (bounded) g_queue.bounded++;
  return true;
}

void refill_from_overflow() {
  if (g_queue.overflow.empty()) return;
  const Held& held = g_queue.overflow.front();
  put_in_ring(held.msg);
  if (held.bounded) g_queue.bounded--;
  g_queue.overflow.pop_front();
}

bool enqueue(const IZavDashPb_MSG_T& msg, Sender sender) {
  const QueueLock lock;
  if (!lock.held()) return false;
  if (sent_by_receiver()) sender = Sender::kReceiver;
  if (sender == Sender::kMayWait) {
    wait_for_room();
    put_in_ring(msg);
  } else if (!enqueue_without_waiting(msg, sender)) {
    return false;
  }
  pthread_cond_signal(&g_queue.not_empty);
  return true;
}

bool dequeue(IZavDashPb_MSG_T* msg) {
  {
    const QueueLock lock;
    if (!lock.held()) return false;
    g_queue.receiver = std::this_thread::get_id();
    wait_for_message();
    *msg = take_from_ring();
    refill_from_overflow();
  }
  pthread_cond_signal(&g_queue.not_full);
  return true;
}

}  // namespace

extern "C" {

int32_t IZavDashPb_MSG_Init(void) {
  reset_queue();
  if (pthread_mutex_init(&g_queue.mutex, nullptr) != 0) return -1;
  if (pthread_cond_init(&g_queue.not_empty, nullptr) != 0)
    DASH_LOG_ERROR("Empty cond init fail.\n");
  if (pthread_cond_init(&g_queue.not_full, nullptr) != 0) DASH_LOG_ERROR("Full cond init fail.\n");
  return 0;
}

int32_t IZavDashPb_MSG_Terminate(void) {
  reset_queue();
  bool destroyed = true;
  if (pthread_mutex_destroy(&g_queue.mutex) != 0) {
    DASH_LOG_ERROR("Msgque mutex destroy fail.\n");
    destroyed = false;
  }
  if (pthread_cond_destroy(&g_queue.not_empty) != 0) {
    DASH_LOG_ERROR("Msgque empty cond destroy fail.\n");
    destroyed = false;
  }
  if (pthread_cond_destroy(&g_queue.not_full) != 0) {
    DASH_LOG_ERROR("Msgque full cond destroy fail.\n");
    destroyed = false;
  }
  return destroyed ? 0 : -1;
}

int32_t IZavDashPb_MSGSND(uint32_t, const IZavDashPb_MSG_T* msg) {
  if (msg == nullptr) {
    DASH_LOG_ERROR("MsgSND, msg is null!\n");
    return -1;
  }
  DASH_LOG_DEBUG("Msg_snd, msgtype is %ld\n", static_cast<long>(msg->msgtype));
  return enqueue(*msg, Sender::kMayWait) ? 0 : -1;
}

int32_t IZavDashPb_MSGRCV(uint32_t, IZavDashPb_MSG_T* msg, uint32_t) {
  if (msg == nullptr) {
    DASH_LOG_ERROR("MSGRCV, msg is null!\n");
    return -1;
  }
  return dequeue(msg) ? 0 : -1;
}
}

int32_t zavdash::post_without_waiting(const IZavDashPb_MSG_T* msg) {
  if (msg == nullptr) {
    DASH_LOG_ERROR("MsgSND, msg is null!\n");
    return -1;
  }
  DASH_LOG_DEBUG("Msg_snd, msgtype is %ld\n", static_cast<long>(msg->msgtype));
  return enqueue(*msg, Sender::kMustNotWait) ? 0 : -1;
}
