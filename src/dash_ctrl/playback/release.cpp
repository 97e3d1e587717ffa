#include "dash_ctrl/playback/release.h"

#include <pthread.h>
#include <sys/prctl.h>

#include <new>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/live/period_memory.h"
#include "dash_ctrl/playback/http_params.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/segment_timing.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/common_ssl.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"

namespace zavdash {
namespace {

constexpr char kClosingThreadName[] = "Dash_Close";

thread_local int t_back_end_callbacks = 0;
// Closes handed to closing threads and not yet done, per slot. Under the mutex.
uint32_t g_pending_closes[kHandleCount] = {};

// What a closing thread closes: the former player and the agent instance that the module opened
// for the playback (0: none).
struct DeferredClose {
  uint32_t handle;
  uint32_t pb_handle;
  uint32_t drm_instance;
};

struct Callbacks {
  IZAV_DASH_PB_NOTIFY_CB notify;
  IZAV_DASH_PB_EME_CB eme;
  IZAV_DASH_PB_SUBTITLE_CB subtitle;
};

bool on_control_thread() {
  return g_dash_ctrl.dash_ctrl_status != 0 &&
         pthread_equal(g_dash_ctrl.ctrl_thread, pthread_self()) != 0;
}

// A closing thread with its job. The thread marks itself done, under the mutex, as its last step
// in module code; whoever joins it frees the record.
struct ClosingThread {
  DeferredClose close;
  pthread_t thread{};
  bool done = false;
  ClosingThread* next = nullptr;
};

// Closing threads not yet joined, newest first. Under the mutex.
ClosingThread* g_closing_threads = nullptr;

void* close_on_own_thread(void* argument) {
  prctl(PR_SET_NAME, kClosingThreadName);
  auto* closing = static_cast<ClosingThread*>(argument);
  const DeferredClose job = closing->close;
  close_drm_instance(job.handle, job.drm_instance);
  if (IZavPb_Ctrl_Close(job.pb_handle) != 0)
    DASH_LOG_ERROR_AS("release_playback", "close lorq error\n");
  const ControllerLock lock("release_playback");
  --g_pending_closes[job.handle];
  closing->done = true;
  return nullptr;
}

// Under the mutex. A done thread has let the mutex go and has nothing left but its return, so
// the join is at once.
void join_done_closing_threads() {
  ClosingThread** link = &g_closing_threads;
  while (*link != nullptr) {
    ClosingThread* closing = *link;
    if (!closing->done) {
      link = &closing->next;
      continue;
    }
    *link = closing->next;
    pthread_join(closing->thread, nullptr);
    delete closing;
  }
}

// Under the mutex: the closing thread counts itself done under it too. True when a closing thread
// has the job.
bool defer_close(const DeferredClose& close, const char* function) {
  join_done_closing_threads();
  auto* closing = new (std::nothrow) ClosingThread{close};
  if (closing == nullptr) {
    DASH_LOG_ERROR_AS(function, "close lorq error\n");
    return false;
  }
  ++g_pending_closes[close.handle];
  if (pthread_create(&closing->thread, nullptr, close_on_own_thread, closing) != 0) {
    --g_pending_closes[close.handle];
    delete closing;
    DASH_LOG_ERROR_AS(function, "close lorq error\n");
    return false;
  }
  closing->next = g_closing_threads;
  g_closing_threads = closing;
  return true;
}

// Opens the mutex around the agent and back-end closes, when there is anything to close. True
// when closed or when there was nothing.
bool close_in_place(const DeferredClose& close, const char* function) {
  if (close.pb_handle == 0 && close.drm_instance == 0) return true;
  unlock_controller(function);
  close_drm_instance(close.handle, close.drm_instance);
  const int32_t result = close.pb_handle == 0 ? 0 : IZavPb_Ctrl_Close(close.pb_handle);
  lock_controller(function);
  if (result == 0) return true;
  DASH_LOG_ERROR_AS(function, "close lorq error\n");
  return false;
}

// False when the record is to be kept: the back-end refused, or a callback thread could not hand
// the close over. A kept record still holds an agent instance that was not closed.
bool close_player(const DeferredClose& close, dash_ctrl_handle& playback, const char* function) {
  const bool elsewhere = close.pb_handle != 0 && (in_back_end_callback() || on_control_thread());
  if (elsewhere && defer_close(close, function)) return true;
  if (elsewhere && in_back_end_callback()) {
    playback.drm_param.u4DrmHandle = close.drm_instance;
    playback.drm_param.is_DashOpenDRM = close.drm_instance != 0 ? 1 : 0;
    return false;
  }
  return close_in_place(close, function);
}

void free_what_the_playback_owns(uint32_t handle, dash_ctrl_handle& playback) {
  IZavDashPb_Table_destroy(handle);
  IZavDashPb_ParserGlue_DeleteResource(handle);
  free_inband_lists(playback);
  g_dash_live_update[handle] = IZAV_DASH_PB_LIVE_UPDATE_T{};
  forget_period_ids(handle);
  DashPb_Free_HttpParam(playback.http_param);
  DashPb_Free_CommonSsl();
  clear_playback_tls(handle);
  reset_template_numbers(handle);
  g_ntp_offset[handle] = 0;
  IZavDashPb_SetStartPlayFlag(handle, 0);
  clear_playback_record(playback);
}

}  // namespace

bool release_playback(uint32_t handle, const char* function) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return true;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.hanle_used == 0 || playback.releasing != 0) return true;
  playback.releasing = 1;
  // From here on no application callback is called for this playback.
  const Callbacks callbacks{playback.notify_cb, playback.eme_cb, playback.subtitle_cb};
  playback.notify_cb = nullptr;
  playback.eme_cb = nullptr;
  playback.subtitle_cb = nullptr;
  mpd_fecther_stop_download(handle);
  const DeferredClose close{handle, playback.pbHandle,
                            reset_drm_record(handle, playback.drm_param)};
  if (!close_player(close, playback, function)) {
    playback.notify_cb = callbacks.notify;
    playback.eme_cb = callbacks.eme;
    playback.subtitle_cb = callbacks.subtitle;
    playback.releasing = 0;
    return false;
  }
  free_what_the_playback_owns(handle, playback);
  return true;
}

bool playback_releases_running() {
  join_done_closing_threads();
  for (uint32_t handle = 0; handle < kHandleCount; ++handle)
    if (g_pending_closes[handle] != 0 || g_dash_ctrl.handles[handle].releasing != 0) return true;
  return false;
}

void join_closing_threads() {
  ClosingThread* closing = nullptr;
  {
    const ControllerLock lock(__func__);
    closing = g_closing_threads;
    g_closing_threads = nullptr;
  }
  while (closing != nullptr) {
    ClosingThread* const next = closing->next;
    pthread_join(closing->thread, nullptr);
    delete closing;
    closing = next;
  }
}

bool close_pending(uint32_t handle) {
  return IZavDashPb_Invalid_Handle(handle) == 0 && g_pending_closes[handle] != 0;
}

void cancel_drm_work_of(uint32_t handle, dash_ctrl_handle& playback) {
  const uint32_t instance = reset_drm_record(handle, playback.drm_param);
  playback.drm_param.u4DrmHandle = instance;
  playback.drm_param.is_DashOpenDRM = instance != 0 ? 1 : 0;
}

BackEndCallbackScope::BackEndCallbackScope() { ++t_back_end_callbacks; }
BackEndCallbackScope::~BackEndCallbackScope() { --t_back_end_callbacks; }

bool in_back_end_callback() { return t_back_end_callbacks > 0; }

}  // namespace zavdash
