// The control thread: start-up, the receive loop, the dispatch of module messages, the stop,
// exit and restore messages and the end after a failed receive.
#include "dash_ctrl/player/control_thread.h"

#include <pthread.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstddef>
#include <iterator>

#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/control_messages.h"
#include "dash_ctrl/player/drm_handover.h"
#include "dash_ctrl/player/open_flow.h"
#include "dash_drm/drm_integration.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/message_queue.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

// The queue id and receive flags are ignored by the queue; these are the values passed.
constexpr uint32_t kQueueId = 0;
constexpr uint32_t kReceiveFlags = 4;
constexpr int32_t kReceiveFailed = -1;
constexpr uint64_t kNoDatum = 0;

// Messages of which a handle has at most one waiting.
constexpr int32_t kOncePendingIds[] = {DASH_CTRL_SEEK_RANGE_MSG, DASH_CTRL_STREAMEVENT_CHECK_MSG};
constexpr size_t kOncePendingCount = std::size(kOncePendingIds);
std::atomic<bool> g_pending[kHandleCount][kOncePendingCount];

int pending_slot(int32_t id) {
  for (size_t slot = 0; slot < kOncePendingCount; ++slot)
    if (kOncePendingIds[slot] == id) return static_cast<int>(slot);
  return -1;
}

void clear_pending(uint32_t handle, int32_t id) {
  const int slot = pending_slot(id);
  if (slot >= 0 && handle < kHandleCount) g_pending[handle][slot].store(false);
}

// The playback that the message being handled was taken for: its slot and the generation the slot
// had then. Written and read by the control thread only, under the controller mutex.
struct TakenFor {
  bool pinned = false;
  uint32_t handle = 0;
  uint32_t generation = 0;
};
TakenFor g_taken_for;

bool stop_accepted(uint32_t status) {
  return status == kStatusStopRequested || status == kStatusPlayingPrebuffered ||
         status == kStatusPlaying || status == kStatusPaused;
}

// The application hears the outcome of its stop request unless the playback has been released or
// replaced meanwhile.
bool same_playback(uint32_t handle, uint32_t generation) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  return playback.hanle_used != 0 && playback.generation == generation;
}

void handle_stop_message(uint32_t handle) {
  MessageFrame frame(__func__, handle);
  if (!frame.admitted()) return;
  dash_ctrl_handle& playback = frame.playback();
  const uint32_t status_before = playback.hanle_status;
  if (!stop_accepted(status_before)) {
    DASH_LOG_ERROR("wrong status: %d.[closed 6, stop 0]!!!\n", static_cast<int>(status_before));
    return;
  }
  const uint32_t generation = playback.generation;
  const uint32_t player = playback.pbHandle;
  frame.lock().release();
  const bool stopped = IZavPb_Ctrl_Stop(player) == kBackEndOk;
  frame.lock().reacquire();
  if (!same_playback(handle, generation)) return;
  // A status that another thread (a synchronous Stop, a Close) wrote meanwhile stays.
  if (playback.hanle_status == status_before) {
    playback.hanle_status = stopped ? kStatusStopped : playback.saved_status;
    if (stopped) playback.saved_status = kStatusStopped;
  }
  frame.lock().release();
  DashPb_Notify_App(
      stopped ? IZAV_DASH_PB_CTRL_EVENT_STOP_DONE : IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED, kNoDatum,
      handle);
}

void handle_restore_state_message(uint32_t handle) {
  MessageFrame frame(__func__, handle);
  if (!frame.admitted()) return;
  const uint64_t duration_ms = frame.playback().presentation_duration;
  frame.lock().release();
  DASH_LOG_INFO("presentation_duration(%llu)ms\n", static_cast<unsigned long long>(duration_ms));
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, duration_ms, handle);
}

// The exit message: the live refresh thread is told to end; it posts `ctrl_sem` when it has.
void handle_exit_message(uint32_t /*handle*/) {
  {
    ControllerLock lock(__func__);
    g_dash_ctrl.live_thread_exit = 1;
    pthread_cond_signal(&g_dash_live_cond);
  }
  DASH_LOG_MAIN("dash controller thread exit\n");
}

void handle_open(uint32_t handle) { handle_open_message(handle); }

// What a message is for: the open message begins a playback, the exit message concerns no
// playback, every other message belongs to the playback in its handle's slot.
enum class Scope { kOpensPlayback, kModule, kPlayback };

struct MessageRoute {
  int32_t id;
  void (*handler)(uint32_t handle);
  Scope scope;
  bool ends_thread;
};

// Every id that has a handler; any other id is dropped.
constexpr MessageRoute kRoutes[] = {
    {DASH_CTRL_OPEN_MSG, handle_open, Scope::kOpensPlayback, false},
    {DASH_CTRL_STOP_MSG, handle_stop_message, Scope::kPlayback, false},
    {DASH_CTRL_EXIT_MSG, handle_exit_message, Scope::kModule, true},
    {DASH_CTRL_RESTORE_STATE_MSG, handle_restore_state_message, Scope::kPlayback, false},
    {DASH_CTRL_PERIOD_CHANGE_MSG, handle_period_change_message, Scope::kPlayback, false},
    {DASH_CTRL_FIRST_PERIOD_CHANGE_MSG, handle_first_period_change_message, Scope::kPlayback,
     false},
    {DASH_CTRL_PLAYBACK_ERROR_MSG, handle_playback_error_message, Scope::kPlayback, false},
    {DASH_CTRL_PARENTALRATING_ERROR_MSG, handle_parental_rating_error_message, Scope::kPlayback,
     false},
    {DASH_CTRL_SUBTITLE_SHOW_MSG, handle_subtitle_show_message, Scope::kPlayback, false},
    {DASH_CTRL_BITRATE_CHANGE_MSG, handle_bitrate_change_message, Scope::kPlayback, false},
    {DASH_CTRL_SEEK_RANGE_MSG, handle_seek_range_message, Scope::kPlayback, false},
    {DASH_CTRL_MAX_PLAYOUT_RATE, handle_max_playout_rate_message, Scope::kPlayback, false},
    {DASH_CTRL_STREAMEVENT_CHECK_MSG, handle_stream_event_check_message, Scope::kPlayback, false},
    {DASH_CTRL_START_PLAY_POS_MSG, handle_start_play_position_message, Scope::kPlayback, false},
    {DASH_CTRL_INBANDEVENT_MSG, handle_inband_event_message, Scope::kPlayback, false},
    {DASH_CTRL_PLAY_DONE_MSG, handle_play_done_message, Scope::kPlayback, false},
    {DASH_CTRL_PREPARED_DONE_MSG, handle_prepared_done_message, Scope::kPlayback, false},
    {DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG, handle_live_report_error_message, Scope::kPlayback,
     false},
    {DASH_CTRL_SETENCRYPTINFO, handle_encrypt_info_message, Scope::kPlayback, false},
    {DASH_CTRL_NO_DRM_MSG, handle_no_drm_message, Scope::kPlayback, false},
    {DASH_CTRL_OPEN_DRM_FLOW_MSG, handle_open_drm_flow_message, Scope::kPlayback, false},
};

const MessageRoute* route_of(int32_t id) {
  for (const MessageRoute& route : kRoutes)
    if (route.id == id) return &route;
  return nullptr;
}

// The queue keeps the order of the messages, so every message that a former playback of the slot
// left behind comes before the open message of the playback that holds the slot now: a message
// that finds the slot's open message not yet taken is the former playback's and is dropped. One
// that is handled is pinned to the slot's generation, so that its handler leaves alone a playback
// that takes the slot meanwhile. A handle of 4 or more is left to the handler's own checks.
bool take_for_playback(const IZavDashPb_MSG_T& message) {
  if (message.handle >= kHandleCount) return true;
  const ControllerLock lock(__func__);
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[message.handle];
  if (playback.hanle_used != 0 && playback.open_message_taken == 0) {
    DASH_LOG_INFO("msg %ld of a closed playback dropped\n", static_cast<long>(message.msgtype));
    return false;
  }
  g_taken_for = {true, message.handle, playback.generation};
  return true;
}

void unpin() {
  const ControllerLock lock(__func__);
  g_taken_for = TakenFor{};
}

// Runs the message's handler; false when the message ends the thread. No exception leaves.
bool dispatch(const IZavDashPb_MSG_T& message) {
  const MessageRoute* route = route_of(message.msgtype);
  if (route == nullptr) return true;
  clear_pending(message.handle, message.msgtype);
  const bool pinned = route->scope == Scope::kPlayback;
  if (pinned && !take_for_playback(message)) return true;
  try {
    route->handler(message.handle);
  } catch (...) {
    DASH_LOG_ERROR("message %d failed\n", static_cast<int>(message.msgtype));
  }
  if (pinned) unpin();
  return !route->ends_thread;
}

// Every playback in use hears that the control thread has gone.
void DashPb_Notify_Error() {
  static constexpr const char* kFunction = "DashPb_Notify_Error";
  ControllerLock lock(kFunction);
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    if (g_dash_ctrl.handles[handle].hanle_used == 0) continue;
    lock.release();
    DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR, kNoDatum, handle);
    lock.reacquire();
  }
}

void end_after_failed_receive(uint32_t last_handle) {
  // The record is reset under the mutex with the module's own agent instance taken out of it;
  // that instance is closed after the mutex is released, so that no agent call waits under it.
  uint32_t opened = 0;
  {
    ControllerLock lock(__func__);
    opened = reset_drm_record(last_handle, g_dash_ctrl.handles[last_handle].drm_param);
  }
  close_drm_instance(last_handle, opened);
  DASH_LOG_ERROR("dash controller thread fatal error\n");
  DashPb_Notify_Error();
  g_dash_ctrl.ctrl_thread_failed = 1;
  DASH_LOG_INFO("dash controller thread fatal error exit\n");
}

bool start_up() {
  if (pthread_create(&g_dash_ctrl.live_thread, nullptr, DashPb_Dynamic_Thread_Main, nullptr) != 0) {
    DASH_LOG_ERROR("dynamic thread create error\n");
    g_dash_ctrl.ctrl_thread_failed = 1;
    sem_post(&g_dash_ctrl.ctrl_sem);
    return false;
  }
  if (prctl(PR_SET_NAME, "Dash_Ctrl") != 0)
    DASH_LOG_ERROR("dash controller thread set name error\n");
  sem_post(&g_dash_ctrl.ctrl_sem);
  return true;
}

void receive_loop() {
  uint32_t last_handle = 0;
  IZavDashPb_MSG_T message{};
  while (true) {
    if (IZavDashPb_MSGRCV(kQueueId, &message, kReceiveFlags) == kReceiveFailed) {
      end_after_failed_receive(last_handle);
      return;
    }
    DASH_LOG_DEBUG("receive msg type = %ld\n", static_cast<long>(message.msgtype));
    if (!dispatch(message)) return;
    if (message.handle < kHandleCount) last_handle = message.handle;
  }
}

}  // namespace

MessageFrame::MessageFrame(const char* function, uint32_t handle)
    : lock_(function), handle_(handle) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) {
    lock_.release();
    return;
  }
  dash_ctrl_handle& record = playback();
  if (record.hanle_used == 0) {
    record.hanle_status = kStatusFree;
    lock_.release();
    return;
  }
  if (!playback_in_use(handle)) {
    lock_.release();
    return;
  }
  if (g_dash_ctrl.dash_ctrl_status == 0) {
    record.hanle_status = record.saved_status;
    lock_.release();
    DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED, kNoDatum, handle);
    return;
  }
  admitted_ = true;
}

bool playback_in_use(uint32_t handle) {
  if (handle >= kHandleCount) return false;
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.hanle_used == 0) return false;
  return !g_taken_for.pinned || g_taken_for.handle != handle ||
         g_taken_for.generation == playback.generation;
}

bool post_message(uint32_t handle, int32_t id) {
  const IZavDashPb_MSG_T message{id, handle};
  if (in_back_end_callback()) return post_without_waiting(&message) == 0;
  return IZavDashPb_MSGSND(kQueueId, &message) == 0;
}

bool post_once(uint32_t handle, int32_t id) {
  const int slot = pending_slot(id);
  if (slot < 0 || handle >= kHandleCount) return post_message(handle, id);
  if (g_pending[handle][slot].exchange(true)) return true;
  // At most one of each is pending per handle, so these never wait for room, whoever posts them:
  // a position query must not block on a full queue.
  const IZavDashPb_MSG_T message{id, handle};
  if (post_without_waiting(&message) == 0) return true;
  g_pending[handle][slot].store(false);
  return false;
}

}  // namespace zavdash

extern "C" void* DashPb_Thread_Main(void* /*argument*/) {
  try {
    if (zavdash::start_up()) zavdash::receive_loop();
  } catch (...) {
    DASH_LOG_ERROR("dash controller thread fatal error\n");
  }
  return nullptr;
}
