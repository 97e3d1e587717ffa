// The MPD fetcher: one thread, "MPD_Fetcher", drives up to four transfers at once, one per slot;
// the slot of a transfer is the playback handle of its caller. A caller starts a transfer with
// mpd_fecther_add_source and is blocked until the thread has ended it.
//
// Locking: every function here takes the fetcher's own mutex itself; none may be called from a
// libcurl callback of the fetcher. Each slot keeps its own stop flag, final URL and cookie, so one
// playback never aborts, redirects or reads the cookie of another.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/export.h"

namespace zavdash {

// Results of mpd_fecther_add_source.
enum FetchResult : int {
  kFetchDone = 0,    // the document is in the file
  kFetchFailed = 1,  // the request or the transfer failed; any previous file is kept
  kFetcherNotLaunched = 3,
  kFetchRefused = 4,  // a bad or busy slot, or a null URL or path
};

inline constexpr uint32_t kFetcherSlots = 4;
// The caller's URL buffer; a final URL that does not fit fails the request.
inline constexpr size_t kFetchUrlBytes = 1024;
// The caller's path buffer.
inline constexpr size_t kFetchPathBytes = 256;
// The xlink index of an MPD request; an index of 0 or more names an xlink element's own file.
inline constexpr int32_t kMpdXlinkIndex = -1;
// The stall time-out that each request gives its slot.
inline constexpr int32_t kDefaultStallTimeoutSeconds = 30;

}  // namespace zavdash

extern "C" {

// How a slot's transfer ended, as stored in its result and passed to mpd_fecther_notify.
enum mpd_fecther_action : int32_t {
  MPD_FETCHER_DATA = 0,        // body bytes to append, not an end
  MPD_FECTHER_ERROR_END = 1,   // ended well
  MPD_FECTHER_ERROR_FAIL = 3,  // failed
};

// Requests in flight: raised when a request hands its transfer to the thread, lowered when the
// request has cleaned it up. The thread does not end while it is above 0.
ZAVDASH_EXPORT extern std::atomic<uint32_t> downloading;
// The stall time-out of each slot in seconds: a transfer that receives nothing for longer is
// aborted. Each request sets its slot to 30; mpd_fecther_set_timeout sets it to 0.
ZAVDASH_EXPORT extern std::atomic<int32_t> g_fecther_timeout[zavdash::kFetcherSlots];

// Starts the fetcher thread and returns once it waits idle, ready for requests. 0 when the fetcher
// runs (also when it already ran), 1 on failure. Initialises libcurl's global state before the
// thread starts; a former thread that is still ending is waited for first.
int mpd_fecther_lancher(void);
// Ends the thread and returns when it has finished, always 0. Running transfers are aborted and
// their requests fail; later requests are refused with 3 until the next launch.
int mpd_fecther_terminate(void);
// Aborts the slot's running transfer and forgets the slot's cookie (its getter then yields 0 and
// null). Other slots are untouched. Always 0.
int mpd_fecther_stop_download(uint32_t slot);
// Sets the slot's stall time-out to 0, so its transfer ends once it has received nothing for a
// second.
void mpd_fecther_set_timeout(uint32_t slot);
// Ends the wait of the slot's caller early: its transfer is aborted and the caller returns 1.
void mpd_fecther_sent_sempost(uint32_t slot);
// A hook that the thread calls as it ends; 0.
int mpd_fecther_release(void);
// The thread body.
void* mpd_fecther_main(void* unused);

// Downloads `url` for `slot` into the file whose path it writes into `path` (kFetchPathBytes):
// "download.mpd<pid>_<slot>" in the download directory, with "_xlink" and up to two hexadecimal
// digits of `xlink_index` when that is 0 or more. The file is replaced only by a complete
// document. `user_agent` and `cookie` are header lines ("User-Agent:..." and "Cookie:..."), sent
// without their prefixes; they and `proxy` may be null. For an MPD request (index -1) that was
// redirected, `url` (kFetchUrlBytes) receives the final URL. Blocks until the transfer has ended.
// Returns a zavdash::FetchResult.
int mpd_fecther_add_source(uint32_t slot, char* url, const char* user_agent, const char* proxy,
                           const char* cookie, char* path, int32_t xlink_index);

// The cookie that the slot's last "Set-Cookie:" header gave, from "Cookie:" on, as a new
// IZavDashPb_malloc'd copy that the caller frees; null after mpd_fecther_stop_download. 0 when
// the slot holds one (or was stopped), 1 for a null argument, a bad slot or no cookie.
int mpd_fetcher_get_cookie(uint32_t slot, char** cookie);
// 0 when a "Date:" header value is held, else 1.
int mpd_fecther_getDatestring_from_header(void);
// Copies the primary IP address of the last finished transfer (at most 21 bytes with its NUL)
// into `out`; 0, or 1 when `out` is null or no address is held.
int mpd_fetcher_get_ipAddreass(char* out);

// The slot whose transfer `easy` is, else -1 (also for null). Call with the fetcher's mutex held.
int mpd_get_handle_by_curl(CURL* easy);
// Slot bookkeeping for the callbacks and the thread: appends data or ends the slot with `action`;
// the first end of a transfer wins. Always 0. Call with the fetcher's mutex held.
int mpd_fecther_notify(int32_t action, long code, const char* data, size_t size, CURL* easy);

// The libcurl callbacks of a fetcher transfer; each gets the transfer's own easy handle as its
// user pointer and runs on the fetcher thread with the fetcher's mutex held.
size_t mpd_fecther_http_body_write(char* data, size_t size, size_t nmemb, void* easy);
int mpd_fecther_http_progress(void* easy, double dltotal, double dlnow, double ultotal,
                              double ulnow);
size_t mpd_fecther_http_header_write(char* line, size_t size, size_t nitems, void* easy);
}
