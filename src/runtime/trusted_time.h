// The trusted UTC time of a timing source: one HTTP(S) GET or HEAD into a file of its own, then a
// scan of the body's first bytes for an ISO date-time or, for a HEAD, the response's Date header.
//
// Each fetch has its own download file and its own header date, so that fetches on several
// threads at once never mix. A fetch blocks its caller for at most the limits it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/tls_settings.h"

namespace zavdash {

// The body bytes that a fetch keeps and scans; the transfer stops after them.
inline constexpr size_t kTrustedTimeScanBytes = 512;
// "YYYY-MM-DDThh:mm:ssZ" and its terminator.
inline constexpr size_t kTimeTextBytes = 21;
// A header value is kept in a buffer of this many bytes.
inline constexpr size_t kHeaderDateTextBytes = 4096;

inline constexpr long kTrustedTimeConnectTimeoutS = 10;
// A timing source answers a few bytes; a source that drips or stays silent is given up after this.
inline constexpr long kTrustedTimeOverallLimitS = 30;
inline constexpr long kTrustedTimeMaxRedirects = 10;

// Bounds of one trusted-time fetch; the tests shorten them.
struct TimeFetchLimits {
  long connect_timeout_s = kTrustedTimeConnectTimeoutS;
  long overall_timeout_s = kTrustedTimeOverallLimitS;
  long max_redirects = kTrustedTimeMaxRedirects;
};

// The Date header of one transfer, filled by IZavDashPb_Write_header.
struct HeaderDate {
  char text[kHeaderDateTextBytes] = {};
  int64_t utc_s = 0;
  bool valid = false;  // a Date header of this transfer parsed to a time after 1970
};

// What one fetch found.
struct TimeFetch {
  uint32_t result = 1;  // 0 when `time_text` holds a date-time
  HeaderDate header_date;
};

// IZavDashPb_Get_FileFromServer with the TLS settings and bounds given; `time_text` receives
// kTimeTextBytes bytes on success.
TimeFetch fetch_time_text(const char* url, char* time_text, bool head_request,
                          const TlsSettings& tls, const TimeFetchLimits& limits);

// IZavDashPb_Get_TrustTime with the TLS settings and bounds given.
uint32_t get_trusted_time(uint64_t* out, const char* url, bool head_request, const TlsSettings& tls,
                          const TimeFetchLimits& limits);

// The first run "YYYY-MM-DDThh:mm:ss" in the NUL-terminated `text` that some character follows;
// null when there is none.
const char* find_time_string(const char* text);

}  // namespace zavdash

extern "C" {

// The trusted UTC seconds of a timing source into `out`: 0 done, 1 failure. A GET takes the first
// date-time of the body; a HEAD takes the Date header of this very transfer. Since no playback is
// named, no playback's TLS settings apply: an https source is verified against the system's CAs.
uint32_t IZavDashPb_Get_TrustTime(uint64_t* out, const char* url, uint8_t isHead);

// Fetches `url` and writes its first date-time into the 21-byte `timeText`; an empty URL gives
// the current UTC time. 0 done, 1 failure. TLS settings as for IZavDashPb_Get_TrustTime.
uint32_t IZavDashPb_Get_FileFromServer(const char* url, char* timeText, uint8_t isHead);

// The body callback of a fetch: appends to the download file `file` (a FILE*) until it holds
// kTrustedTimeScanBytes bytes, then answers short, which stops the transfer.
size_t IZavDashPb_Write_timeInfo(char* data, size_t size, size_t count, void* file);

// The header callback of a fetch; `userdata` is the transfer's HeaderDate. Keeps the value of a
// line that begins with "Date:" (in any case). Always answers size × count.
size_t IZavDashPb_Write_header(char* data, size_t size, size_t count, void* userdata);
}
