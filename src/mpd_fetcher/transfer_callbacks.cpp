// The body and progress callbacks of a fetcher transfer and the slot bookkeeping behind them. They
// run inside curl_multi_perform on the fetcher thread, which holds g_fecther_mutex.
#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_limits.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"

namespace zavdash {
namespace {

constexpr int kGoOn = 0;
constexpr int kAbort = 1;
constexpr int64_t kMillisecondsPerSecond = 1000;

// A failed write fails the slot and stops its transfer.
void append_body(FetcherSlot& slot, long code, const char* data, size_t size) {
  if (!slot.is_alive) return;
  if (!is_complete_answer(code)) return end_slot(slot, MPD_FECTHER_ERROR_FAIL);
  if (data == nullptr || size == 0) return;
  if (slot.file && slot.file->append(data, size)) return;
  slot.write_failed = true;
  end_slot(slot, MPD_FECTHER_ERROR_FAIL);
}

// Every answer counts, an error page included; past the limit the slot fails.
bool within_byte_limit(FetcherSlot& slot, size_t size) {
  slot.body_bytes += static_cast<int64_t>(size);
  if (slot.body_bytes <= kFetchByteLimit) return true;
  FETCHER_LOG_ERROR(kBodyWriteFunction, "body over the byte limit %lld\n",
                    static_cast<long long>(kFetchByteLimit));
  end_slot(slot, MPD_FECTHER_ERROR_FAIL);
  return false;
}

// Whole seconds without new bytes, compared unsigned with the slot's stall time-out.
int check_stall(uint32_t index, double dlnow) {
  FetcherSlot& slot = g_fecther_ctx.slots[index];
  const int64_t now_ms = monotonic_ms();
  if (dlnow != slot.last_dlnow) {
    slot.last_dlnow = dlnow;
    slot.last_progress_time = now_ms;
    return kGoOn;
  }
  const uint64_t stalled_s =
      static_cast<uint64_t>(now_ms - slot.last_progress_time) / kMillisecondsPerSecond;
  if (stalled_s <= static_cast<uint32_t>(g_fecther_timeout[index].load())) return kGoOn;
  FETCHER_LOG_ERROR(kProgressFunction, "progress timeout\n");
  return kAbort;
}

}  // namespace
}  // namespace zavdash

extern "C" {

int mpd_fecther_notify(int32_t action, long code, const char* data, size_t size, CURL* easy) {
  const int index = mpd_get_handle_by_curl(easy);
  if (index < 0) {
    DASH_LOG_ERROR("notify error\n");
    return 0;
  }
  zavdash::FetcherSlot& slot = zavdash::g_fecther_ctx.slots[index];
  if (action == MPD_FETCHER_DATA) {
    zavdash::append_body(slot, code, data, size);
  } else {
    zavdash::end_slot(slot, action);
  }
  return 0;
}

// The body of an answer with another status than 200 or 206 fails its slot but is read to its end,
// within the byte and time limits, so that its transfer ends as an answer. Only a failed write or
// the byte limit stops the transfer here.
size_t mpd_fecther_http_body_write(char* data, size_t size, size_t nmemb, void* easy) {
  const size_t bytes = size * nmemb;
  CURL* const handle = static_cast<CURL*>(easy);
  const int index = mpd_get_handle_by_curl(handle);
  if (index < 0) {
    DASH_LOG_ERROR("mpd_get_handle_by_curl error\n");
    return bytes;
  }
  zavdash::FetcherSlot& slot = zavdash::g_fecther_ctx.slots[index];
  if (!zavdash::within_byte_limit(slot, bytes)) return 0;
  const long code = zavdash::response_code_of(handle);
  if (zavdash::is_complete_answer(code) && bytes > 0) {
    mpd_fecther_notify(MPD_FETCHER_DATA, code, data, bytes, handle);
  } else {
    zavdash::end_slot(slot, MPD_FECTHER_ERROR_FAIL);
    DASH_LOG_ERROR("body write error\n");
  }
  return slot.write_failed ? 0 : bytes;
}

int mpd_fecther_http_progress(void* easy, double, double dlnow, double, double) {
  using zavdash::g_fecther_ctx;
  // A slot that has already failed goes on like any other: its error page is read to its end.
  const int index = mpd_get_handle_by_curl(static_cast<CURL*>(easy));
  if (index >= 0 && g_fecther_ctx.slots[index].is_stop) {
    DASH_LOG_ERROR("progress terminate!\n");
    return zavdash::kAbort;
  }
  if (g_fecther_ctx.is_exit) {
    DASH_LOG_ERROR("progress exit\n");
    return zavdash::kAbort;
  }
  if (index < 0) {
    DASH_LOG_ERROR("progress error\n");
    return zavdash::kAbort;
  }
  return zavdash::check_stall(static_cast<uint32_t>(index), dlnow);
}
}
