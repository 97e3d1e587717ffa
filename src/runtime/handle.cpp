#include "runtime/handle.h"

#include <atomic>

#include "runtime/log.h"

namespace {

// Written and read without a lock by the open and close operations, the control thread and the
// bit-rate selection; each access is one whole byte.
std::atomic<uint8_t> g_start_play_flag[zavdash::kHandleCount];

bool names_playback(uint32_t handle) { return handle < zavdash::kHandleCount; }

}  // namespace

extern "C" {

uint32_t IZavDashPb_Invalid_Handle(uint32_t handle) {
  if (names_playback(handle)) return 0;
  DASH_LOG_ERROR("invalid handle\n");
  return 1;
}

uint32_t IZavDashPb_ReadStartPlayFlag(uint32_t handle) {
  if (!names_playback(handle)) return 0;
  return g_start_play_flag[handle].load(std::memory_order_relaxed);
}

void IZavDashPb_SetStartPlayFlag(uint32_t handle, uint32_t value) {
  if (!names_playback(handle)) return;
  g_start_play_flag[handle].store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}
}
