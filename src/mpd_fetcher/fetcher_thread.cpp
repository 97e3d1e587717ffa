// The fetcher thread: its launch, its loop and its end.
//
// The thread waits in curl_multi_poll while transfers run and on g_fecther_cond while none does;
// requests, stops and terminate wake it. It holds g_fecther_mutex for everything but those two
// waits, so the libcurl callbacks, which run inside curl_multi_perform, run with it held.
#include <pthread.h>

#include <algorithm>
#include <climits>

#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"
#include "mpd_fetcher/transfer_end.h"
#include "runtime/http_transfer.h"

namespace zavdash {
namespace {

constexpr char kThreadName[] = "MPD_Fetcher";
constexpr int64_t kMillisecondsPerSecond = 1000;
// libcurl calls the progress callback only when it works on a transfer. Once a stall deadline has
// passed without the call that acts on it, the stall is looked at again after this long.
constexpr int64_t kStallRecheckMs = 1000;

bool may_end() { return g_fecther_ctx.is_exit && downloading.load() == 0; }

bool has_handed_over() {
  return std::any_of(std::begin(g_fecther_ctx.slots), std::end(g_fecther_ctx.slots),
                     [](const FetcherSlot& slot) { return slot.handed_over; });
}

bool has_transfers() {
  return std::any_of(std::begin(g_fecther_ctx.slots), std::end(g_fecther_ctx.slots),
                     [](const FetcherSlot& slot) { return slot.in_multi; });
}

void end_in_thread(CURLM* multi, uint32_t index) {
  FetcherSlot& slot = g_fecther_ctx.slots[index];
  end_slot(slot, MPD_FECTHER_ERROR_FAIL);
  if (slot.in_multi) curl_multi_remove_handle(multi, slot.easy_handle.get());
  post_slot(index);
}

void add_handed_transfers(CURLM* multi) {
  for (uint32_t index = 0; index < kFetcherSlots; ++index) {
    FetcherSlot& slot = g_fecther_ctx.slots[index];
    if (!slot.handed_over) continue;
    slot.handed_over = false;
    slot.in_multi = curl_multi_add_handle(multi, slot.easy_handle.get()) == CURLM_OK;
    if (slot.in_multi) continue;
    FETCHER_LOG_ERROR(kAddSourceFunction, "add easy curl error\n");
    end_in_thread(multi, index);
  }
}

// A stop or the thread's end aborts the transfer here rather than at its next progress call,
// which libcurl makes only once the connection is up. The lines are the progress callback's.
void end_stopped_transfers(CURLM* multi) {
  for (uint32_t index = 0; index < kFetcherSlots; ++index) {
    const FetcherSlot& slot = g_fecther_ctx.slots[index];
    if (!slot.in_multi || !(slot.is_stop || g_fecther_ctx.is_exit)) continue;
    if (slot.is_stop) {
      FETCHER_LOG_ERROR(kProgressFunction, "progress terminate!\n");
    } else {
      FETCHER_LOG_ERROR(kProgressFunction, "progress exit\n");
    }
    end_in_thread(multi, index);
  }
}

void perform_transfers(CURLM* multi) {
  int running = 0;
  while (curl_multi_perform(multi, &running) == CURLM_CALL_MULTI_PERFORM) {
  }
}

// Until the earliest stall deadline, so that the progress callback can end a stalled transfer.
int longest_poll_ms() {
  const int64_t now_ms = monotonic_ms();
  int64_t wait_ms = INT_MAX;
  for (uint32_t index = 0; index < kFetcherSlots; ++index) {
    const FetcherSlot& slot = g_fecther_ctx.slots[index];
    if (!slot.in_multi) continue;
    const int64_t timeout_s = static_cast<uint32_t>(g_fecther_timeout[index].load());
    const int64_t left_ms =
        slot.last_progress_time + (timeout_s + 1) * kMillisecondsPerSecond - now_ms;
    wait_ms = std::min(wait_ms, left_ms > 0 ? left_ms : kStallRecheckMs);
  }
  return static_cast<int>(wait_ms);
}

void poll_transfers(std::unique_lock<std::mutex>& lock, CURLM* multi) {
  const int wait_ms = longest_poll_ms();
  lock.unlock();
  curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
  lock.lock();
}

void wait_idle(std::unique_lock<std::mutex>& lock) {
  g_fecther_ctx.is_idle = 1;
  g_fecther_state_cond.notify_all();
  g_fecther_cond.wait(lock, [] { return may_end() || has_handed_over(); });
  g_fecther_ctx.is_idle = 0;
}

// Every added transfer is driven until its caller is posted; the loop ends only when no request
// is in flight any more.
void run_transfers(std::unique_lock<std::mutex>& lock, CURLM* multi) {
  while (!may_end()) {
    add_handed_transfers(multi);
    end_stopped_transfers(multi);
    if (!has_transfers()) {
      wait_idle(lock);
      continue;
    }
    perform_transfers(multi);
    finish_done_transfers(multi);
    if (has_transfers()) poll_transfers(lock, multi);
  }
}

// With no request in flight no slot is in use; whatever is left is released all the same.
void release_fetcher(CURLM* multi) {
  for (uint32_t index = 0; index < kFetcherSlots; ++index) {
    FetcherSlot& slot = g_fecther_ctx.slots[index];
    if (slot.is_alive) FETCHER_LOG_MAIN(kThreadFunction, "set alive curl exit\n");
    if (slot.in_multi) curl_multi_remove_handle(multi, slot.easy_handle.get());
    slot.in_multi = false;
  }
  clear_fetcher_context();
  mpd_fecther_release();
  g_fecther_state_cond.notify_all();
}

void run_fetcher_thread() {
  if (pthread_setname_np(pthread_self(), kThreadName) != 0)
    FETCHER_LOG_ERROR(kThreadFunction, "mpd thread  add name error\n");
  std::unique_lock<std::mutex> lock(g_fecther_mutex);
  CURLM* const multi = g_fecther_ctx.multi_handle.get();
  run_transfers(lock, multi);
  release_fetcher(multi);
  lock.unlock();
  FETCHER_LOG_INFO(kThreadFunction, "exit mpd fetcher thread\n");
}

// Returns once the new thread waits idle, so that the fetcher is ready when launch answers 0. No
// request or terminate can wake the thread before is_launched is set.
bool start_fetcher_thread(std::unique_lock<std::mutex>& lock) {
  MultiHandle multi(curl_multi_init());
  if (!multi) {
    FETCHER_LOG_ERROR(kLauncherFunction, "lancher multi curl init error\n");
    return false;
  }
  g_fecther_ctx.multi_handle = std::move(multi);
  if (pthread_create(&g_fecther_ctx.thread_id, nullptr, &mpd_fecther_main, nullptr) != 0) {
    FETCHER_LOG_ERROR(kLauncherFunction, "lancher thread error\n");
    g_fecther_ctx.multi_handle.reset();
    return false;
  }
  g_fecther_state_cond.wait(lock, [] { return g_fecther_ctx.is_idle != 0; });
  g_fecther_ctx.is_launched = 1;
  return true;
}

int launch_fetcher() {
  std::unique_lock<std::mutex> lock(g_fecther_mutex);
  if (!g_fecther_ctx.is_launched && g_fecther_ctx.is_exit) {
    FETCHER_LOG_INFO(kLauncherFunction, "mpd fecther is exiting\n");
    g_fecther_state_cond.wait(lock,
                              [] { return g_fecther_ctx.is_launched || !g_fecther_ctx.is_exit; });
  }
  if (g_fecther_ctx.is_launched) {
    FETCHER_LOG_ERROR(kLauncherFunction, "mpd fecther is lanchered\n");
    return 0;
  }
  clear_fetcher_context();
  downloading = 0;
  initialise_http_once();
  return start_fetcher_thread(lock) ? 0 : 1;
}

int terminate_fetcher() {
  std::unique_lock<std::mutex> lock(g_fecther_mutex);
  FETCHER_LOG_MAIN(kTerminateFunction, "mpd_fecther_terminate start\n");
  if (!g_fecther_ctx.is_launched) {
    lock.unlock();
    FETCHER_LOG_ERROR(kTerminateFunction, "mpd fecther is not lanchered\n");
    return 0;
  }
  g_fecther_ctx.is_exit = 1;
  g_fecther_ctx.is_launched = 0;
  if (g_fecther_ctx.is_idle)
    FETCHER_LOG_MAIN(kTerminateFunction, "dash ctrl main thread wait for mpd fetcher done ....\n");
  wake_fetcher_thread();
  const pthread_t thread = g_fecther_ctx.thread_id;
  lock.unlock();
  pthread_join(thread, nullptr);
  FETCHER_LOG_INFO(kTerminateFunction, "mpd fetcher terminate sem wait.\n");
  FETCHER_LOG_MAIN(kTerminateFunction, "mpd_fecther_terminate end\n");
  return 0;
}

}  // namespace
}  // namespace zavdash

extern "C" {

int mpd_fecther_lancher(void) {
  try {
    return zavdash::launch_fetcher();
  } catch (...) {
    DASH_LOG_ERROR("lancher thread error\n");
    return 1;
  }
}

int mpd_fecther_terminate(void) {
  try {
    return zavdash::terminate_fetcher();
  } catch (...) {
    return 0;
  }
}

int mpd_fecther_release(void) { return 0; }

void* mpd_fecther_main(void*) {
  try {
    zavdash::run_fetcher_thread();
  } catch (...) {
    DASH_LOG_ERROR("mpd fetcher thread failed\n");
  }
  return nullptr;
}
}
