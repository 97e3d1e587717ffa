// Seeking by period: an offset inside the period with a given id, and the presentation time
// that lies before that period.
#include <algorithm>
#include <cstring>

#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/operation_frame.h"
#include "dash_table/table.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavdash/dash_module.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr uint32_t kSeekableStatuses =
    statuses({kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused});

// A live target lies inside the seek window, in the time base of the positions. With a
// SegmentTimeline the next refresh is brought forward to come before the target needs it.
uint64_t live_target(uint32_t handle, uint64_t target_ms) {
  const uint64_t start = DashPb_getSeekStartTime(handle);
  const uint64_t end = DashPb_getSeekEndTime(handle);
  DASH_LOG_INFO_AS("IZavDashPb_Ctrl_SetPeriodOffset", "start time is :%lld, end time is: %lld.\n",
                   static_cast<long long>(start), static_cast<long long>(end));
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  target_ms = std::min(std::max(target_ms, start), end);
  target_ms = target_ms > playback.position_offset ? target_ms - playback.position_offset : 0;
  bring_refresh_forward(handle, end, target_ms, "IZavDashPb_Ctrl_SetPeriodOffset", LogKind::kInfo);
  return target_ms;
}

struct SeekFlags {
  uint8_t is_seeking, is_period_offset_seek;
};

constexpr uint32_t kInbandEndReached = 1;

// Written before the back-end can report the seek done; Seek's resets of the end flags, the
// streams that an in-band message ended included.
SeekFlags mark_period_seek(uint32_t handle, dash_ctrl_handle& playback) {
  for (uint32_t& word : g_dash_live_update[handle].inband_end) {
    if (word != kInbandEndReached) continue;
    word = 0;
    DASH_LOG_MAIN_AS("IZavDashPb_Ctrl_SetPeriodOffset", "seek other time\n");
  }
  const SeekFlags before{playback.is_seeking, playback.is_period_offset_seek};
  playback.is_stream_inactive = 0;
  playback.is_eos = 0;
  playback.download_error = 0;
  playback.no_base_url_left = 0;
  playback.is_seeking = 1;
  playback.is_period_offset_seek = 1;
  return before;
}

}  // namespace
}  // namespace zavdash

using zavdash::OperationFrame;

extern "C" {

uint32_t IZavDashPb_Ctrl_SetPeriodOffset(uint32_t handle, const char* periodId, uint64_t offsetMs) {
  DASH_LOG_MAIN("handle = %d\n", static_cast<int>(handle));
  const OperationFrame frame(__func__, handle);
  if (frame.refused()) return frame.result();
  if (periodId == nullptr || periodId[0] == '\0') {
    DASH_LOG_INFO("period id is NULL \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  IZAV_DASH_PERIOD_T* period = nullptr;
  if (IZavDashPb_Table_getPeriodByPeroidId(handle, periodId, &period) != 0) {
    DASH_LOG_INFO("period id is error %s \n", periodId);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  dash_ctrl_handle& playback = frame.playback();
  if (playback.hanle_status > zavdash::kStatusStopped ||
      ((1u << playback.hanle_status) & zavdash::kSeekableStatuses) == 0) {
    DASH_LOG_ERROR("DashPlayer SetPeriodOffset error status\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  uint64_t target = zavdash::saturating_add(offsetMs, period->u8StartTimeMs);
  if (playback.is_dynamic != 0) target = zavdash::live_target(handle, target);
  const zavdash::SeekFlags before = zavdash::mark_period_seek(handle, playback);
  const uint32_t player = playback.pbHandle, generation = playback.generation;
  frame.lock().release();
  if (IZavPb_Ctrl_TimeSeek64(player, target) != zavdash::kBackEndOk) {
    DASH_LOG_ERROR("seek SetPeriodOffset lorq error\n");
    frame.lock().reacquire();
    if (playback.generation == generation) {
      playback.is_seeking = before.is_seeking;
      playback.is_period_offset_seek = before.is_period_offset_seek;
    }
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_INFO("DashPlayer SetPeriodOffset OK!! enter handle = %d, time = %llu\n",
                static_cast<int>(handle), static_cast<unsigned long long>(target));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetBBPeriodTIme(uint32_t handle, const char* periodId, uint64_t* timeMs) {
  DASH_LOG_MAIN("handle = %d\n", static_cast<int>(handle));
  const OperationFrame frame(__func__, handle, zavdash::Requires{timeMs});
  if (frame.refused()) return frame.result();
  if (periodId == nullptr || periodId[0] == '\0') {
    DASH_LOG_ERROR("period id is NULL \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  IZAV_DASH_PERIOD_T* period = nullptr;
  if (IZavDashPb_Table_getPeriodByPeroidId(handle, periodId, &period) != 0) {
    DASH_LOG_ERROR("period id is error %s \n", periodId);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  if (IZavDashPb_Table_getBBPeriodTime(handle, periodId, timeMs) != 0) {
    DASH_LOG_ERROR("get time before base period failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_INFO("get time before base period %llu \n", static_cast<unsigned long long>(*timeMs));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
