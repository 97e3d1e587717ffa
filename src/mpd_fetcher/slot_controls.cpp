// What other threads ask of a running slot: stop it, shorten its stall time-out, wake its caller.
#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"

namespace zavdash {
namespace {

constexpr char kStopFunction[] = "mpd_fecther_stop_download";

void stop_download(uint32_t index) {
  FETCHER_LOG_INFO(kStopFunction, "mpd_fecther_stop_download start\n");
  const std::lock_guard<std::mutex> lock(g_fecther_mutex);
  if (!g_fecther_ctx.is_launched) {
    FETCHER_LOG_ERROR(kStopFunction, "mpd fecther is not lanchered\n");
    return;
  }
  if (index >= kFetcherSlots) {
    FETCHER_LOG_ERROR(kStopFunction, "index or fp is not ok %d\n", static_cast<int32_t>(index));
    return;
  }
  FetcherSlot& slot = g_fecther_ctx.slots[index];
  slot.is_cookie_set = 1;
  slot.is_stop = 1;
  forget_cookie(slot);
  wake_fetcher_thread();
  FETCHER_LOG_MAIN(kStopFunction, "mpd_fecther_stop_download end\n");
}

}  // namespace
}  // namespace zavdash

extern "C" {

int mpd_fecther_stop_download(uint32_t slot) {
  try {
    zavdash::stop_download(slot);
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
  }
  return 0;
}

// The thread works out its next wake-up from the time-outs, so it is woken to see the new one.
void mpd_fecther_set_timeout(uint32_t slot) {
  if (slot >= zavdash::kFetcherSlots) {
    DASH_LOG_ERROR("index or fp is not ok %d\n", static_cast<int32_t>(slot));
    return;
  }
  DASH_LOG_MAIN("set time out for close\n");
  g_fecther_timeout[slot] = 0;
  try {
    const std::lock_guard<std::mutex> lock(zavdash::g_fecther_mutex);
    zavdash::wake_fetcher_thread();
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
  }
}

// A caller may only go on once the thread has let go of its transfer, so its transfer is stopped
// and the thread posts the caller when it has ended it.
void mpd_fecther_sent_sempost(uint32_t slot) {
  if (slot >= zavdash::kFetcherSlots) {
    DASH_LOG_ERROR("index or fp is not ok %d\n", static_cast<int32_t>(slot));
    return;
  }
  DASH_LOG_INFO("set sem post for close\n");
  try {
    const std::lock_guard<std::mutex> lock(zavdash::g_fecther_mutex);
    zavdash::FetcherSlot& waiting = zavdash::g_fecther_ctx.slots[slot];
    if (!waiting.is_waiting) return;
    DASH_LOG_INFO("sem_post to mpd_fecther \n");
    waiting.is_waiting = 0;
    waiting.is_stop = 1;
    zavdash::wake_fetcher_thread();
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
  }
}
}
