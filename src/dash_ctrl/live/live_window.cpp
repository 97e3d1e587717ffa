#include "dash_ctrl/live/live_window.h"

#include <algorithm>

#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_table/lookup_record.h"
#include "dash_table/segment_timing.h"
#include "dash_table/table.h"
#include "dash_table/timing_queries.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

// The handle clock may read up to this much behind the server's: its whole seconds count from an
// anchor whose fraction is dropped, on a raw clock whose seconds need not begin with the wall
// clock's.
constexpr uint64_t kClockLagMs = 2000;

uint64_t saturating_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

uint64_t seconds_to_ms(uint64_t seconds) {
  return seconds > UINT64_MAX / kMsPerSecond ? UINT64_MAX : seconds * kMsPerSecond;
}

uint64_t handle_now_s(uint32_t handle) {
  int64_t now = 0;
  IZavDashPb_time_update(handle, &now);
  return now > 0 ? static_cast<uint64_t>(now) : 0;
}

// The depth cut towards zero to whole seconds; out-of-range values count as none.
uint64_t depth_whole_seconds(uint32_t handle) {
  const double depth_s = table_facts(handle).time_shift_buffer_depth_s;
  if (!(depth_s >= 1.0) || depth_s >= 1e12) return 0;
  return static_cast<uint64_t>(depth_s);
}

// Where an in-band end of a player stream type limits the window: its track kind.
uint32_t track_kind_of_stream(uint32_t stream_type) {
  if (stream_type == IZAV_PB_CTRL_STREAM_AUDIO) return kTrackAudio;
  if (stream_type == IZAV_PB_CTRL_STREAM_SUBTITLE) return kTrackSubtitle;
  return kTrackVideo;
}

const IZAV_DASH_MPD_T* presentation_of(uint32_t handle) {
  IZAV_DASH_MPD_T* mpd = nullptr;
  if (IZavDashPb_Table_getMPDByIndex(handle, &mpd) != 0) return nullptr;
  return mpd;
}

uint64_t first_period_start_ms(uint32_t handle) {
  const IZAV_DASH_MPD_T* const mpd = presentation_of(handle);
  if (mpd == nullptr || mpd->ptPeriods == nullptr) return 0;
  return mpd->ptPeriods->u8StartTimeMs;
}

// T0 on the time line of the positions, which count from the availability start. The table's T0
// of a dynamic presentation adds the availability start to the first period's start (though not
// to a later first timeline segment); left in, it would put the window decades away.
uint64_t position_t0(uint32_t handle) {
  const uint64_t t0 = DashPb_getT0Tm(handle);
  const IZAV_DASH_MPD_T* const mpd = presentation_of(handle);
  if (t0 == kNoLiveTime || mpd == nullptr || !table_facts(handle).dynamic) return t0;
  const uint64_t period_start_ms = first_period_start_ms(handle);
  const uint64_t with_start =
      saturating_add(timescale_to_ms(mpd->u8AvailabilityStartTime, 1), period_start_ms);
  return t0 == with_start ? period_start_ms : t0;
}

// The oldest position whose segment is still there: a segment stays for the depth after it was
// produced, however far the playback lags the live point, which the positions take from the
// availability start. 0 for a presentation that is not dynamic.
uint64_t oldest_available_position(uint32_t handle, uint64_t depth_ms) {
  const IZAV_DASH_MPD_T* const mpd = presentation_of(handle);
  if (mpd == nullptr || !table_facts(handle).dynamic) return 0;
  const uint64_t since_ms =
      seconds_to_ms(saturating_sub(handle_now_s(handle), mpd->u8AvailabilityStartTime));
  return saturating_sub(saturating_add(since_ms, kClockLagMs), depth_ms);
}

// An in-band end of a stream limits the end to that stream's last request.
uint64_t end_limited_by_inband_end(uint32_t handle, uint64_t end) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[handle];
  for (uint32_t type = 0; type < kPlayerStreamSlots; ++type)
    if (record.inband_end[type] == 1)
      end = std::min(end, playback.last_request_time[track_kind_of_stream(type)]);
  if (playback.presentation_duration != 0) end = std::min(end, playback.presentation_duration);
  return end;
}

}  // namespace
}  // namespace zavdash

using zavdash::kMsPerSecond;
using zavdash::kNoLiveTime;

extern "C" {

ZAVDASH_EXPORT uint64_t DashPb_getT0Tm(uint32_t handle) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kNoLiveTime;
  return IZavDashPb_Table_getT0Tm(handle);
}

uint64_t DashPb_getTxTime(uint32_t handle) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kNoLiveTime;
  return g_dash_ctrl.handles[handle].Tx;
}

uint64_t DashPb_getTimeShiftBufferDepth(uint32_t handle) {
  const uint64_t depth_s = zavdash::depth_whole_seconds(handle);
  return depth_s == 0 ? kNoLiveTime : depth_s * kMsPerSecond;
}

uint64_t DashPb_getTnTime(uint32_t handle) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kNoLiveTime;
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const uint64_t now_s = zavdash::handle_now_s(handle);
  const uint64_t elapsed_s = zavdash::saturating_sub(now_s, playback.play_done_time);
  const uint64_t start =
      zavdash::saturating_add(playback.start_play_time, playback.position_offset);
  const bool undisturbed =
      playback.seek_done_seen == 0 && playback.pause_seen == 0 && playback.underflow_seen == 0;
  if (undisturbed) {
    const uint64_t position = zavdash::saturating_add(playback.Tx, playback.position_offset);
    return position != 0 ? position : start;
  }
  if (playback.first_play_time == 0) return start;
  const uint64_t base = playback.start_play_time != 0 ? start : playback.first_play_time;
  const uint64_t tn = zavdash::saturating_add(base, elapsed_s * kMsPerSecond);
  if (playback.total_duration != 0) return std::min(tn, playback.total_duration);
  return tn;
}

uint64_t DashPb_getT00Time(uint32_t handle) {
  const uint64_t depth = DashPb_getTimeShiftBufferDepth(handle);
  const uint64_t tn = DashPb_getTnTime(handle);
  const uint64_t t0 = zavdash::position_t0(handle);
  DASH_LOG_INFO("u8Timesbd = %llu, u8TnTime = %llu, u8T0Time = %llu.\n",
                static_cast<unsigned long long>(depth), static_cast<unsigned long long>(tn),
                static_cast<unsigned long long>(t0));
  if (depth == kNoLiveTime) {
    const uint64_t first_start = zavdash::first_period_start_ms(handle);
    DASH_LOG_INFO("first period StartTime = %llu\n", static_cast<unsigned long long>(first_start));
    return first_start;
  }
  // Unsigned on purpose: a window reaching back before T0 starts at T0.
  const bool before_t0 = tn - t0 < depth && depth < tn;
  const uint64_t oldest = before_t0 || zavdash::table_facts(handle).segment_timeline
                              ? t0
                              : zavdash::saturating_sub(tn, depth);
  // Tn is where the playback stands, behind the live point: its own depth can reach back past
  // what the origin still has.
  return std::max(oldest, zavdash::oldest_available_position(handle, depth));
}

uint64_t DashPb_getSeekStartTime(uint32_t handle) {
  DASH_LOG_INFO("get SeekStartTime \n");
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kNoLiveTime;
  const uint64_t offset_ms = zavdash::saturating_add(0, g_ntp_offset[handle]) * kMsPerSecond;
  const uint64_t start = zavdash::saturating_add(DashPb_getT00Time(handle), offset_ms);
  // The window never starts after it ends.
  const uint64_t end = DashPb_getSeekEndTime(handle);
  const uint64_t window_start = std::min(start, end);
  DASH_LOG_INFO("SeekStartTime is %llu\n", static_cast<unsigned long long>(window_start));
  return window_start;
}

uint64_t DashPb_getSeekEndTime(uint32_t handle) {
  DASH_LOG_INFO("get SeekEndTime \n");
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kNoLiveTime;
  const uint64_t tn = DashPb_getTnTime(handle);
  const uint64_t t0 = zavdash::position_t0(handle);
  const uint64_t depth_s = zavdash::depth_whole_seconds(handle);
  DASH_LOG_INFO("u8Timesbd = %llu, u8TnTime = %llu, u8T0Time = %llu.\n",
                static_cast<unsigned long long>(depth_s), static_cast<unsigned long long>(tn),
                static_cast<unsigned long long>(t0));
  if (zavdash::table_facts(handle).segment_timeline)
    return zavdash::saturating_add(t0, depth_s * kMsPerSecond);
  if (tn == 0) {
    const IZAV_DASH_MPD_T* const mpd = zavdash::presentation_of(handle);
    const uint64_t start_s = mpd == nullptr ? 0 : mpd->u8AvailabilityStartTime;
    const uint64_t since_s = zavdash::saturating_sub(zavdash::handle_now_s(handle), start_s);
    return zavdash::saturating_sub(since_s * kMsPerSecond, t0);
  }
  return zavdash::end_limited_by_inband_end(handle, tn);
}
}
