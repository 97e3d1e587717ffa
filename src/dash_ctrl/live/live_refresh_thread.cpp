// The live refresh thread: it waits until the live record that falls due first is due, decides
// whether that record's MPD has to be downloaded, and has it refreshed.
//
// Every wait is on g_dash_live_cond with the controller mutex and a CLOCK_MONOTONIC deadline, and
// every wait is followed by a fresh look at the records: whoever activates a record, lowers its
// period, asks for a refresh or for the exit signals the condition.
#include <sys/prctl.h>

#include <algorithm>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/mpd_refresh.h"
#include "dash_ctrl/mpd_update_scheme.h"
#include "dash_ctrl/player/open_flow.h"
#include "dash_table/event_queries.h"
#include "dash_table/lookup_record.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr const char* kFunction = kLiveThreadFunction;
constexpr uint64_t kIdleWaitMs = 2000;
constexpr uint32_t kSpecialLiveCustomer = 36;

struct Choice {
  bool found = false;
  uint32_t handle = 0;
  uint64_t wait_ms = 0;
  uint64_t now_s = 0;  // the chosen handle's clock
};

uint64_t handle_now_s(uint32_t handle) {
  int64_t now = 0;
  IZavDashPb_time_update(handle, &now);
  return now > 0 ? static_cast<uint64_t>(now) : 0;
}

bool refresh_requested(const IZAV_DASH_PB_LIVE_UPDATE_T& record) {
  return record.update_required != 0 || record.emsg_update_asked != 0;
}

// Due times are compared each against its own handle's clock; on equal waits the lowest handle
// wins.
Choice choose_record() {
  Choice choice;
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    const IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
    if (record.active == 0) continue;
    adopt_record(handle);
    const uint64_t now_s = handle_now_s(handle);
    const uint64_t due_s = saturating_add(record.last_update, record.update_period);
    uint64_t wait_ms =
        due_s > now_s ? std::min(due_s - now_s, ~uint64_t{0} / kMsPerSecond) * kMsPerSecond : 0;
    const bool requested = refresh_requested(record);
    wait_ms = std::max(wait_ms, refresh_spacing_left_ms(handle, record.update_period, requested));
    if (!requested) wait_ms = std::max(wait_ms, pass_spacing_left_ms(handle));
    if (choice.found && wait_ms >= choice.wait_ms) continue;
    choice = Choice{true, handle, wait_ms, now_s};
  }
  return choice;
}

// The wait's result: 0 when signalled.
int wait_for(uint64_t wait_ms) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const uint64_t seconds = std::min<uint64_t>(wait_ms / kMsPerSecond, INT32_MAX);
  deadline.tv_sec += static_cast<time_t>(seconds);
  deadline.tv_nsec += static_cast<long>((wait_ms % kMsPerSecond) * 1000000);
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return wait_with_controller(&g_dash_live_cond, &deadline);
}

void deactivate(uint32_t handle) {
  g_dash_live_update[handle].active = 0;
  end_refresh_attempt(handle);
}

// The pause after a record of a stopped or closed playback was deactivated; a record that falls
// due sooner ends it early, so that one playback's stop holds up no other.
void wait_after_deactivation() {
  const Choice next = choose_record();
  if (wait_for(next.found ? std::min(next.wait_ms, kIdleWaitMs) : kIdleWaitMs) != 0)
    DASH_LOG_DEBUG_AS(kFunction, "Thread time wait fail.\n");
}

enum class Decision { kRefresh, kRearm, kLeave };

bool announces_updates_in_band(const IZAV_DASH_INBAND_EVENT_INFO_T& info) {
  const char* value = info.pu1Value != nullptr ? info.pu1Value : "";
  return is_mpd_update_scheme(info.pu1SchemeIdUri) && (value[0] == '1' || value[0] == '2');
}

bool special_live_seek(uint32_t handle) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  return playback.is_seeking != 0 && playback.customer_case == kSpecialLiveCustomer;
}

// An MPD that announces its updates in band is downloaded only when such an update arrived.
Decision decide(uint32_t handle, uint32_t period, uint32_t set, uint32_t representation) {
  uint32_t found = 0, declarations = 0;
  IZAV_DASH_INBAND_EVENT_INFO_T info{};
  if (IZavDashPb_Table_GetCurrentInbandEvent(handle, static_cast<int32_t>(period), set,
                                             representation, kTrackVideo, &found, &declarations,
                                             &info) != 0)
    DASH_LOG_MAIN_AS(kFunction, "Has not InbandEvent!\n");
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
  if (found != 1) {
    // A refresh that Seek or the network-error handling requires is served even while seeking.
    if (!special_live_seek(handle) || record.update_required != 0) return Decision::kRefresh;
    DASH_LOG_MAIN_AS(kFunction, "live seeking & no inbandevent, do not update mpd\n");
    return Decision::kLeave;
  }
  if (!announces_updates_in_band(info)) return Decision::kRefresh;
  if (record.emsg_update_asked != 0) {
    record.emsg_update_asked = 0;
    DASH_LOG_MAIN_AS(kFunction, "receive InbandEmsg & update mpd\n");
    return Decision::kRefresh;
  }
  if (special_live_seek(handle)) {
    DASH_LOG_MAIN_AS(kFunction, "special customer case, seek in live window needs mpd update\n");
    return Decision::kRefresh;
  }
  return record.update_required != 0 ? Decision::kRefresh : Decision::kRearm;
}

// The MPD announces its updates in band and none arrived: due again one update period later.
// The time is set through the operation that takes the mutex itself.
void rearm(uint32_t handle, uint64_t now_s, ControllerLock& lock) {
  take_dynamic_info(handle);
  note_own_update_period(handle, g_dash_live_update[handle].update_period);
  end_refresh_attempt(handle);
  DASH_LOG_MAIN_AS(kFunction, "Have InbandEvent but not receive InbandEmsg, not update MPD\n");
  lock.release();
  DashPb_SetUpdateTime(handle, now_s);
  lock.reacquire();
}

// The video stream playing now, read without the mutex. False when the playback went away.
bool read_video_ids(uint32_t handle, ControllerLock& lock, uint32_t (&ids)[3]) {
  const uint32_t generation = g_dash_ctrl.handles[handle].generation;
  const uint32_t status = g_dash_ctrl.handles[handle].hanle_status;
  lock.release();
  DashPb_getCurrentID(handle, status, IZAV_PB_CTRL_STREAM_VIDEO, &ids[0], &ids[1], &ids[2]);
  lock.reacquire();
  return g_dash_ctrl.handles[handle].generation == generation &&
         g_dash_live_update[handle].active != 0;
}

bool stopped_or_free(uint32_t handle) {
  const uint32_t status = g_dash_ctrl.handles[handle].hanle_status;
  return g_dash_ctrl.handles[handle].hanle_used == 0 || status == kStatusFree ||
         status == kStatusStopped;
}

void serve_record(const Choice& choice, ControllerLock& lock) {
  const uint32_t handle = choice.handle;
  if (stopped_or_free(handle)) {
    deactivate(handle);
    DASH_LOG_INFO_AS(kFunction, "dynamic state error\n");
    wait_after_deactivation();
    return;
  }
  note_pass(handle);
  uint32_t ids[3] = {0, 0, 0};
  if (!read_video_ids(handle, lock, ids)) return;
  switch (decide(handle, ids[0], ids[1], ids[2])) {
    case Decision::kLeave:
      return;
    case Decision::kRearm:
      note_refresh_start(handle);
      rearm(handle, choice.now_s, lock);
      return;
    case Decision::kRefresh:
      note_refresh_start(handle);
      refresh_live_playback(handle, choice.now_s, lock);
      return;
  }
}

void log_due(const Choice& choice) {
  const IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[choice.handle];
  DASH_LOG_INFO_AS(
      kFunction, "current time: %llu, update time: %llu, miniupdate time %llu.\n",
      static_cast<unsigned long long>(choice.now_s),
      static_cast<unsigned long long>(saturating_add(record.last_update, record.update_period)),
      static_cast<unsigned long long>(record.update_period));
}

// One pass; false when the thread is to end, with the mutex released.
bool run_pass() {
  ControllerLock lock(kFunction);
  if (g_dash_ctrl.live_thread_exit != 0) {
    g_dash_ctrl.live_thread_exit = 0;
    g_dash_ctrl.live_thread = 0;
    lock.release();
    return false;
  }
  const Choice choice = choose_record();
  if (!choice.found) {
    if (wait_for(kIdleWaitMs) != 0) DASH_LOG_DEBUG_AS(kFunction, "Thread time wait timeout.\n");
    return true;
  }
  log_due(choice);
  if (choice.wait_ms > 0) {
    DASH_LOG_INFO_AS(kFunction, "wait for time %llu\n",
                     static_cast<unsigned long long>(choice.wait_ms / kMsPerSecond));
    wait_for(choice.wait_ms);
    return true;
  }
  serve_record(choice, lock);
  return true;
}

void start_thread() {
  if (prctl(PR_SET_NAME, "Dash_Dynamic") != 0)
    DASH_LOG_ERROR_AS(kFunction, "dash dynamic thread set name error\n");
}

bool run_pass_safely() {
  try {
    return run_pass();
  } catch (...) {
    DASH_LOG_ERROR_AS(kFunction, "live refresh pass failed\n");
    return true;
  }
}

}  // namespace
}  // namespace zavdash

extern "C" {

void* DashPb_Dynamic_Thread_Main(void* /*argument*/) {
  zavdash::start_thread();
  while (zavdash::run_pass_safely()) {
  }
  DASH_LOG_INFO_AS(zavdash::kFunction, "mpd dynamic thread will exit\n");
  sem_post(&g_dash_ctrl.ctrl_sem);
  return nullptr;
}

uint32_t DashPb_SetUpdateTime(uint32_t handle, uint64_t timeS) {
  zavdash::ControllerLock lock(__func__);
  if (g_dash_ctrl.dash_ctrl_status != 1) return IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  if (IZavDashPb_Invalid_Handle(handle) != 0) return IZAV_DASH_PB_ERROR_CODE_INVALID;
  g_dash_live_update[handle].last_update = timeS;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
