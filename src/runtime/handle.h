// The handle check and the per-handle start-play flag. Safe on any thread.
#pragma once

#include <cstdint>

namespace zavdash {

// A handle names one of the module's four playbacks: 0 to kHandleCount - 1.
inline constexpr uint32_t kHandleCount = 4;

}  // namespace zavdash

extern "C" {

// 0 for a handle below 4; else 1, with the error line "invalid handle".
uint32_t IZavDashPb_Invalid_Handle(uint32_t handle);
// The handle's start-play flag, 0 at process start. 0 for a handle that names no playback.
uint32_t IZavDashPb_ReadStartPlayFlag(uint32_t handle);
// Stores the low 8 bits of `value` as the handle's start-play flag; ignored for a handle that names
// no playback.
void IZavDashPb_SetStartPlayFlag(uint32_t handle, uint32_t value);
}
