// The one place that sets up a libcurl transfer of the module: the MPD and xlink downloads, the
// trusted-time request and the DVB error report all go through set_up_transfer.
//
// Every transfer speaks only http and https (redirects included), never raises signals, resolves
// to IPv4 only, and is bounded in time and bytes. TLS settings are applied to every https URL.
// libcurl's verbose output reaches the debug log without cookies or credentials.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>

#include "runtime/tls_settings.h"

namespace zavdash {

// An easy handle that is cleaned up with its owner.
struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// Runs curl_global_init once. Init calls it before it starts any thread; the transfer users call
// it too, so that they also work alone.
void initialise_http_once();

// Which family of texts reports an option that libcurl refuses.
enum class TransferLogStyle {
  kFetcher,      // "set CURLOPT_URL error"
  kTrustedTime,  // "fail to setopt URL!"
  kReport,       // "CURLOPT_URL fail, ret = 3."; no lines of the TLS set-up
};

// What one transfer needs. Null pointers and zero values leave the option unset.
struct TransferPlan {
  const char* url = nullptr;
  const char* user_agent = nullptr;  // the bare agent text, without "User-Agent:"
  const char* proxy = nullptr;       // handed to libcurl unchanged; never logged
  const char* cookie = nullptr;      // the bare cookie text, without "Cookie:"; never logged
  bool head_request = false;         // HEAD without a body, on a connection of its own
  long connect_timeout_s = 0;
  long overall_timeout_s = 0;        // the whole transfer, connection included
  int64_t max_body_bytes = 0;        // larger announced bodies are refused up front
  long max_redirects = 0;            // also turns following redirects on
  const TlsSettings* tls = nullptr;  // applied when the URL is https
  curl_write_callback write_function = nullptr;
  void* write_data = nullptr;
  curl_write_callback header_function = nullptr;
  void* header_data = nullptr;
  curl_progress_callback progress_function = nullptr;  // also turns progress calls on
  void* progress_data = nullptr;
  void* private_data = nullptr;
};

// Sets the plan's options on `easy`. A refused option is logged in the given style and the set-up
// goes on, as libcurl then simply goes without it. Returns false when the URL is refused; in the
// report's style also when verbose output, the GET method or IPv4-only resolution is refused, as
// the report is then not sent.
bool set_up_transfer(CURL* easy, const TransferPlan& plan, TransferLogStyle style);

}  // namespace zavdash
