/*
 * Turns one trusted UTC reading into a running clock for each handle. An anchoring fetches the
 * time, pairs it with the raw clock and publishes both values under the record's lock; a later
 * reading copies the pair out and adds the raw seconds that have passed. When no source answers,
 * the wall clock takes the place of the fetched time, so the anchor is still replaced. The
 * exported functions at the end wrap this and stop exceptions at the C boundary.
 */
#include "runtime/clock.h"

#include <time.h>

#include <cstring>
#include <limits>

#include "runtime/log.h"
#include "runtime/utc_time.h"

extern "C" {
IZavDashPb_Time_INFO_T g_time_info[zavdash::kHandleCount];
}

namespace zavdash {
namespace {

// The operations whose lines init_clock and the exported wrappers write.
constexpr char kTimeInitFunction[] = "IZavDashPb_time_init";
constexpr char kTimeUpdateFunction[] = "IZavDashPb_time_update";
constexpr char kTimeUpdateFromServerFunction[] = "IZavDashPb_time_update_fromServer";

// The comparison is strict: a text of 5 characters goes to the local clock, one of 6 is fetched.
bool names_time_source(const char* url) {
  return url != nullptr && std::strlen(url) > kShortestTimeSourceUrl;
}

// A plain cast of a value above the int64_t maximum would make the time negative.
int64_t clamp_to_signed(uint64_t seconds) {
  constexpr auto kLatest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(seconds > kLatest ? kLatest : seconds);
}

void publish_anchor(uint32_t handle, const ClockAnchor& anchor) {
  IZavDashPb_Time_INFO_T& record = g_time_info[handle];
  const std::lock_guard<std::mutex> guard(record.anchor_lock);
  record.anchor = anchor;
}

// Fetches the trusted time first and only then publishes it with the raw clock of that moment, so
// that readers see the old anchor or the new one, never a half-written or zeroed one. Answers
// whether the time came from the source.
bool anchor_clock(uint32_t handle, const char* url, bool head_request, const TlsSettings& tls,
                  const TimeFetchLimits& limits, ClockAnchor* anchor) {
  uint64_t trusted_s = 0;
  const bool fetched =
      names_time_source(url) && get_trusted_time(&trusted_s, url, head_request, tls, limits) == 0;
  anchor->start_utc_s = fetched ? clamp_to_signed(trusted_s) : wall_clock_seconds();
  // Read after the fetch has returned, so the seconds spent waiting for the server are not counted
  // as time since the anchoring.
  anchor->raw_start_s = raw_clock_seconds();
  publish_anchor(handle, *anchor);
  return fetched;
}

}  // namespace

int64_t raw_clock_seconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC_RAW, &now);
  return static_cast<int64_t>(now.tv_sec);
}

int64_t trusted_seconds_at(const ClockAnchor& anchor, int64_t raw_now_s, int64_t local_now_s) {
  const bool set = anchor.start_utc_s != 0 && anchor.raw_start_s != 0;
  // With start_utc_s 1000 and raw_start_s 50, a raw reading of 80 gives 80 - 50 + 1000 = 1030; a
  // reading of 40 gives local_now_s.
  if (!set || raw_now_s < anchor.raw_start_s) return local_now_s;
  return raw_now_s - anchor.raw_start_s + anchor.start_utc_s;
}

ClockAnchor clock_anchor(uint32_t handle) {
  // The zeroed anchor counts as not set, so IZavDashPb_time_update answers with the local clock
  // for such a handle.
  if (handle >= kHandleCount) return ClockAnchor{};
  IZavDashPb_Time_INFO_T& record = g_time_info[handle];
  const std::lock_guard<std::mutex> guard(record.anchor_lock);
  return record.anchor;
}

void init_clock(uint32_t handle, const char* url, bool head_request, const TlsSettings& tls,
                const TimeFetchLimits& limits) {
  DASH_LOG_MAIN_AS(kTimeInitFunction, "Time init.\n");
  if (IZavDashPb_Invalid_Handle(handle) != 0) return;
  ClockAnchor anchor;
  anchor_clock(handle, url, head_request, tls, limits, &anchor);
  DASH_LOG_INFO_AS(kTimeInitFunction, "Time init, start time is: %lld,raw time is: %lld.\n",
                   static_cast<long long>(anchor.start_utc_s),
                   static_cast<long long>(anchor.raw_start_s));
}

}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_time_init(uint32_t handle, const char* url, uint8_t isHead) {
  try {
    zavdash::init_clock(handle, url, isHead != 0, zavdash::playback_tls(handle),
                        zavdash::TimeFetchLimits{});
  } catch (...) {
    DASH_LOG_ERROR_AS(zavdash::kTimeInitFunction, "malloc fail.\n");
  }
  return 0;
}

uint32_t IZavDashPb_time_update(uint32_t handle, int64_t* out) {
  const int64_t now_s = zavdash::trusted_seconds_at(
      zavdash::clock_anchor(handle), zavdash::raw_clock_seconds(), zavdash::wall_clock_seconds());
  if (out != nullptr) *out = now_s;
  DASH_LOG_INFO_AS(zavdash::kTimeUpdateFunction, "Time update, current time is: %lld.\n",
                   static_cast<long long>(now_s));
  return 0;
}

uint32_t IZavDashPb_time_update_fromServer(uint32_t handle, int64_t* out, const char* url,
                                           uint8_t isHead) {
  if (url == nullptr) {
    DASH_LOG_ERROR_AS(zavdash::kTimeUpdateFromServerFunction, "Invalid URL.\n");
    return 1;
  }
  if (IZavDashPb_Invalid_Handle(handle) != 0) return 1;
  try {
    zavdash::ClockAnchor anchor;
    const bool fetched =
        zavdash::anchor_clock(handle, url, isHead != 0, zavdash::playback_tls(handle),
                              zavdash::TimeFetchLimits{}, &anchor);
    // After a fallback to the local clock `out` keeps its old value, although the anchor has
    // changed and the result is still 0.
    if (fetched && out != nullptr) *out = anchor.start_utc_s;
  } catch (...) {
    DASH_LOG_ERROR_AS(zavdash::kTimeUpdateFromServerFunction, "malloc fail.\n");
  }
  return 0;
}
}
