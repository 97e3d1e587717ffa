// Seek: moves a playing, paused or pre-buffering playback; while stopped it keeps the position
// for the next Play. For a live presentation the target is held inside the seek window.
#include <chrono>
#include <thread>

#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/live_window.h"
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/event_queries.h"
#include "dash_table/lookup_record.h"
#include "dash_table/segment_timing.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr uint32_t kCustomerCaseLiveEnd = 36;
constexpr auto kRefreshPollStep = std::chrono::milliseconds(10);
// The forced refresh is a download of the fetcher, whose stalls end after 30 s; this bounds the
// wait for it generously.
constexpr auto kForcedRefreshLimit = std::chrono::seconds(60);

const char kSeek[] = "IZavDashPb_Ctrl_Seek";

struct SeekFlags {
  uint8_t is_seeking;
  uint8_t is_pb_paused;
  uint8_t is_stream_inactive;
};

bool carries_inband_events(uint32_t handle, const EntryIds& ids) {
  uint32_t found = 0;
  uint32_t count = 0;
  return IZavDashPb_Table_GetCurrentInbandEvent(handle, static_cast<int32_t>(ids.period), ids.set,
                                                ids.representation, kTrackVideo, &found, &count,
                                                nullptr) == 0 &&
         found == 1;
}

// Asks the live refresh thread for a refresh now and waits, with the mutex open between the
// tests, until it has tried. The seek flag is up from here on; the caller has kept the value it
// restores when the seek is refused. The caller holds `lock`.
void force_refresh(const PlaybackTicket& ticket, ControllerLock& lock) {
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[ticket.handle];
  g_dash_ctrl.handles[ticket.handle].is_seeking = 1;
  live.update_required = 1;
  live.update_period = 0;
  pthread_cond_signal(&g_dash_live_cond);
  DASH_LOG_MAIN_AS(kSeek, "dynamic, seek to end handle \n");
  const auto deadline = std::chrono::steady_clock::now() + kForcedRefreshLimit;
  while (live.update_required != 0 && still_current(ticket) &&
         std::chrono::steady_clock::now() < deadline) {
    lock.release();
    std::this_thread::sleep_for(kRefreshPollStep);
    lock.reacquire();
  }
}

// A live seek target and the end of the seek window that it was held to.
struct WindowTarget {
  uint64_t end;
  uint64_t target;
};

WindowTarget held_inside_window(uint32_t handle, uint64_t time_ms) {
  const uint64_t start = DashPb_getSeekStartTime(handle);
  const uint64_t end = DashPb_getSeekEndTime(handle);
  DASH_LOG_MAIN_AS(kSeek, "start time is :%lld, end time is: %lld.\n",
                   static_cast<long long>(start), static_cast<long long>(end));
  return {end, time_ms < start ? start : (time_ms > end ? end : time_ms)};
}

// The current segment duration, which a target at the live end keeps away from the end; 0 when
// the table has none.
uint64_t live_end_delay(uint32_t handle) {
  uint64_t delay = 0;
  if (IZavDashPb_Table_GetSegmentDuration(handle, &delay) != 0) return 0;
  DASH_LOG_INFO_AS(kSeek, "current seg dur(%llu), need delay(%llu) \n",
                   static_cast<unsigned long long>(delay), static_cast<unsigned long long>(delay));
  return delay;
}

// In the live-end customer case, a target less than a segment from the end of a video stream with
// in-band events waits for a refresh, and then goes one segment before the new end.
bool needs_fresh_end(uint32_t handle, const EntryIds& ids, const WindowTarget& aim,
                     uint64_t delay) {
  const int64_t gap = static_cast<int64_t>(static_cast<uint32_t>(aim.end)) -
                      static_cast<int64_t>(static_cast<uint32_t>(aim.target));
  const uint64_t distance = static_cast<uint64_t>(gap < 0 ? -gap : gap);
  return carries_inband_events(handle, ids) && delay > distance &&
         g_dash_ctrl.handles[handle].customer_case == kCustomerCaseLiveEnd;
}

WindowTarget before_fresh_end(uint32_t handle, uint64_t delay) {
  const uint64_t end = DashPb_getSeekEndTime(handle);
  const WindowTarget aim{end, end - delay};
  DASH_LOG_MAIN_AS(kSeek, "adjust seek time is :%lld, end time is: %lld.\n",
                   static_cast<long long>(aim.target), static_cast<long long>(aim.end));
  return aim;
}

// The target inside the live window. Under `lock`, which it opens for the current ids and the
// forced refresh; once the playback is gone it touches neither the table nor the live record.
uint64_t live_target(const PlaybackTicket& ticket, uint64_t time_ms, ControllerLock& lock) {
  const uint32_t handle = ticket.handle;
  WindowTarget aim = held_inside_window(handle, time_ms);
  const uint64_t delay = live_end_delay(handle);
  const EntryIds ids = read_current_ids(handle, IZAV_PB_CTRL_STREAM_VIDEO, lock);
  if (!still_current(ticket)) return aim.target;
  if (needs_fresh_end(handle, ids, aim, delay)) {
    force_refresh(ticket, lock);
    if (!still_current(ticket)) return aim.target;
    aim = before_fresh_end(handle, delay);
  }
  bring_refresh_forward(handle, aim.end, aim.target, kSeek, LogKind::kMain);
  return aim.target;
}

uint64_t static_target(uint32_t handle, uint64_t time_ms) {
  const uint64_t t0 = DashPb_getT0Tm(handle);
  if (time_ms >= t0) return time_ms;
  DASH_LOG_MAIN_AS(kSeek, "T0 time is :%llu.\n", static_cast<unsigned long long>(t0));
  return t0;
}

// The refusals before a seek: a stopped playback keeps the position for the next Play, and a seek
// that Play asked to ignore is dropped. Under the mutex.
uint32_t admit_seek(uint32_t handle, dash_ctrl_handle& playback, uint64_t time_ms) {
  if (playback.hanle_status == kStatusStopped) {
    DASH_LOG_MAIN_AS(kSeek, "seek in stop status\n");
    playback.stop_seek_time = static_cast<int32_t>(static_cast<uint32_t>(time_ms));
    return IZAV_DASH_PB_ERROR_CODE_SEEK_IN_STOP;
  }
  clear_inband_ends(handle, kSeek);
  if (playback.ignore_first_seek != 0) {
    playback.ignore_first_seek = 0;
    DASH_LOG_MAIN_AS(kSeek, "first play, so ignore the first seek\n");
    return IZAV_DASH_PB_ERROR_CODE_SEEK_IGNORED;
  }
  const uint32_t status = playback.hanle_status;
  if (status < kStatusPlayingPrebuffered || status > kStatusPaused)
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// What the back-end call needs, and the flags that a refused seek restores.
struct SeekCall {
  PlaybackTicket ticket;
  uint32_t pb_handle;
  uint64_t seek_ms;
  uint8_t mode;
  SeekFlags before;
};

// The seek flag is up before the back-end can report the seek done. Under the mutex.
SeekCall prepare_call(const PlaybackTicket& ticket, uint64_t target, uint8_t mode,
                      uint8_t seeking_before) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[ticket.handle];
  SeekCall call{ticket, playback.pbHandle, target - playback.position_offset, mode,
                SeekFlags{seeking_before, playback.is_pb_paused, playback.is_stream_inactive}};
  playback.is_stream_inactive = 0;
  DASH_LOG_MAIN_AS(kSeek, "Seek time is :%llu.\n", static_cast<unsigned long long>(call.seek_ms));
  if (playback.hanle_status == kStatusPlayingPrebuffered) {
    DASH_LOG_MAIN_AS(kSeek, "in PREBUFFERING status, set seek pause to false\n");
    call.mode = 0;
  } else if (call.mode != 0) {
    playback.is_pb_paused = 1;
  }
  playback.is_seeking = 1;
  return call;
}

// Without the mutex.
uint32_t seek_back_end(SeekCall& call) {
  if (IZavPb_Ctrl_TimeSeek64Ex(call.pb_handle, call.seek_ms, &call.mode) != 0) {
    DASH_LOG_ERROR_AS(kSeek, "seek lorq error\n");
    update_playback(call.ticket, kSeek, [&call](dash_ctrl_handle& p) {
      p.is_seeking = call.before.is_seeking;
      p.is_pb_paused = call.before.is_pb_paused;
      p.is_stream_inactive = call.before.is_stream_inactive;
    });
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  update_playback(call.ticket, kSeek, [](dash_ctrl_handle& p) {
    p.is_eos = 0;
    p.download_error = 0;
  });
  DASH_LOG_MAIN_AS(kSeek, "DashPlayer Seek OK!! enter handle = %d, time = %llu, mode = %d.\n",
                   call.ticket.handle, static_cast<unsigned long long>(call.seek_ms), call.mode);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::PlaybackTicket;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Seek(uint32_t handle, uint64_t timeMs, uint8_t mode) {
  DASH_LOG_MAIN("DashPlayer Seek enter handle = %d, time = %llu, mode = %d.\n", handle,
                static_cast<unsigned long long>(timeMs), mode);
  const zavdash::OperationFrame frame(__func__, handle);
  if (frame.refused()) return frame.result();
  dash_ctrl_handle& playback = frame.playback();
  const uint32_t admitted = zavdash::admit_seek(handle, playback, timeMs);
  if (admitted != IZAV_DASH_PB_ERROR_CODE_OK) return admitted;
  const PlaybackTicket ticket = zavdash::ticket_of(handle);
  // Taken before the forced refresh of the live target raises it.
  const uint8_t seeking_before = playback.is_seeking;
  const uint64_t target = playback.is_dynamic != 0
                              ? zavdash::live_target(ticket, timeMs, frame.lock())
                              : zavdash::static_target(handle, timeMs);
  if (!zavdash::still_current(ticket)) return IZAV_DASH_PB_ERROR_CODE_STATE;
  zavdash::SeekCall call = zavdash::prepare_call(ticket, target, mode, seeking_before);
  frame.lock().release();
  return zavdash::seek_back_end(call);
}
}
