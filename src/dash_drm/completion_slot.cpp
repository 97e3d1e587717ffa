// The one completion slot of the module's Marlin processings, and the cancellation of DRM work.
//
// The agent's callback names no instance, so Marlin and MS3 flows run one after another: each
// holds the turn from its open to its close. A flow waiting for the turn or for its completion
// ends when that comes, when its playback's DRM work is cancelled (Close, a new Open, a release)
// or when the DRM thread stops.
#include "dash_drm/completion_slot.h"

#include <atomic>
#include <condition_variable>

#include "dash_drm/drm_integration.h"
#include "dash_drm/drm_work.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kIgnoredEvents[] = {0, 1, 3, 4, 5, 128, 129, 130, 255};

std::mutex g_flow_mutex;  // guards the slot, the turn and the epochs' waiters
std::condition_variable g_flow_condition;
int32_t g_drm_process_result = -1;
bool g_completion_arrived = false;
bool g_marlin_turn_taken = false;
uint32_t g_marlin_turn_waiters = 0;
bool g_flows_stopping = false;
std::atomic<uint32_t> g_epochs[kHandleCount];

std::mutex g_handle_flows[kHandleCount];

bool cancelled(uint32_t handle, uint32_t epoch) {
  return g_flows_stopping || g_epochs[handle].load() != epoch;
}

bool ignored(uint32_t event) {
  for (uint32_t ignored_event : kIgnoredEvents)
    if (ignored_event == event) return true;
  return false;
}

}  // namespace

MarlinTurn::MarlinTurn(uint32_t handle, uint32_t epoch) {
  std::unique_lock<std::mutex> lock(g_flow_mutex);
  ++g_marlin_turn_waiters;
  g_flow_condition.wait(lock, [&] { return !g_marlin_turn_taken || cancelled(handle, epoch); });
  --g_marlin_turn_waiters;
  taken_ = !g_marlin_turn_taken && !cancelled(handle, epoch);
  if (taken_) g_marlin_turn_taken = true;
}

MarlinTurn::~MarlinTurn() {
  if (!taken_) return;
  {
    const std::lock_guard<std::mutex> lock(g_flow_mutex);
    g_marlin_turn_taken = false;
  }
  g_flow_condition.notify_all();
}

uint32_t marlin_turn_waiters() {
  const std::lock_guard<std::mutex> lock(g_flow_mutex);
  return g_marlin_turn_waiters;
}

std::mutex& flow_mutex_of(uint32_t handle) { return g_handle_flows[handle]; }

void begin_completion() {
  const std::lock_guard<std::mutex> lock(g_flow_mutex);
  g_completion_arrived = false;
  g_drm_process_result = -1;
}

bool wait_for_completion(uint32_t handle, uint32_t epoch, int32_t* result) {
  std::unique_lock<std::mutex> lock(g_flow_mutex);
  g_flow_condition.wait(lock, [&] { return g_completion_arrived || cancelled(handle, epoch); });
  if (!g_completion_arrived) return false;
  *result = g_drm_process_result;
  g_completion_arrived = false;
  return true;
}

uint32_t drm_epoch(uint32_t handle) { return g_epochs[handle].load(); }

void cancel_drm_work(uint32_t handle) {
  {
    const std::lock_guard<std::mutex> lock(g_flow_mutex);
    g_epochs[handle].fetch_add(1);
  }
  g_flow_condition.notify_all();
  drop_drm_job(handle);
}

void stop_waits(bool stopping) {
  {
    const std::lock_guard<std::mutex> lock(g_flow_mutex);
    g_flows_stopping = stopping;
  }
  g_flow_condition.notify_all();
}

}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT void IZavDashPb_Drm_cond_signal(void) { zavdash::g_flow_condition.notify_all(); }

ZAVDASH_EXPORT int32_t DashPb_Ctrl_DrmCallback_2(uint32_t event, uint32_t /*reserved*/,
                                                 int32_t result) {
  using namespace zavdash;
  if (event == ZAVDRM_NFY_EVT_PROCESS_DONE) {
    try {
      {
        const std::lock_guard<std::mutex> lock(g_flow_mutex);
        g_drm_process_result = result;
        g_completion_arrived = true;
      }
      g_flow_condition.notify_all();
    } catch (...) {
      DASH_LOG_ERROR("Drm error flow error\n");
    }
  } else if (!ignored(event)) {
    DASH_LOG_ERROR("Drm error flow error\n");
  }
  return 0;
}
}
