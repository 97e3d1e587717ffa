// The DRM thread "Dash_Drm": runs the licence flows that the control and live refresh threads
// ask for, one job at a time in handle order, and answers the control thread with a module
// message. A request wakes the thread at once; it also looks every 100 ms on its own.
//
// Lock order: the controller mutex may be held when the thread mutex is taken (a reset drops a
// queued job), never the other way round; the thread takes the controller mutex only through the
// flow's gather and commit, with its own mutex released.
#include <pthread.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "dash_drm/completion_slot.h"
#include "dash_drm/drm_agent.h"
#include "dash_drm/drm_host.h"
#include "dash_drm/drm_integration.h"
#include "dash_drm/drm_work.h"
#include "dash_drm/licence_flow.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kRunQueued = 0;
constexpr uint32_t kRunNotLaunched = 1;
constexpr uint32_t kRunBadHandle = 4;
constexpr int32_t kLaunchOk = 0;
constexpr int32_t kLaunchFailed = 1;
constexpr long kPollNs = 100L * 1000 * 1000;
constexpr long kPauseAfterFlowNs = 500L * 1000 * 1000;
constexpr long kNsPerSecond = 1000L * 1000 * 1000;
constexpr useconds_t kExitingPollUs = 500 * 1000;

struct DrmJob {
  uint32_t handle = 0;
  uint8_t copy_allowed = 0;
  uint32_t epoch = 0;
  uint32_t target = 0;
  char url[ZAVDRM_MS3_URL_SIZE] = {};  // the job's own copy of the caller's URL
};

struct DrmThreadContext {
  pthread_t thread{};
  bool launched = false;
  bool exit = false;
  bool run_request[kHandleCount] = {};
  DrmJob jobs[kHandleCount];
};

pthread_mutex_t g_drm_thread_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_drm_run_condition;
DrmThreadContext g_drm_thread_ctx;
sem_t g_drm_close_semaphore;
bool g_close_semaphore_ready = false;

// The thread's waits are measured on the monotonic clock.
const bool g_run_condition_ready = [] {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&g_drm_run_condition, &attributes);
  pthread_condattr_destroy(&attributes);
  return true;
}();

void lock_thread(const char* function) {
  if (pthread_mutex_lock(&g_drm_thread_mutex) != 0) DASH_LOG_ERROR_AS(function, "LOCK fail.\n");
}
void unlock_thread(const char* function) {
  if (pthread_mutex_unlock(&g_drm_thread_mutex) != 0) DASH_LOG_ERROR_AS(function, "UNLOCK fail.\n");
}

timespec deadline_after(long ns) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += ns;
  while (deadline.tv_nsec >= kNsPerSecond) {
    deadline.tv_nsec -= kNsPerSecond;
    ++deadline.tv_sec;
  }
  return deadline;
}

// With the thread mutex: waits until signalled, the exit flag is set or `ns` have passed.
void wait_on_thread(long ns) {
  const timespec deadline = deadline_after(ns);
  pthread_cond_timedwait(&g_drm_run_condition, &g_drm_thread_mutex, &deadline);
}

int next_request() {
  for (uint32_t handle = 0; handle < kHandleCount; ++handle)
    if (g_drm_thread_ctx.run_request[handle]) return static_cast<int>(handle);
  return -1;
}

// A job that cannot run yet goes back, unless a newer request of the handle has come meanwhile.
void requeue(const DrmJob& job) {
  if (g_drm_thread_ctx.run_request[job.handle]) return;
  g_drm_thread_ctx.jobs[job.handle] = job;
  g_drm_thread_ctx.run_request[job.handle] = true;
}

enum class JobOutcome { kAnswered, kFlowRan, kDeferred, kDropped };

bool post_to(const DrmJob& job, bool licence_flow) {
  if (job.target == kDrmAnswerOpening) return drm_host::post_opening_answer(job.handle);
  return drm_host::post_answer(job.handle, licence_flow);
}

void post_answer(const DrmJob& job, bool licence_flow, uint32_t generation) {
  if (post_to(job, licence_flow)) {
    if (licence_flow)
      DASH_LOG_INFO_AS("drm_thread_main", "MSG to Main (DRM type)!! \n");
    else
      DASH_LOG_INFO_AS("drm_thread_main", "MSG to Main (NO DRM)!! \n");
    return;
  }
  DASH_LOG_ERROR_AS("drm_thread_main", "sent msg to main-thread error\n");
  const drm_host::Lock lock("drm_thread_main");
  drm_host::PlaybackDrm playback{};
  if (drm_host::playback_drm(job.handle, &playback) && playback.generation == generation)
    playback.record->answer_pending = 0;
}

JobOutcome run_job(const DrmJob& job) {
  std::unique_lock<std::mutex> one_flow(flow_mutex_of(job.handle), std::try_to_lock);
  if (!one_flow.owns_lock()) return JobOutcome::kDeferred;
  LicenceFlow flow;
  Gathered gathered = Gathered::kGone;
  {
    const drm_host::Lock lock("drm_thread_main");
    gathered = gather_flow(job.handle, job.epoch, job.url, flow);
  }
  if (gathered == Gathered::kGone) return JobOutcome::kDropped;
  if (gathered == Gathered::kBusy) return JobOutcome::kDeferred;
  flow.copy_allowed = job.copy_allowed;
  DASH_LOG_INFO_AS("drm_thread_main", "DRM thread live (%d) \n", static_cast<int>(job.handle));
  const bool licence_flow = flow.drm.eDrmType > IZAV_DASH_DRM_UNKNOWN;
  std::optional<uint32_t> result;
  if (licence_flow) {
    DASH_LOG_INFO_AS("drm_thread_main", "Start Run DRM Flow! \n");
    result = run_flow(flow);
    DASH_LOG_INFO_AS("drm_thread_main", "DRM error type is %d \n", static_cast<int>(*result));
  }
  const bool answer = job.target != kDrmAnswerNone;
  if (!answer) DASH_LOG_ERROR_AS("drm_thread_main", "main-thread Msg ID is error\n");
  // The no-DRM answer still marks the hand-over pending; its result field is left as it was. An
  // opening's flow leaves its content URL in the playback's URL, as one run in place does.
  const bool in_place = job.target == kDrmAnswerOpening;
  if (!commit_flow(flow, in_place, answer ? std::optional<uint32_t>(result.value_or(0)) : result))
    return JobOutcome::kDropped;
  // The post waits while the queue is full, and the control thread, which empties it, may be
  // waiting for this flow's turn to run one in place.
  one_flow.unlock();
  if (answer) post_answer(job, licence_flow, flow.generation);
  return licence_flow ? JobOutcome::kFlowRan : JobOutcome::kAnswered;
}

// With the thread mutex held on entry and on return.
void run_next_job(int handle) {
  const DrmJob job = g_drm_thread_ctx.jobs[handle];
  g_drm_thread_ctx.run_request[handle] = false;  // taken: a request made from now on is kept
  unlock_thread("drm_thread_main");
  JobOutcome outcome = JobOutcome::kDropped;
  try {
    outcome = run_job(job);
  } catch (...) {
    DASH_LOG_ERROR_AS("drm_thread_main", "DRM flow error\n");
  }
  lock_thread("drm_thread_main");
  if (outcome == JobOutcome::kDeferred) requeue(job);
  // Jobs that waited for the agent are spaced out, and deferred ones retried at the next look.
  if (outcome == JobOutcome::kFlowRan && !g_drm_thread_ctx.exit) wait_on_thread(kPauseAfterFlowNs);
  if (outcome == JobOutcome::kDeferred && !g_drm_thread_ctx.exit) wait_on_thread(kPollNs);
}

void name_thread() {
  if (prctl(PR_SET_NAME, "Dash_Drm") != 0)
    DASH_LOG_ERROR_AS("drm_thread_main", "drm thread  add name error\n");
}

// IZavPb_DrmThread_close joins the thread, as the post below is not its last step.
void* drm_thread_main(void*) {
  name_thread();
  lock_thread("drm_thread_main");
  while (!g_drm_thread_ctx.exit) {
    const int handle = next_request();
    if (handle < 0)
      wait_on_thread(kPollNs);
    else
      run_next_job(handle);
  }
  g_drm_thread_ctx = DrmThreadContext{};
  unlock_thread("drm_thread_main");
  sem_post(&g_drm_close_semaphore);
  DASH_LOG_INFO_AS("drm_thread_main", "exit Drm thread\n");
  return nullptr;
}

bool exiting() {
  lock_thread("IZavPb_Drm_Lancher");
  const bool exit = g_drm_thread_ctx.exit;
  unlock_thread("IZavPb_Drm_Lancher");
  return exit;
}

}  // namespace

bool create_drm_close_semaphore() {
  if (g_close_semaphore_ready) return true;
  g_close_semaphore_ready = sem_init(&g_drm_close_semaphore, 0, 0) == 0;
  return g_close_semaphore_ready;
}

void drop_drm_job(uint32_t handle) {
  lock_thread(__func__);
  g_drm_thread_ctx.run_request[handle] = false;
  unlock_thread(__func__);
}

}  // namespace zavdash

using namespace zavdash;

extern "C" {

ZAVDASH_EXPORT int32_t IZavPb_Drm_Lancher(void) {
  lock_thread(__func__);
  const bool launched = g_drm_thread_ctx.launched;
  unlock_thread(__func__);
  if (launched) {
    DASH_LOG_ERROR("Drm thread is created!\n");
    return kLaunchOk;
  }
  while (exiting()) {
    DASH_LOG_MAIN("Drm thread is exiting\n");
    usleep(kExitingPollUs);
  }
  if (!create_drm_close_semaphore()) return kLaunchFailed;
  stop_waits(false);
  lock_thread(__func__);
  g_drm_thread_ctx = DrmThreadContext{};
  const bool created =
      pthread_create(&g_drm_thread_ctx.thread, nullptr, drm_thread_main, nullptr) == 0;
  g_drm_thread_ctx.launched = created;
  unlock_thread(__func__);
  if (created) return kLaunchOk;
  DASH_LOG_ERROR("lancher Drm_thread error\n");
  return kLaunchFailed;
}

ZAVDASH_EXPORT uint32_t IZavPb_DrmThread_close(void) {
  lock_thread(__func__);
  if (!g_drm_thread_ctx.launched) {
    unlock_thread(__func__);
    DASH_LOG_ERROR("Drm thread is not lanchered\n");
    return 0;
  }
  // The thread clears the context as it ends, its id with it.
  const pthread_t thread = g_drm_thread_ctx.thread;
  g_drm_thread_ctx.launched = false;
  g_drm_thread_ctx.exit = true;
  pthread_cond_signal(&g_drm_run_condition);
  unlock_thread(__func__);
  stop_waits(true);  // a flow waiting for a silent agent ends now
  while (sem_wait(&g_drm_close_semaphore) != 0 && errno == EINTR) {
  }
  if (pthread_join(thread, nullptr) != 0) DASH_LOG_ERROR("drm thread join error\n");
  sem_destroy(&g_drm_close_semaphore);
  g_close_semaphore_ready = false;
  DASH_LOG_MAIN("drm thread_close end\n");
  return 0;
}

ZAVDASH_EXPORT uint32_t IZavPb_DrmThread_run(uint32_t handle, IZavDashPb_Drm_INFO_T* /*drm*/,
                                             uint8_t handleUsed, const char* url, uint32_t flags) {
  lock_thread(__func__);
  if (!g_drm_thread_ctx.launched) {
    unlock_thread(__func__);
    DASH_LOG_ERROR("drm thread is not lanchered\n");
    return kRunNotLaunched;
  }
  if (handle >= kHandleCount) {
    unlock_thread(__func__);
    DASH_LOG_ERROR("instance is not ok\n");
    return kRunBadHandle;
  }
  DrmJob& job = g_drm_thread_ctx.jobs[handle];
  job = DrmJob{};
  job.handle = handle;
  job.copy_allowed = handleUsed;
  job.epoch = drm_epoch(handle);
  job.target = flags;
  if (url != nullptr) std::snprintf(job.url, sizeof job.url, "%s", url);
  g_drm_thread_ctx.run_request[handle] = true;
  pthread_cond_signal(&g_drm_run_condition);
  unlock_thread(__func__);
  return kRunQueued;
}
}
