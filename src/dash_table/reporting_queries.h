// MPD-level values for the control side: the DVB error-reporting URL and probability, and the UTC
// timing URL with the kind of its answer, read from the handle's presentation record.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

namespace zavdash {

// Size of the callers' URL buffers, terminator included.
inline constexpr uint32_t kReportingUrlBufferSize = 1024;

}  // namespace zavdash

extern "C" {

// Copies the reporting URL (at most 1023 characters) into `out`, a zero-filled buffer of 1024
// bytes. 0 copied; 1 the presentation has none (`out` untouched); 4 no `out`, a handle of 4 or
// more, or no table or presentation.
uint32_t IZavDashPb_Table_getReportingUrl(uint32_t handle, char* out);

// `*out` receives the reporting probability (0 without DVB error reporting). 0, else 4.
uint32_t IZavDashPb_Table_getProbability(uint32_t handle, uint32_t* out);

// Copies the UTC timing URL (at most 1023 characters, the last byte of the 1024-byte buffer set to
// 0) into `out` and stores into `*isHead` whether the source answers in a response header. 0
// copied; 1 no URL, no table or no presentation; 10001 a handle of 4 or more or no `out`.
uint32_t DashPb_Table_getUTCTimingUrl(uint32_t handle, char* out, uint8_t* isHead);
}
