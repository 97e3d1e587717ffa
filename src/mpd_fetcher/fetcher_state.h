// The fetcher's shared state, g_fecther_ctx, and the waits built on it. Everything here is
// guarded by g_fecther_mutex.
//
// The multi handle belongs to the fetcher thread: only the thread adds, performs, reads and
// removes, holding the mutex; other threads reach it only through curl_multi_wakeup. A request
// builds its easy handle, hands it over in its slot and waits; the thread adds it, drives it to its
// end, removes it and posts the slot. The request then cleans the easy handle up.
#pragma once

#include <curl/curl.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "mpd_fetcher/download_file.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/http_transfer.h"

namespace zavdash {

struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

inline constexpr size_t kDateTextBytes = 4096;
inline constexpr size_t kIpAddressBytes = 21;

// One transfer slot. It is busy while `file` is set: from the request's start until the request
// has cleaned up after the thread posted it.
struct FetcherSlot {
  EasyHandle easy_handle;
  std::unique_ptr<DownloadFile> file;
  bool handed_over = false;  // waits for the thread to add it to the multi handle
  bool in_multi = false;     // added and not yet finished
  bool posted = false;       // the thread is done with the transfer; the caller may go on
  uint8_t is_waiting = 0;
  int32_t result = 0;  // 0 not yet, else an mpd_fecther_action end
  uint8_t is_alive = 0;
  uint8_t is_stop = 0;
  double last_dlnow = 0;
  int64_t last_progress_time = 0;  // monotonic milliseconds
  int64_t body_bytes = 0;          // of the answer, whatever its status
  bool write_failed = false;       // the body could not be kept; the transfer stops
  uint8_t is_redirect = 0;         // the transfer was redirected; `redirect_url` is where it ended
  bool redirect_fits = true;       // the final URL fitted into `redirect_url`
  char redirect_url[kFetchUrlBytes] = {};
  char* cookie = nullptr;  // from IZavDashPb_malloc; see mpd_fetcher_get_cookie
  uint8_t is_cookie_set = 0;
};

struct FetcherContext {
  MultiHandle multi_handle;
  uint8_t is_exit = 0;
  pthread_t thread_id{};  // joined by terminate
  FetcherSlot slots[kFetcherSlots];
  uint8_t is_launched = 0;
  char date_str[kDateTextBytes] = {};
  char ip_address[kIpAddressBytes] = {};
  uint8_t is_idle = 0;  // the thread is in its idle wait
};

extern FetcherContext g_fecther_ctx;
extern std::mutex g_fecther_mutex;
// The thread's idle wait: signalled when a transfer is handed over or the thread may end.
extern std::condition_variable g_fecther_cond;
// Signalled when the thread enters its idle wait and when it has released the fetcher. Launch waits
// on it for a former thread to finish and then for its new thread to become idle. (Terminate joins
// the thread instead.)
extern std::condition_variable g_fecther_state_cond;
// Each slot's caller waits on its own condition for `posted`.
extern std::condition_variable g_fecther_slot_cond[kFetcherSlots];

// The rest are called with g_fecther_mutex held.

// Makes the thread look at its state again, from its idle wait or from curl_multi_poll.
void wake_fetcher_thread();
// Ends the slot's transfer with `action` unless it has already ended.
void end_slot(FetcherSlot& slot, int32_t action);
// Tells the slot's caller that the thread is done with its transfer.
void post_slot(uint32_t index);
// Frees what the slot holds and clears it. Its easy handle must not be in the multi handle.
void clear_slot(FetcherSlot& slot);
// Frees the slot's cookie.
void forget_cookie(FetcherSlot& slot);
// Clears the whole record; the multi handle must have no easy handles left.
void clear_fetcher_context();

bool is_complete_answer(long response_code);
long response_code_of(CURL* easy);
int64_t monotonic_ms();

}  // namespace zavdash
