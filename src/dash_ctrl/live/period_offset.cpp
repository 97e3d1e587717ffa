// Seeking by period: an offset inside the period with a given id, and the presentation time
// that lies before that period.
#include <algorithm>
#include <cstring>

#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/table.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavdash/dash_module.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr uint32_t kSeekableStatuses =
    statuses({kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused});

const char kSetPeriodOffset[] = "IZavDashPb_Ctrl_SetPeriodOffset";

// The period with the given id; null, after a line of `kind` in `function`'s name, when the id is
// missing or names no period.
const IZAV_DASH_PERIOD_T* named_period(uint32_t handle, const char* period_id, const char* function,
                                       LogKind kind) {
  if (period_id == nullptr || period_id[0] == '\0') {
    ZAVDASH_LOG(kind, kCtrlTag, function, "period id is NULL \n");
    return nullptr;
  }
  IZAV_DASH_PERIOD_T* period = nullptr;
  if (IZavDashPb_Table_getPeriodByPeroidId(handle, period_id, &period) != 0) {
    ZAVDASH_LOG(kind, kCtrlTag, function, "period id is error %s \n", period_id);
    return nullptr;
  }
  return period;
}

bool seekable(const dash_ctrl_handle& playback) {
  return playback.hanle_status <= kStatusStopped &&
         ((1u << playback.hanle_status) & kSeekableStatuses) != 0;
}

// A live target lies inside the seek window, in the time base of the positions. With a
// SegmentTimeline the next refresh is brought forward to come before the target needs it.
uint64_t live_target(uint32_t handle, uint64_t target_ms) {
  const uint64_t start = DashPb_getSeekStartTime(handle);
  const uint64_t end = DashPb_getSeekEndTime(handle);
  DASH_LOG_INFO_AS(kSetPeriodOffset, "start time is :%lld, end time is: %lld.\n",
                   static_cast<long long>(start), static_cast<long long>(end));
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  target_ms = std::min(std::max(target_ms, start), end);
  target_ms = target_ms > playback.position_offset ? target_ms - playback.position_offset : 0;
  bring_refresh_forward(handle, end, target_ms, kSetPeriodOffset, LogKind::kInfo);
  return target_ms;
}

uint64_t period_target(uint32_t handle, const dash_ctrl_handle& playback,
                       const IZAV_DASH_PERIOD_T& period, uint64_t offset_ms) {
  const uint64_t target = saturating_add(offset_ms, period.u8StartTimeMs);
  return playback.is_dynamic != 0 ? live_target(handle, target) : target;
}

// The back-end call of a period seek, and the flags that a refused one restores.
struct PeriodSeek {
  uint32_t handle;
  uint32_t player;
  uint32_t generation;
  uint64_t target_ms;
  uint8_t is_seeking_before;
  uint8_t is_period_offset_seek_before;
};

// Written before the back-end can report the seek done; Seek's resets of the end flags, the
// streams that an in-band message ended included.
PeriodSeek mark_period_seek(uint32_t handle, dash_ctrl_handle& playback, uint64_t target_ms) {
  clear_inband_ends(handle, kSetPeriodOffset);
  const PeriodSeek seek{handle,    playback.pbHandle,   playback.generation,
                        target_ms, playback.is_seeking, playback.is_period_offset_seek};
  playback.is_stream_inactive = 0;
  playback.is_eos = 0;
  playback.download_error = 0;
  playback.is_seeking = 1;
  playback.is_period_offset_seek = 1;
  return seek;
}

// Without `lock`; a refusal takes it again to restore the flags, unless the record has changed
// hands meanwhile.
bool seek_back_end(const PeriodSeek& seek, ControllerLock& lock) {
  if (IZavPb_Ctrl_TimeSeek64(seek.player, seek.target_ms) == kBackEndOk) return true;
  DASH_LOG_ERROR_AS(kSetPeriodOffset, "seek SetPeriodOffset lorq error\n");
  lock.reacquire();
  dash_ctrl_handle& playback = g_dash_ctrl.handles[seek.handle];
  if (playback.generation == seek.generation) {
    playback.is_seeking = seek.is_seeking_before;
    playback.is_period_offset_seek = seek.is_period_offset_seek_before;
  }
  return false;
}

}  // namespace
}  // namespace zavdash

using zavdash::LogKind;
using zavdash::OperationFrame;

extern "C" {

uint32_t IZavDashPb_Ctrl_SetPeriodOffset(uint32_t handle, const char* periodId, uint64_t offsetMs) {
  DASH_LOG_MAIN("handle = %d\n", static_cast<int>(handle));
  const OperationFrame frame(__func__, handle);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* period =
      zavdash::named_period(handle, periodId, __func__, LogKind::kInfo);
  if (period == nullptr) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  dash_ctrl_handle& playback = frame.playback();
  if (!zavdash::seekable(playback)) {
    DASH_LOG_ERROR("DashPlayer SetPeriodOffset error status\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  const uint64_t target = zavdash::period_target(handle, playback, *period, offsetMs);
  const zavdash::PeriodSeek seek = zavdash::mark_period_seek(handle, playback, target);
  frame.lock().release();
  if (!zavdash::seek_back_end(seek, frame.lock())) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  DASH_LOG_INFO("DashPlayer SetPeriodOffset OK!! enter handle = %d, time = %llu\n",
                static_cast<int>(handle), static_cast<unsigned long long>(target));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetBBPeriodTIme(uint32_t handle, const char* periodId, uint64_t* timeMs) {
  DASH_LOG_MAIN("handle = %d\n", static_cast<int>(handle));
  const OperationFrame frame(__func__, handle, zavdash::Requires{timeMs});
  if (frame.refused()) return frame.result();
  if (zavdash::named_period(handle, periodId, __func__, LogKind::kError) == nullptr)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  if (IZavDashPb_Table_getBBPeriodTime(handle, periodId, timeMs) != 0) {
    DASH_LOG_ERROR("get time before base period failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_INFO("get time before base period %llu \n", static_cast<unsigned long long>(*timeMs));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
