// The clock of each playback: anchored once to a trusted UTC time (the MPD's UTC timing source, or
// the local clock), it then runs on the monotonic raw clock, so that a change of the television's
// own clock does not move it.
//
// Locking: each record has a small lock of its own that guards its anchor (start and raw start),
// so that a reader always sees both values of one anchoring. The fetch of the trusted time runs
// before that lock is taken; the lock is held only to publish or to read the two values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/tls_settings.h"
#include "runtime/trusted_time.h"

namespace zavdash {

// A URL of this many characters or fewer cannot name a time source; the local clock is used.
inline constexpr size_t kShortestTimeSourceUrl = 5;

// The two values of one anchoring, in seconds. Zero in either means the clock is not set.
struct ClockAnchor {
  int64_t start_utc_s = 0;  // trusted UTC seconds since 1970 at the anchoring
  int64_t raw_start_s = 0;  // monotonic raw seconds at the same moment
};

}  // namespace zavdash

extern "C" {

// One per handle. Read the anchor through IZavDashPb_time_update or zavdash::clock_anchor. (The
// handle's start-play flag is kept beside the handle check, runtime/handle.h.)
struct IZavDashPb_Time_INFO_T {
  std::mutex anchor_lock;
  zavdash::ClockAnchor anchor;  // guarded by anchor_lock
};

extern IZavDashPb_Time_INFO_T g_time_info[zavdash::kHandleCount];

// Anchors the handle's clock to `url` (a UTC timing source; may be empty or null), fetched with a
// HEAD request when `isHead` is non-zero, else the local clock. Uses the handle's TLS settings.
// Always 0; an invalid handle is logged and ignored.
uint32_t IZavDashPb_time_init(uint32_t handle, const char* url, uint8_t isHead);

// The handle's current trusted UTC seconds into `out`: the trusted start plus the monotonic time
// since the anchoring; the local clock while the clock is not set. Always 0. Cheap: one short
// lock and two clock reads.
uint32_t IZavDashPb_time_update(uint32_t handle, int64_t* out);

// Anchors the handle's clock again. A null `url` is refused (1); a short URL or a failed fetch
// anchors to the local clock; a fetched time is also stored into `out`. Otherwise 0.
ZAVDASH_EXPORT uint32_t IZavDashPb_time_update_fromServer(uint32_t handle, int64_t* out,
                                                          const char* url, uint8_t isHead);
}

namespace zavdash {

// What IZavDashPb_time_init does, with the TLS settings and the bounds given.
void init_clock(uint32_t handle, const char* url, bool head_request, const TlsSettings& tls,
                const TimeFetchLimits& limits);

// The handle's anchor as last published (both zero for an invalid handle).
ClockAnchor clock_anchor(uint32_t handle);

// The trusted time for a raw clock reading: the anchor's start plus the raw seconds since it, or
// `local_now_s` when the anchor is not set or the raw clock reads earlier than the anchoring.
int64_t trusted_seconds_at(const ClockAnchor& anchor, int64_t raw_now_s, int64_t local_now_s);

// Seconds of the monotonic raw clock.
int64_t raw_clock_seconds();

}  // namespace zavdash
