// The DRM thread "Dash_Drm": takes the licence flow jobs that the control and live refresh threads
// ask for, in handle order, and hands each to its handle's worker, which runs the flow and answers
// the control thread with a module message. A flow waiting for the agent therefore holds up only
// its own playback; one handle's jobs still run one after another. A request wakes the thread at
// once; it also looks every 100 ms on its own. Workers start with their handle's first job and end
// with the thread.
//
// Lock order: the controller mutex may be held when the thread mutex is taken (a reset drops a
// queued job), never the other way round; workers take the controller mutex only through the
// flow's gather and commit, with the thread mutex released.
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

// A handle's worker, guarded by the thread mutex. Kept beside the context, which the thread
// clears as it ends, after it has joined its workers.
struct DrmWorker {
  pthread_t thread{};
  bool started = false;
  bool assigned = false;  // `job` is the worker's to run; the handle takes no other job meanwhile
  DrmJob job;
};

pthread_mutex_t g_drm_thread_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_drm_run_condition;     // the thread: a request, a worker done, the stop
pthread_cond_t g_drm_worker_condition;  // the workers: a job assigned, the stop
DrmThreadContext g_drm_thread_ctx;
DrmWorker g_drm_workers[kHandleCount];
sem_t g_drm_close_semaphore;
bool g_close_semaphore_ready = false;

// The waits are measured on the monotonic clock.
void init_monotonic_condition(pthread_cond_t* condition) {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(condition, &attributes);
  pthread_condattr_destroy(&attributes);
}
const bool g_conditions_ready = [] {
  init_monotonic_condition(&g_drm_run_condition);
  init_monotonic_condition(&g_drm_worker_condition);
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

// A job that cannot run yet goes back, unless a newer request of the handle has come meanwhile.
void requeue(const DrmJob& job) {
  if (g_drm_thread_ctx.run_request[job.handle]) return;
  g_drm_thread_ctx.jobs[job.handle] = job;
  g_drm_thread_ctx.run_request[job.handle] = true;
}

enum class JobOutcome { kAnswered, kFlowRan, kDeferred, kDropped };

// The answer that a job has marked pending in its playback's record.
struct AnswerMark {
  bool marked = false;
  uint32_t generation = 0;
};

bool answers(const DrmJob& job) { return job.target != kDrmAnswerNone; }

// With the controller mutex, right after a gather: from now on the playback's answer is pending,
// so that a flow run in place for it leaves the work to this job instead of waiting for it.
void mark_answer_pending(const DrmJob& job, AnswerMark& mark) {
  drm_host::PlaybackDrm playback{};
  if (!drm_host::playback_drm(job.handle, &playback)) return;
  playback.record->answer_pending = 1;
  mark = AnswerMark{true, playback.generation};
}

// An answer that will not come no longer holds the playback's later jobs back.
void withdraw_answer(uint32_t handle, const AnswerMark& mark) {
  if (!mark.marked) return;
  const drm_host::Lock lock("drm_thread_main");
  drm_host::PlaybackDrm playback{};
  if (drm_host::playback_drm(handle, &playback) && playback.generation == mark.generation)
    playback.record->answer_pending = 0;
}

bool post_to(const DrmJob& job, bool licence_flow) {
  if (job.target == kDrmAnswerOpening) return drm_host::post_opening_answer(job.handle);
  return drm_host::post_answer(job.handle, licence_flow);
}

void post_answer(const DrmJob& job, bool licence_flow, const AnswerMark& mark) {
  if (post_to(job, licence_flow)) {
    if (licence_flow)
      DASH_LOG_INFO_AS("drm_thread_main", "MSG to Main (DRM type)!! \n");
    else
      DASH_LOG_INFO_AS("drm_thread_main", "MSG to Main (NO DRM)!! \n");
    return;
  }
  DASH_LOG_ERROR_AS("drm_thread_main", "sent msg to main-thread error\n");
  withdraw_answer(job.handle, mark);
}

// The handle's one flow is taken together with the gather, under the controller mutex, so that a
// flow run in place sees either no flow of the playback or one whose answer is marked pending.
Gathered gather_job(const DrmJob& job, std::unique_lock<std::mutex>& one_flow, LicenceFlow& flow,
                    AnswerMark& mark) {
  const drm_host::Lock lock("drm_thread_main");
  if (!one_flow.try_lock()) return Gathered::kBusy;
  const Gathered gathered = gather_flow(job.handle, job.epoch, job.url, flow);
  if (gathered == Gathered::kReady && answers(job)) mark_answer_pending(job, mark);
  return gathered;
}

JobOutcome run_job(const DrmJob& job, AnswerMark& mark) {
  std::unique_lock<std::mutex> one_flow(flow_mutex_of(job.handle), std::defer_lock);
  LicenceFlow flow;
  const Gathered gathered = gather_job(job, one_flow, flow, mark);
  if (gathered == Gathered::kGone) return JobOutcome::kDropped;
  if (gathered == Gathered::kBusy) return JobOutcome::kDeferred;
  flow.copy_allowed = job.copy_allowed;
  const bool licence_flow = flow.drm.eDrmType > IZAV_DASH_DRM_UNKNOWN;
  std::optional<uint32_t> result;
  if (licence_flow) {
    DASH_LOG_INFO_AS("drm_thread_main", "Start Run DRM Flow! \n");
    result = run_flow(flow);
    DASH_LOG_INFO_AS("drm_thread_main", "DRM error type is %d \n", static_cast<int>(*result));
  }
  if (!answers(job)) DASH_LOG_ERROR_AS("drm_thread_main", "main-thread Msg ID is error\n");
  // The no-DRM answer still marks the hand-over pending. A job that sends no message commits its
  // outcome alone: nothing would ever hand it over. An opening's flow leaves its content URL in
  // the playback's URL, as one run in place does.
  const bool in_place = job.target == kDrmAnswerOpening;
  const std::optional<uint32_t> answer =
      answers(job) ? std::optional<uint32_t>(result.value_or(kFlowOk)) : std::nullopt;
  if (!commit_flow(flow, in_place, answer)) return JobOutcome::kDropped;
  // The post waits while the queue is full, and the control thread, which empties it, may be
  // waiting for this flow's turn to run one in place.
  one_flow.unlock();
  if (answers(job)) post_answer(job, licence_flow, mark);
  return licence_flow ? JobOutcome::kFlowRan : JobOutcome::kAnswered;
}

JobOutcome run_guarded(const DrmJob& job) {
  AnswerMark mark;
  try {
    return run_job(job, mark);
  } catch (...) {
    DASH_LOG_ERROR_AS("drm_thread_main", "DRM flow error\n");
  }
  try {
    withdraw_answer(job.handle, mark);
  } catch (...) {
    DASH_LOG_ERROR_AS("drm_thread_main", "DRM flow error\n");
  }
  return JobOutcome::kDropped;
}

// With the thread mutex: a deferred job is retried at the next look, 100 ms on, or at the stop.
void pause_before_retry() {
  const timespec deadline = deadline_after(kPollNs);
  while (!g_drm_thread_ctx.exit &&
         pthread_cond_timedwait(&g_drm_worker_condition, &g_drm_thread_mutex, &deadline) !=
             ETIMEDOUT) {
  }
}

// A handle's worker: runs the jobs handed to it, one at a time, until the stop.
void* drm_worker_main(void* argument) {
  DrmWorker& worker = *static_cast<DrmWorker*>(argument);
  char name[24];  // "Dash_Drm" and any u32
  std::snprintf(name, sizeof name, "Dash_Drm%u", static_cast<uint32_t>(&worker - g_drm_workers));
  if (prctl(PR_SET_NAME, name) != 0) DASH_LOG_ERROR_AS("drm_worker_main", "add name error\n");
  lock_thread("drm_worker_main");
  while (!g_drm_thread_ctx.exit) {
    if (!worker.assigned) {
      pthread_cond_wait(&g_drm_worker_condition, &g_drm_thread_mutex);
      continue;
    }
    const DrmJob job = worker.job;
    unlock_thread("drm_worker_main");
    const JobOutcome outcome = run_guarded(job);
    lock_thread("drm_worker_main");
    if (outcome == JobOutcome::kDeferred) {
      pause_before_retry();
      requeue(job);
    }
    worker.assigned = false;
    pthread_cond_signal(&g_drm_run_condition);  // the handle may take its next job
  }
  unlock_thread("drm_worker_main");
  return nullptr;
}

// With the thread mutex.
bool start_worker(uint32_t handle) {
  DrmWorker& worker = g_drm_workers[handle];
  if (worker.started) return true;
  worker.started = pthread_create(&worker.thread, nullptr, drm_worker_main, &worker) == 0;
  if (!worker.started)
    DASH_LOG_ERROR_AS("drm_thread_main", "drm worker start error (%u)\n", handle);
  return worker.started;
}

// With the thread mutex: each handle with a request and an idle worker takes its job; a request
// made from now on is kept for the handle's next turn.
void hand_out_jobs() {
  bool handed = false;
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    if (!g_drm_thread_ctx.run_request[handle] || g_drm_workers[handle].assigned) continue;
    if (!start_worker(handle)) continue;  // the request stays for the next look
    DASH_LOG_INFO_AS("drm_thread_main", "DRM thread live (%d) \n", static_cast<int>(handle));
    g_drm_workers[handle].job = g_drm_thread_ctx.jobs[handle];
    g_drm_workers[handle].assigned = true;
    g_drm_thread_ctx.run_request[handle] = false;
    handed = true;
  }
  if (handed) pthread_cond_broadcast(&g_drm_worker_condition);
}

// With the thread mutex, after the stop request: wakes the workers and joins them. A flow that
// waits for the agent ends as the stop also ends that wait.
void end_workers() {
  pthread_cond_broadcast(&g_drm_worker_condition);
  for (DrmWorker& worker : g_drm_workers) {
    if (!worker.started) continue;
    const pthread_t thread = worker.thread;
    unlock_thread("drm_thread_main");
    if (pthread_join(thread, nullptr) != 0)
      DASH_LOG_ERROR_AS("drm_thread_main", "drm worker join error\n");
    lock_thread("drm_thread_main");
    worker = DrmWorker{};
  }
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
    hand_out_jobs();
    wait_on_thread(kPollNs);
  }
  end_workers();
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
