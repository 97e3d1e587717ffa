#include "mpd_fetcher/fetcher_state.h"

#include <time.h>

#include <cstring>

#include "mpd_fetcher/fetcher_log.h"
#include "runtime/allocator.h"

// Readers outside the module see plain words.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "downloading is one word");
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) &&
                  std::atomic<int32_t>::is_always_lock_free,
              "g_fecther_timeout is an array of words");

extern "C" {

std::atomic<uint32_t> downloading{0};
std::atomic<int32_t> g_fecther_timeout[zavdash::kFetcherSlots] = {
    {zavdash::kDefaultStallTimeoutSeconds},
    {zavdash::kDefaultStallTimeoutSeconds},
    {zavdash::kDefaultStallTimeoutSeconds},
    {zavdash::kDefaultStallTimeoutSeconds},
};

int mpd_get_handle_by_curl(CURL* easy) {
  using zavdash::g_fecther_ctx;
  for (uint32_t index = 0; easy != nullptr && index < zavdash::kFetcherSlots; ++index) {
    if (g_fecther_ctx.slots[index].easy_handle.get() == easy) return static_cast<int>(index);
  }
  DASH_LOG_ERROR("can not find index by curl\n");
  return -1;
}
}

namespace zavdash {
namespace {

constexpr long kStatusOk = 200;
constexpr long kStatusPartialContent = 206;
constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kNanosecondsPerMillisecond = 1000 * 1000;

}  // namespace

FetcherContext g_fecther_ctx;
std::mutex g_fecther_mutex;
std::condition_variable g_fecther_cond;
std::condition_variable g_fecther_state_cond;
std::condition_variable g_fecther_slot_cond[kFetcherSlots];

void wake_fetcher_thread() {
  g_fecther_cond.notify_all();
  if (g_fecther_ctx.multi_handle) curl_multi_wakeup(g_fecther_ctx.multi_handle.get());
}

void end_slot(FetcherSlot& slot, int32_t action) {
  if (!slot.is_alive) return;
  slot.is_alive = 0;
  slot.result = action;
  FETCHER_LOG_MAIN(kNotifyFunction, "only notify exit action = %d\n", action);
}

void post_slot(uint32_t index) {
  FetcherSlot& slot = g_fecther_ctx.slots[index];
  slot.in_multi = false;
  slot.handed_over = false;
  slot.posted = true;
  g_fecther_slot_cond[index].notify_all();
}

void forget_cookie(FetcherSlot& slot) {
  IZavDashPb_free(slot.cookie);
  slot.cookie = nullptr;
}

void clear_slot(FetcherSlot& slot) {
  forget_cookie(slot);
  slot = FetcherSlot{};
}

void clear_fetcher_context() {
  for (FetcherSlot& slot : g_fecther_ctx.slots) clear_slot(slot);
  g_fecther_ctx = FetcherContext{};
}

bool is_complete_answer(long response_code) {
  return response_code == kStatusOk || response_code == kStatusPartialContent;
}

long response_code_of(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

int64_t monotonic_ms() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kMillisecondsPerSecond +
         now.tv_nsec / kNanosecondsPerMillisecond;
}

}  // namespace zavdash
