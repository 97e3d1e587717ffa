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
#include "dash_table/segment_timing.h"
#include "runtime/export.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kCustomerCaseLiveEnd = 36;
constexpr uint32_t kVideoStreamType = 2;
constexpr uint32_t kVideoTrackKind = 0;
constexpr uint32_t kInbandEndReached = 1;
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

void clear_inband_end(uint32_t handle) {
  for (uint32_t& word : g_dash_live_update[handle].inband_end) {
    if (word != kInbandEndReached) continue;
    word = 0;
    DASH_LOG_MAIN_AS(kSeek, "seek other time\n");
  }
}

bool carries_inband_events(uint32_t handle, uint32_t period, uint32_t set, uint32_t rep) {
  uint32_t found = 0;
  uint32_t count = 0;
  return IZavDashPb_Table_GetCurrentInbandEvent(handle, static_cast<int32_t>(period), set, rep,
                                                kVideoTrackKind, &found, &count, nullptr) == 0 &&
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

// The target inside the live window. Under `lock`, which it opens for the current ids and the
// forced refresh; once the playback is gone it touches neither the table nor the live record.
uint64_t live_target(const PlaybackTicket& ticket, uint64_t time_ms, ControllerLock& lock) {
  const uint32_t handle = ticket.handle;
  const uint64_t start = DashPb_getSeekStartTime(handle);
  uint64_t end = DashPb_getSeekEndTime(handle);
  DASH_LOG_MAIN_AS(kSeek, "start time is :%lld, end time is: %lld.\n",
                   static_cast<long long>(start), static_cast<long long>(end));
  uint64_t target = time_ms < start ? start : (time_ms > end ? end : time_ms);
  uint64_t delay = 0;
  if (IZavDashPb_Table_GetSegmentDuration(handle, &delay) == 0)
    DASH_LOG_INFO_AS(kSeek, "current seg dur(%llu), need delay(%llu) \n",
                     static_cast<unsigned long long>(delay),
                     static_cast<unsigned long long>(delay));
  else
    delay = 0;
  const uint32_t status = g_dash_ctrl.handles[handle].hanle_status;
  uint32_t period = 0, set = 0, rep = 0;
  lock.release();
  DashPb_getCurrentID(handle, status, kVideoStreamType, &period, &set, &rep);
  lock.reacquire();
  if (!still_current(ticket)) return target;
  const int64_t gap = static_cast<int64_t>(static_cast<uint32_t>(end)) -
                      static_cast<int64_t>(static_cast<uint32_t>(target));
  const uint64_t distance = static_cast<uint64_t>(gap < 0 ? -gap : gap);
  if (carries_inband_events(handle, period, set, rep) && delay > distance &&
      g_dash_ctrl.handles[handle].customer_case == kCustomerCaseLiveEnd) {
    force_refresh(ticket, lock);
    if (!still_current(ticket)) return target;
    end = DashPb_getSeekEndTime(handle);
    target = end - delay;
    DASH_LOG_MAIN_AS(kSeek, "adjust seek time is :%lld, end time is: %lld.\n",
                     static_cast<long long>(target), static_cast<long long>(end));
  }
  bring_refresh_forward(handle, end, target, kSeek, LogKind::kMain);
  return target;
}

uint64_t static_target(uint32_t handle, uint64_t time_ms) {
  const uint64_t t0 = DashPb_getT0Tm(handle);
  if (time_ms >= t0) return time_ms;
  DASH_LOG_MAIN_AS(kSeek, "T0 time is :%llu.\n", static_cast<unsigned long long>(t0));
  return t0;
}

}  // namespace
}  // namespace zavdash

using zavdash::ControllerLock;
using zavdash::PlaybackTicket;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Seek(uint32_t handle, uint64_t timeMs, uint8_t mode) {
  DASH_LOG_MAIN("DashPlayer Seek enter handle = %d, time = %llu, mode = %d.\n", handle,
                static_cast<unsigned long long>(timeMs), mode);
  const zavdash::OperationFrame frame(__func__, handle);
  if (frame.refused()) return frame.result();
  dash_ctrl_handle& playback = frame.playback();
  if (playback.hanle_status == zavdash::kStatusStopped) {
    DASH_LOG_MAIN("seek in stop status\n");
    playback.stop_seek_time = static_cast<int32_t>(static_cast<uint32_t>(timeMs));
    return IZAV_DASH_PB_ERROR_CODE_SEEK_IN_STOP;
  }
  zavdash::clear_inband_end(handle);
  if (playback.ignore_first_seek != 0) {
    playback.ignore_first_seek = 0;
    DASH_LOG_MAIN("first play, so ignore the first seek\n");
    return IZAV_DASH_PB_ERROR_CODE_SEEK_IGNORED;
  }
  const uint32_t status = playback.hanle_status;
  if (status < zavdash::kStatusPlayingPrebuffered || status > zavdash::kStatusPaused)
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  const PlaybackTicket ticket = zavdash::ticket_of(handle);
  ControllerLock& lock = frame.lock();
  // Taken before the forced refresh of the live target raises it.
  const uint8_t seeking_before = playback.is_seeking;
  const uint64_t target = playback.is_dynamic != 0 ? zavdash::live_target(ticket, timeMs, lock)
                                                   : zavdash::static_target(handle, timeMs);
  if (!zavdash::still_current(ticket)) return IZAV_DASH_PB_ERROR_CODE_STATE;
  const zavdash::SeekFlags before{seeking_before, playback.is_pb_paused,
                                  playback.is_stream_inactive};
  playback.is_stream_inactive = 0;
  const uint64_t seek_ms = target - playback.position_offset;
  DASH_LOG_MAIN("Seek time is :%llu.\n", static_cast<unsigned long long>(seek_ms));
  if (playback.hanle_status == zavdash::kStatusPlayingPrebuffered) {
    DASH_LOG_MAIN("in PREBUFFERING status, set seek pause to false\n");
    mode = 0;
  } else if (mode != 0) {
    playback.is_pb_paused = 1;
  }
  // The seek flag is up before the back-end can report the seek done.
  playback.is_seeking = 1;
  const uint32_t pb_handle = playback.pbHandle;
  lock.release();
  if (IZavPb_Ctrl_TimeSeek64Ex(pb_handle, seek_ms, &mode) != 0) {
    DASH_LOG_ERROR("seek lorq error\n");
    zavdash::update_playback(ticket, __func__, [&before](dash_ctrl_handle& p) {
      p.is_seeking = before.is_seeking;
      p.is_pb_paused = before.is_pb_paused;
      p.is_stream_inactive = before.is_stream_inactive;
    });
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::update_playback(ticket, __func__, [](dash_ctrl_handle& p) {
    p.is_eos = 0;
    p.no_base_url_left = 0;
    p.download_error = 0;
  });
  DASH_LOG_MAIN("DashPlayer Seek OK!! enter handle = %d, time = %llu, mode = %d.\n", handle,
                static_cast<unsigned long long>(seek_ms), mode);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
