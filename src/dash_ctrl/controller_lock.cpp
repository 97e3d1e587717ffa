#include "dash_ctrl/controller_lock.h"

#include <atomic>

#include "runtime/log.h"

extern "C" {
dash_ctrl_state g_dash_ctrl;
IZAV_DASH_PB_LIVE_UPDATE_T g_dash_live_update[zavdash::kHandleCount];
pthread_mutex_t ctrl_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_dash_live_cond;
}

namespace zavdash {
namespace {

// The live refresh thread's deadlines are on the monotonic clock, so the condition is made to
// measure them there; like the mutex, it lives as long as the module.
const bool g_live_condition_ready = [] {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&g_dash_live_cond, &attributes);
  pthread_condattr_destroy(&attributes);
  return true;
}();

// The thread that holds ctrl_mutex; written only by that thread while it holds it.
std::atomic<pthread_t> g_holder{};
std::atomic<bool> g_held{false};

}  // namespace

void lock_controller(const char* function) {
  if (pthread_mutex_lock(&ctrl_mutex) != 0) {
    DASH_LOG_ERROR_AS(function, "LOCK fail.\n");
    return;
  }
  g_holder.store(pthread_self(), std::memory_order_relaxed);
  g_held.store(true, std::memory_order_release);
}

void unlock_controller(const char* function) {
  g_held.store(false, std::memory_order_release);
  if (pthread_mutex_unlock(&ctrl_mutex) != 0) DASH_LOG_ERROR_AS(function, "UNLOCK fail.\n");
}

int wait_with_controller(pthread_cond_t* condition, const struct timespec* deadline) {
  g_held.store(false, std::memory_order_release);
  const int result = deadline == nullptr ? pthread_cond_wait(condition, &ctrl_mutex)
                                         : pthread_cond_timedwait(condition, &ctrl_mutex, deadline);
  g_holder.store(pthread_self(), std::memory_order_relaxed);
  g_held.store(true, std::memory_order_release);
  return result;
}

bool controller_held_by_this_thread() {
  return g_held.load(std::memory_order_acquire) &&
         pthread_equal(g_holder.load(std::memory_order_relaxed), pthread_self()) != 0;
}

}  // namespace zavdash
