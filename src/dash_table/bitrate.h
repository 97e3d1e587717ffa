// The bit-rate selection of a playback: chooses the video adaptation set, the quality to start
// with, and on every video segment request the bandwidth to ask for (at most two levels up at a
// time, straight down, and not down at all while the buffer holds enough). Also answers whether
// audio has several qualities and what buffer size to configure.
//
// The two lookups answer 0 done; 1 no table or no resolution record; 5 out of memory; 10001 a
// missing output; 10002 no presentation; 10003 no period with tracks; 10004 that period has no
// video adaptation set.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/lookup_record.h"

extern "C" {

// Chooses the video set and rebuilds the resolution table when needed. When `startFlag` or
// `atOpen` is non-zero, reports the starting quality: `*resolution` ← width << 16 | height (low
// 16 bits), `*sar` ← its pixel aspect; a `startFlag` above `atOpen` clears the start-play flag.
// Null outputs are not written.
uint32_t IZavDashPb_Table_Lookup_Bitrate(uint32_t handle, uint32_t startFlag, uint32_t atOpen,
                                         uint32_t* resolution, uint32_t* sar);
// `*bitrate` in: the wanted bandwidth; out: the bandwidth to request. `*maxRate` out: that
// quality's maximum playout rate. Opening (`startFlag` or `atOpen` non-zero) gives the starting
// quality; a segment request moves from the quality last chosen by the lookup.
uint32_t IZavDashPb_Table_Lookup_Bitrate_UserSelect(uint32_t handle, uint32_t startFlag,
                                                    uint32_t atOpen, uint64_t* bitrate,
                                                    double* maxRate);
// 1 when an audio set of the first period with audio has more than one representation, else 0.
uint32_t IZavDashPb_Table_isAudioBandwidthChg(uint32_t handle);
// `*size` ← the lowest video bandwidth × (minimum buffer time in seconds >> 3), as 32 bits; 0
// without a presentation, period or video. 0 done, 4 bad handle, no `size` or no table.
uint32_t IZavDashPb_Table_bufferSize(uint32_t handle, uint32_t* size);
// zavdash::rolling_down_resolution with the fields of the segment lookup's request; a null
// `lookup` changes nothing. Called before IZavDashPb_Table_Lookup_Bitrate_UserSelect.
void DashPb_Table_RollingDownResolution(uint32_t handle, const IZAV_DASH_TABLE_LOOKUP_T* lookup,
                                        uint64_t* bitrate);
}

namespace zavdash {

// The request fields that decide whether a down-switch is held back.
struct RollingDownRequest {
  uint64_t bitrate_bps;           // the player's measured bandwidth
  uint64_t buffer_time_ms;        // buffered media
  uint64_t previous_bitrate_bps;  // bandwidth of the previous request
  uint64_t previous_segment_ms;   // duration of the previous segment
};

// On a down-switch while the buffer holds at least three first segments (12 s to 45 s), turns
// `*bitrate` into the previous bandwidth + 1000, which keeps the previous level.
void rolling_down_resolution(uint32_t handle, const RollingDownRequest& request, uint64_t* bitrate);

}  // namespace zavdash
