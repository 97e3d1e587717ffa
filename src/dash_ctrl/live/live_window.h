// The live time values: all in ms, all ones for none. They read the playback record and its table
// and change nothing but the handle clock; the caller holds the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/export.h"

namespace zavdash {

inline constexpr uint64_t kNoLiveTime = ~uint64_t{0};

}  // namespace zavdash

extern "C" {

// T0: the time of the first segment of the live presentation, as the table gives it.
ZAVDASH_EXPORT uint64_t DashPb_getT0Tm(uint32_t handle);
// The last reported position.
ZAVDASH_EXPORT uint64_t DashPb_getTxTime(uint32_t handle);
// The position that corresponds to now.
ZAVDASH_EXPORT uint64_t DashPb_getTnTime(uint32_t handle);
// The MPD's time-shift buffer depth cut to whole seconds, in ms; none when it cuts to 0.
ZAVDASH_EXPORT uint64_t DashPb_getTimeShiftBufferDepth(uint32_t handle);
// The oldest time that may still be played.
ZAVDASH_EXPORT uint64_t DashPb_getT00Time(uint32_t handle);
}
