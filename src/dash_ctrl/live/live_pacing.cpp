/*
 * Keeps, per handle, the timing that decides when a live record may next be looked at or have its
 * MPD downloaded. Adopting a record resets this timing when the handle's generation has changed;
 * after that, the stored start times are turned into milliseconds still to wait. The period in the
 * shared live record may be lowered for one early refresh, so the MPD's own period is kept here
 * and written back when the attempt ends.
 */
#include "dash_ctrl/live/live_pacing.h"

#include <algorithm>
#include <ctime>

#include "dash_ctrl/controller_state.h"
#include "dash_table/table.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

struct Pacing {
  bool adopted = false;
  uint32_t generation = 0;
  uint64_t own_period_s = 0;
  bool passed = false;
  uint64_t last_pass_ms = 0;
  uint64_t last_refresh_ms = 0;  // the start of the last download of the MPD, or the activation
};

Pacing g_pacing[kHandleCount];

}  // namespace

uint64_t pacing_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void note_own_update_period(uint32_t handle, uint64_t period_s) {
  g_pacing[handle].own_period_s = period_s;
}

void restore_own_update_period(uint32_t handle) {
  g_dash_live_update[handle].update_period = g_pacing[handle].own_period_s;
}

void end_refresh_attempt(uint32_t handle) {
  restore_own_update_period(handle);
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
  record.update_required = 0;
  record.forced_refresh = 0;
  record.emsg_update_asked = 0;
}

void retry_refresh_soon(uint32_t handle) {
  end_refresh_attempt(handle);
  // Comes after the attempt is ended, because that step writes the kept period into the record and
  // would undo the zero.
  g_dash_live_update[handle].update_period = 0;
}

void adopt_record(uint32_t handle) {
  Pacing& pacing = g_pacing[handle];
  const uint32_t generation = g_dash_ctrl.handles[handle].generation;
  if (pacing.adopted && pacing.generation == generation) return;
  // Clearing `passed` as well lets the first pass of a new playback run without waiting on its
  // predecessor's last one.
  pacing = Pacing{};
  pacing.adopted = true;
  pacing.generation = generation;
  pacing.own_period_s = g_dash_live_update[handle].update_period;
  // The opening downloaded the MPD just before it activated the record.
  pacing.last_refresh_ms = pacing_clock_ms();
}

void note_refresh_start(uint32_t handle) { g_pacing[handle].last_refresh_ms = pacing_clock_ms(); }

uint64_t refresh_spacing_left_ms(uint32_t handle, uint64_t period_s, bool requested) {
  // With a period of 5 s and a start 3200 ms ago, 1800 ms are left; requested, the least is 1000
  // ms and nothing is left. The inner minimum keeps the multiplication from overflowing.
  const uint64_t least_ms =
      requested ? kLeastPassSpacingMs
                : std::max(kLeastPassSpacingMs,
                           std::min(period_s, UINT64_MAX / kMsPerSecond) * kMsPerSecond);
  const uint64_t since = pacing_clock_ms() - g_pacing[handle].last_refresh_ms;
  return since >= least_ms ? 0 : least_ms - since;
}

void note_pass(uint32_t handle) {
  g_pacing[handle].passed = true;
  g_pacing[handle].last_pass_ms = pacing_clock_ms();
}

uint64_t pass_spacing_left_ms(uint32_t handle) {
  const Pacing& pacing = g_pacing[handle];
  if (!pacing.passed) return 0;
  const uint64_t since = pacing_clock_ms() - pacing.last_pass_ms;
  return since >= kLeastPassSpacingMs ? 0 : kLeastPassSpacingMs - since;
}

void bring_refresh_forward(uint32_t handle, uint64_t end_ms, uint64_t target_ms,
                           const char* function, LogKind kind) {
  if (!table_facts(handle).segment_timeline) return;
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
  const uint64_t end_s = end_ms / kMsPerSecond, target_s = target_ms / kMsPerSecond;
  const uint64_t lead_s = end_s > target_s ? end_s - target_s : 0;
  // An end of 65000 ms and a target of 61500 ms give 65 - 61 = 4 s of lead; a period of 10 s then
  // drops to 3 s, while one of 4 s or less stays.
  if (record.active == 0 || lead_s >= record.update_period) return;
  record.update_period = lead_s > 1 ? lead_s - 1 : 0;
  pthread_cond_signal(&g_dash_live_cond);
  ZAVDASH_LOG(kind, kCtrlTag, function, "update time modify to :%lld.\n",
              static_cast<long long>(lead_s));
}

}  // namespace zavdash
