/*
 * Performs blocking HTTP downloads into memory with a reused libcurl handle. A fetch sets the
 * request's options, runs the transfer while two callbacks collect the body and watch the abort
 * flag, then reads status, local address and time into the result. A failed transfer shows as
 * `transferred` being false, and the part of the body that had arrived stays in the result. The
 * calls of one object share its handle, so they must not overlap.
 */
#include "http_fetch.h"

#include <chrono>
#include <memory>

namespace zavpb {
namespace {

struct Transfer {
  std::string* body;
  const std::atomic<bool>* abort;
};

// Taking fewer bytes than offered makes libcurl end the transfer with a write error, so a body
// past the limit fails instead of being cut.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->body->size() + bytes > kSegmentSizeLimitBytes) return 0;
  transfer->body->append(data, bytes);
  return bytes;
}

// A non-zero answer makes libcurl abandon the transfer, and perform returns an error.
int check_abort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
};

// The handle keeps its connection between requests; only the request's options change.
void prepare_request(CURL* easy, const std::string& url, Transfer& transfer) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for timeouts, which would not suit a process with many
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTransferTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  // libcurl does not call the progress callback unless this is switched off.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, check_abort);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
}

void apply_settings(CURL* easy, const HttpSettings& settings, HeaderList& headers) {
  for (const std::string& line : settings.headers)
    headers.list = curl_slist_append(headers.list, line.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(easy, CURLOPT_PROXY, settings.proxy.empty() ? "" : settings.proxy.c_str());
  if (!settings.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file.c_str());
}

// Bounds are inclusive: 0 and 499 give "0-499", which is 500 bytes. Without a range the option is
// set to null, or the reused handle would repeat the last one.
void apply_range(CURL* easy, const ByteRange* range, std::string& text) {
  text.clear();
  if (range != nullptr) text = std::to_string(range->first) + "-" + std::to_string(range->last);
  curl_easy_setopt(easy, CURLOPT_RANGE, text.empty() ? nullptr : text.c_str());
}

uint64_t microseconds_since(std::chrono::steady_clock::time_point begin) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - begin)
                                   .count());
}

// The status, the local address and whether the transfer ended well.
void read_outcome(CURL* easy, CURLcode code, FetchResult& result) {
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.http_status);
  char* local_ip = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_LOCAL_IP, &local_ip) == CURLE_OK && local_ip != nullptr)
    result.local_ip = local_ip;
  // An HTTP error status still counts as transferred; the caller judges the status.
  result.transferred = code == CURLE_OK;
}

}  // namespace

HttpFetcher::HttpFetcher() : easy_(curl_easy_init()) {}

HttpFetcher::~HttpFetcher() { curl_easy_cleanup(easy_); }

FetchResult HttpFetcher::fetch(const std::string& url, const ByteRange* range,
                               const HttpSettings& settings, const std::atomic<bool>& abort) {
  FetchResult result;
  // Without a handle the default result already says that nothing was transferred.
  if (easy_ == nullptr) return result;
  Transfer transfer{&result.body, &abort};
  HeaderList headers;
  std::string range_text;
  prepare_request(easy_, url, transfer);
  apply_settings(easy_, settings, headers);
  apply_range(easy_, range, range_text);
  const auto begin = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(easy_);
  result.elapsed_us = microseconds_since(begin);
  read_outcome(easy_, code, result);
  // The handle must not keep pointers into this call's locals.
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, nullptr);
  return result;
}

}  // namespace zavpb
