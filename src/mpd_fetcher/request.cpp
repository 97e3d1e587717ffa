// mpd_fecther_add_source: one download of one slot, from its checks to its result. The request
// holds g_fecther_mutex throughout, except while it waits for the thread.
#include <cstring>

#include "mpd_fetcher/download_path.h"
#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_limits.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"
#include "runtime/http_transfer.h"
#include "runtime/tls_settings.h"

namespace zavdash {
namespace {

constexpr size_t kUserAgentPrefixLength = 11;  // "User-Agent:"
constexpr size_t kCookiePrefixLength = 7;      // "Cookie:"

struct Request {
  uint32_t slot;
  char* url;
  const char* user_agent;
  const char* proxy;
  const char* cookie;
  char* path;
  int32_t xlink_index;
};

// The text after a header line's name; null stays null, a line shorter than the name gives "".
const char* after_prefix(const char* line, size_t prefix_length) {
  if (line == nullptr) return nullptr;
  return line + strnlen(line, prefix_length);
}

int refusal_of(const Request& request) {
  if (!g_fecther_ctx.is_launched) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "mpd fecther is not lanchered\n");
    return kFetcherNotLaunched;
  }
  if (request.slot >= kFetcherSlots || g_fecther_ctx.slots[request.slot].file) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "index or fp is not ok\n");
    return kFetchRefused;
  }
  g_fecther_timeout[request.slot] = kDefaultStallTimeoutSeconds;
  if (request.url == nullptr || request.path == nullptr ||
      strnlen(request.url, kFetchUrlBytes) == kFetchUrlBytes) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "url or file path is not ok\n");
    return kFetchRefused;
  }
  return kFetchDone;
}

TransferPlan plan_for(const Request& request, CURL* easy, const TlsSettings& tls) {
  TransferPlan plan;
  plan.url = request.url;
  plan.user_agent = after_prefix(request.user_agent, kUserAgentPrefixLength);
  plan.proxy = request.proxy;
  plan.cookie = after_prefix(request.cookie, kCookiePrefixLength);
  plan.connect_timeout_s = kFetchConnectTimeoutSeconds;
  plan.overall_timeout_s = kFetchTimeLimitSeconds;
  plan.max_body_bytes = kFetchByteLimit;
  plan.max_redirects = kFetchMaxRedirects;
  plan.tls = &tls;
  plan.write_function = &mpd_fecther_http_body_write;
  plan.write_data = easy;
  plan.header_function = &mpd_fecther_http_header_write;
  plan.header_data = easy;
  plan.progress_function = &mpd_fecther_http_progress;
  plan.progress_data = easy;
  plan.private_data = easy;
  return plan;
}

// Gives the slot its transfer and the thread the word that it waits.
void hand_over(uint32_t index, std::unique_ptr<DownloadFile> file, EasyHandle easy) {
  FetcherSlot& slot = g_fecther_ctx.slots[index];
  slot.file = std::move(file);
  slot.easy_handle = std::move(easy);
  slot.result = 0;
  slot.posted = false;
  slot.is_redirect = 0;
  slot.body_bytes = 0;
  slot.write_failed = false;
  slot.last_dlnow = 0;
  slot.last_progress_time = monotonic_ms();
  slot.is_stop = 0;
  slot.is_alive = 1;
  slot.handed_over = true;
  ++downloading;
  wake_fetcher_thread();
}

bool start_transfer(const Request& request) {
  std::unique_ptr<DownloadFile> file;
  if (make_download_path(request.path, kFetchPathBytes, request.slot, request.xlink_index))
    file = DownloadFile::create(request.path);
  if (!file) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "file open error\n");
    return false;
  }
  g_fecther_ctx.slots[request.slot].is_waiting = 1;
  EasyHandle easy(curl_easy_init());
  if (!easy) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "easy curl init is not ok\n");
    return false;
  }
  FETCHER_LOG_INFO(kAddSourceFunction, "create curl easy handle ok\n");
  const TlsSettings tls = playback_tls(request.slot);
  set_up_transfer(easy.get(), plan_for(request, easy.get(), tls), TransferLogStyle::kFetcher);
  hand_over(request.slot, std::move(file), std::move(easy));
  return true;
}

void wait_for_thread(std::unique_lock<std::mutex>& lock, uint32_t index) {
  FETCHER_LOG_INFO(kAddSourceFunction, "dash ctrl main thread wait for mpd fetcher done ....\n");
  g_fecther_slot_cond[index].wait(lock, [index] { return g_fecther_ctx.slots[index].posted; });
  FETCHER_LOG_INFO(kAddSourceFunction, "mpd fetcher done, relase resource ....\n");
}

// An MPD request that was redirected hands the final URL back; an xlink request never does.
bool hand_back_final_url(const Request& request, FetcherSlot& slot) {
  if (request.xlink_index != kMpdXlinkIndex || !slot.is_redirect) return true;
  slot.is_redirect = 0;
  if (!slot.redirect_fits) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "redirect url is too long\n");
    return false;
  }
  const size_t length = std::strlen(slot.redirect_url);
  std::memset(request.url, 0, kFetchUrlBytes);
  std::memcpy(request.url, slot.redirect_url, length);
  FETCHER_LOG_MAIN(kAddSourceFunction, "url: %s %d\n", request.url, static_cast<int>(length));
  return true;
}

// A complete document replaces the file; anything else leaves the previous one as it was.
bool save_download(FetcherSlot& slot, bool complete) {
  FETCHER_LOG_INFO(kAddSourceFunction, "remove file handle\n");
  const std::unique_ptr<DownloadFile> file = std::move(slot.file);
  return complete && file->commit();
}

int collect_result(const Request& request) {
  FetcherSlot& slot = g_fecther_ctx.slots[request.slot];
  const int32_t result = slot.result;
  // Only a request that succeeded hands its final URL back: a failed refresh must not move the
  // MPD URL.
  bool done = result == MPD_FECTHER_ERROR_END && hand_back_final_url(request, slot);
  FETCHER_LOG_INFO(kAddSourceFunction, "remove curl handle start  %u \n", request.slot);
  slot.easy_handle.reset();
  FETCHER_LOG_INFO(kAddSourceFunction, "remove curl handle end \n");
  done = save_download(slot, done);
  --downloading;
  g_fecther_cond.notify_all();
  slot.result = 0;
  if (done) {
    FETCHER_LOG_INFO(kAddSourceFunction, "return ok ... \n");
    return kFetchDone;
  }
  FETCHER_LOG_ERROR(kAddSourceFunction, "add source result is %d\n", result);
  return kFetchFailed;
}

int add_source(const Request& request) {
  std::unique_lock<std::mutex> lock(g_fecther_mutex);
  const int refusal = refusal_of(request);
  if (refusal != kFetchDone) return refusal;
  if (!start_transfer(request)) return kFetchFailed;
  wait_for_thread(lock, request.slot);
  return collect_result(request);
}

}  // namespace
}  // namespace zavdash

extern "C" int mpd_fecther_add_source(uint32_t slot, char* url, const char* user_agent,
                                      const char* proxy, const char* cookie, char* path,
                                      int32_t xlink_index) {
  try {
    return zavdash::add_source({slot, url, user_agent, proxy, cookie, path, xlink_index});
  } catch (...) {
    DASH_LOG_ERROR("add source failed\n");
    return zavdash::kFetchFailed;
  }
}
