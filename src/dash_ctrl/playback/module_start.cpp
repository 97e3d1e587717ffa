// Bringing the module up and down: the DRM agent, the player back-end, the fetcher, the DRM
// thread and the control thread, which starts the live refresh thread before it reports ready.
// The controller mutex is static and lives as long as the module, so neither touches it. Every
// thread that the module starts is joined by whoever ends it: once Terminate (or a failed Init)
// returns, no code of the module runs on any thread, and the module can be unloaded.
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/control_thread.h"
#include "dash_drm/drm_integration.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "runtime/memory_accounting.h"
#include "runtime/message_queue.h"
#include "runtime/paths.h"

namespace zavdash {
namespace {

constexpr mode_t kDownloadDirectoryMode = 0777;
constexpr auto kBusyPollStep = std::chrono::milliseconds(10);
constexpr uint32_t kMessageQueue = 0;
const char kInit[] = "IZavDashPb_Ctrl_Init";
const char kTerminate[] = "IZavDashPb_Ctrl_Terminate";

// What a failed start has to undo, each only when its step succeeded.
struct StartProgress {
  bool semaphore = false;
  bool fetcher = false;
  bool drm_thread = false;
  bool control_thread = false;
};

void make_download_directory() {
  const std::string path = rooted_path(kDownloadDirectory);
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), kDownloadDirectoryMode);
  if (mkdir(path.c_str(), kDownloadDirectoryMode) != 0)
    DASH_LOG_MAIN_AS(kInit, "DASH_CTRL_FILE_PATH exist\n");
}

// Every record free and every live record empty; generations go on counting.
void clear_controller_state() {
  uint32_t generations[kHandleCount];
  for (uint32_t handle = 0; handle < kHandleCount; ++handle)
    generations[handle] = g_dash_ctrl.handles[handle].generation;
  g_dash_ctrl = dash_ctrl_state{};
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    g_dash_ctrl.handles[handle].generation = generations[handle];
    clear_playback_record(g_dash_ctrl.handles[handle]);
    g_dash_live_update[handle] = IZAV_DASH_PB_LIVE_UPDATE_T{};
  }
}

void wait_on_semaphore() {
  while (sem_wait(&g_dash_ctrl.ctrl_sem) != 0 && errno == EINTR) {
  }
}

void join_thread(pthread_t thread, const char* function) {
  if (pthread_join(thread, nullptr) != 0) DASH_LOG_ERROR_AS(function, "thread join error\n");
}

// A control thread that was started has already failed and ends on its own.
void undo_start(const StartProgress& progress) {
  if (progress.control_thread) join_thread(g_dash_ctrl.ctrl_thread, kInit);
  IZavPb_Ctrl_Terminate();
  if (progress.semaphore) sem_destroy(&g_dash_ctrl.ctrl_sem);
  if (progress.fetcher) mpd_fecther_terminate();
  if (progress.drm_thread) IZavPb_DrmThread_close();
}

bool start_threads(StartProgress& progress) {
  if (IZavDashPb_MSG_Init() != 0) {
    DASH_LOG_ERROR_AS(kInit, "init mutex error\n");
    return false;
  }
  progress.semaphore = sem_init(&g_dash_ctrl.ctrl_sem, 0, 0) == 0;
  if (!progress.semaphore) {
    DASH_LOG_ERROR_AS(kInit, "init sem error\n");
    return false;
  }
  progress.fetcher = mpd_fecther_lancher() == 0;
  if (!progress.fetcher) {
    DASH_LOG_ERROR_AS(kInit, "mpd fecther thread start failed\n");
    return false;
  }
  progress.drm_thread = IZavPb_Drm_Lancher() == 0;
  if (!progress.drm_thread) {
    DASH_LOG_ERROR_AS(kInit, "drm thread start failed\n");
    return false;
  }
  progress.control_thread =
      pthread_create(&g_dash_ctrl.ctrl_thread, nullptr, DashPb_Thread_Main, nullptr) == 0;
  if (!progress.control_thread) {
    DASH_LOG_ERROR_AS(kInit, "init thread error\n");
    return false;
  }
  wait_on_semaphore();
  if (g_dash_ctrl.ctrl_thread_failed == 0) return true;
  DASH_LOG_ERROR_AS(kInit, "thread run error\n");
  return false;
}

// Terminate's refusal: a playback that is still open holds it up. Under the mutex.
bool playback_open() {
  for (const dash_ctrl_handle& playback : g_dash_ctrl.handles)
    if (playback.hanle_used != 0 && playback.hanle_status != kStatusFree) return true;
  return false;
}

// An opening's download, an opening that a flow still carries out after Close, or a release
// closing a back-end. Under the mutex.
bool work_in_flight() {
  if (playback_releases_running()) return true;
  for (uint32_t handle = 0; handle < kHandleCount; ++handle)
    if (g_dash_live_update[handle].busy != 0 || g_dash_ctrl.handles[handle].opening_in_flow != 0)
      return true;
  return false;
}

// A cancelled opening that a flow still carries out may wait for the DRM agent; its DRM work is
// cancelled again at each look, so that a wait begun after Close ends as well. Under the mutex.
void cancel_openings_drm_work() {
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    if (playback.hanle_used != 0 && playback.releasing == 0 && playback.opening_in_flow != 0)
      cancel_drm_work_of(handle, playback);
  }
}

void wait_for_work_in_flight(const char* function) {
  ControllerLock lock(function);
  for (cancel_openings_drm_work(); work_in_flight(); cancel_openings_drm_work()) {
    lock.release();
    std::this_thread::sleep_for(kBusyPollStep);
    lock.reacquire();
  }
}

// After a failed receive the control thread has ended on its own, and only the live refresh
// thread, if it runs, is told to end. Under the mutex on entry; released on return.
void stop_after_failed_receive(ControllerLock& lock, pthread_t live, const char* function) {
  if (live != 0) {
    g_dash_ctrl.live_thread_exit = 1;
    pthread_cond_signal(&g_dash_live_cond);
  }
  lock.release();
  if (live == 0) return;
  wait_on_semaphore();
  join_thread(live, function);
}

// Ends the control and the live refresh thread and joins both; the live one posts the semaphore
// as it ends.
bool stop_control_threads(const char* function) {
  ControllerLock lock(function);
  // The live refresh thread clears its id as it ends.
  const pthread_t control = g_dash_ctrl.ctrl_thread;
  const pthread_t live = g_dash_ctrl.live_thread;
  if (g_dash_ctrl.ctrl_thread_failed != 0) {
    stop_after_failed_receive(lock, live, function);
    join_thread(control, function);
    return true;
  }
  lock.release();
  const IZavDashPb_MSG_T message{DASH_CTRL_EXIT_MSG, 0};
  if (IZavDashPb_MSGSND(kMessageQueue, &message) != 0) {
    DASH_LOG_ERROR_AS(function, "terminate send msg error\n");
    return false;
  }
  wait_on_semaphore();
  join_thread(control, function);
  if (live != 0) join_thread(live, function);
  return true;
}

uint32_t admit_terminate() {
  const ControllerLock lock(kTerminate);
  if (g_dash_ctrl.dash_ctrl_status != 1) {
    DASH_LOG_ERROR_AS(kTerminate, "terminate state error\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  if (playback_open()) {
    DASH_LOG_ERROR_AS(kTerminate, "terminate error have no closed handle\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The back-end first, then the fetcher and the DRM thread. False when the back-end refused.
bool stop_back_end_and_workers() {
  if (IZavPb_Ctrl_Terminate() != 0) {
    DASH_LOG_ERROR_AS(kTerminate, "terminate lorq error\n");
    return false;
  }
  mpd_fecther_terminate();
  DASH_LOG_INFO_AS(kTerminate, "mpd_fecther_terminate end\n");
  IZavPb_DrmThread_close();
  DASH_LOG_INFO_AS(kTerminate, "DRM thread close end\n");
  return true;
}

// Once no thread of the module runs any more.
void release_module_state() {
  join_closing_threads();
  sem_destroy(&g_dash_ctrl.ctrl_sem);
  {
    const ControllerLock lock(kTerminate);
    clear_controller_state();
  }
  IZavDashPb_MSG_Terminate();
  IZavDashPb_Print_memUse();
  release_memory_accounting();
}

struct LogFileCloser {
  ~LogFileCloser() { IZavDashPb_close_log_file(); }
};

}  // namespace
}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Init(void) {
  IZavDashPb_read_loglevel();
  IZavDashPb_Init_memUse();
  IZavDashPb_printCuttentTime("dash init start");
  DASH_LOG_MAIN("DashPlayer Init enter\n");
  if (g_dash_ctrl.dash_ctrl_status != 0) {
    DASH_LOG_ERROR("DashPb_Ctrl has inited!!\n");
    return IZAV_DASH_PB_ERROR_CODE_OK;
  }
  if (IZavDashPb_Ctrl_DrmFunInit() != 0) {
    DASH_LOG_ERROR("DashPb_Ctrl_DrmFunInit not ok\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::make_download_directory();
  if (IZavPb_Ctrl_Init() != 0) {
    DASH_LOG_ERROR("init lorq error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::clear_controller_state();
  zavdash::StartProgress progress;
  if (!zavdash::start_threads(progress)) {
    zavdash::undo_start(progress);
    zavdash::clear_controller_state();
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  {
    const zavdash::ControllerLock lock(__func__);
    g_dash_ctrl.dash_ctrl_status = 1;
  }
  DASH_LOG_MAIN("DashPlayer Init OK!!\n");
  IZavDashPb_printCuttentTime("dash init end");
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Terminate(void) {
  const zavdash::LogFileCloser closer;
  DASH_LOG_MAIN("DashPlayer terminate start\n");
  const uint32_t admitted = zavdash::admit_terminate();
  if (admitted != IZAV_DASH_PB_ERROR_CODE_OK) return admitted;
  zavdash::wait_for_work_in_flight(__func__);
  if (!zavdash::stop_back_end_and_workers()) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  if (!zavdash::stop_control_threads(__func__)) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  zavdash::release_module_state();
  DASH_LOG_MAIN("DashPlayer terminate end\n");
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
