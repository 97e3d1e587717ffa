#include "mpd_fetcher/transfer_end.h"

#include <cstdio>

#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"

namespace zavdash {
namespace {

constexpr long kStatusForbidden = 403;

void keep_ip_address(CURL* easy) {
  char* address = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr)
    return;
  std::snprintf(g_fecther_ctx.ip_address, kIpAddressBytes, "%s", address);
}

// Only 200 and 206 deliver a document; any other status is a failure, with or without a body.
int32_t end_of_answer(CURL* easy, long code) {
  FETCHER_LOG_INFO(kThreadFunction, "notify MPD_FECTHER_ERROR_END, %d\n", static_cast<int>(code));
  if (code != kStatusForbidden) keep_ip_address(easy);
  if (is_complete_answer(code)) return MPD_FECTHER_ERROR_END;
  FETCHER_LOG_ERROR(kThreadFunction, "notify CURLE ERROR, %d\n", static_cast<int>(code));
  return MPD_FECTHER_ERROR_FAIL;
}

int32_t end_of_failure(CURLcode result, long code) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      FETCHER_LOG_ERROR(kThreadFunction, "notify CURLE_OPERATION_TIMEDOUT, %d\n",
                        static_cast<int>(code));
      break;
    case CURLE_COULDNT_CONNECT:
      FETCHER_LOG_ERROR(kThreadFunction, "notify CURLE_COULDNT_CONNECT, %d\n",
                        static_cast<int>(code));
      break;
    default:
      FETCHER_LOG_ERROR(kThreadFunction, "notify MPD_FECTHER_ERROR_FAIL, error type is %d\n",
                        static_cast<int>(result));
      break;
  }
  return MPD_FECTHER_ERROR_FAIL;
}

// After redirects, the caller is owed the URL that the document finally came from.
void keep_final_url(FetcherSlot& slot, CURL* easy) {
  long redirects = 0;
  char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects <= 0)
    return;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
      effective == nullptr)
    return;
  const int length = std::snprintf(slot.redirect_url, kFetchUrlBytes, "%s", effective);
  slot.redirect_fits = length >= 0 && static_cast<size_t>(length) < kFetchUrlBytes;
  slot.is_redirect = 1;
}

void finish_transfer(CURLM* multi, CURL* easy, CURLcode result) {
  const long code = response_code_of(easy);
  const int32_t action =
      result == CURLE_OK ? end_of_answer(easy, code) : end_of_failure(result, code);
  const int index = mpd_get_handle_by_curl(easy);
  if (index >= 0) keep_final_url(g_fecther_ctx.slots[index], easy);
  mpd_fecther_notify(action, code, nullptr, 0, easy);
  curl_multi_remove_handle(multi, easy);
  if (index >= 0) post_slot(static_cast<uint32_t>(index));
}

}  // namespace

void finish_done_transfers(CURLM* multi) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message does not survive the removal of its easy handle.
    CURL* const easy = message->easy_handle;
    const CURLcode result = message->data.result;
    finish_transfer(multi, easy, result);
  }
}

}  // namespace zavdash
