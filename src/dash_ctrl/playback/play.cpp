// Play: starts an opened playback, resumes a paused one, restarts a stopped one, and starts the
// pre-buffered streams of a multi-instance playback. The back-end is called without the mutex;
// every write after a call first checks that the same playback still holds the record.
#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/segment_timing.h"
#include "dash_table/track_index.h"
#include "runtime/clock.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

constexpr uint32_t kPushDownBufferedData = 7;
constexpr uint32_t kPrebufferedMultiPlay = 8;
// A last live position this close behind the window start counts as out of the window.
constexpr uint64_t kWindowStartMarginMs = 14;

const char kPlay[] = "IZAVDashPb_Ctrl_Play";

enum class PlayWay { kRestore, kPrebufferOnly, kPrebufferedMultiPlay, kNormal };

struct PlayRequest {
  PlaybackTicket ticket;
  uint32_t pb_handle;
  uint32_t mode;
  uint8_t mode_byte;
  uint64_t start_ms;
  uint64_t begin_ms;
  PlayWay way;
  bool encrypted;
  bool dynamic;
  uint32_t status_before;
};

PlayWay choose_way(const dash_ctrl_handle& playback) {
  if (playback.is_MultiPlay != 0) return PlayWay::kRestore;
  if (playback.is_MultiPrebuffer != 0) return PlayWay::kPrebufferOnly;
  if (playback.engine_play_flag == kPrebufferedMultiPlay && playback.is_pb_paused == 0)
    return PlayWay::kPrebufferedMultiPlay;
  return PlayWay::kNormal;
}

// Reads what the start needs, under the mutex.
PlayRequest read_request(uint32_t handle, uint32_t mode, uint64_t time_ms) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  PlayRequest request{ticket_of(handle),
                      playback.pbHandle,
                      mode,
                      static_cast<uint8_t>(mode),
                      time_ms,
                      static_cast<uint64_t>(IZavDashPb_Table_get_BeginTime(handle)),
                      choose_way(playback),
                      playback.drm_param.is_EncryptSet != 0,
                      playback.is_dynamic != 0,
                      playback.hanle_status};
  if (mode != 0) {
    request.start_ms = request.begin_ms;
    if (request.begin_ms != 0 && playback.is_first_play == 0) {
      playback.ignore_first_seek = 1;
      DASH_LOG_INFO_AS(kPlay, "ResumePlay,ignore first seek!!!\n");
    }
  }
  if (request.way == PlayWay::kNormal && playback.stop_seek_time > 0)
    request.start_ms = static_cast<uint64_t>(playback.stop_seek_time);
  // Keys handed over from now until the status is written are pushed down by the hand-over.
  ++playback.drm_param.plays_starting;
  return request;
}

void end_play_start(dash_ctrl_handle& playback) {
  if (playback.drm_param.plays_starting != 0) --playback.drm_param.plays_starting;
}

void push_down_for_drm(const PlayRequest& request) {
  if (!request.encrypted) return;
  DASH_LOG_MAIN_AS(kPlay, "DashPlayer Inform LORQ to push down buffer date & DRM case.\n");
  IZavPb_Ctrl_DASH_Set(request.pb_handle, kPushDownBufferedData);
}

// The live edge as a position. The table's availability start holds the start of the first
// segment, which a sliding timeline moves on with every refresh; positions hold that start
// already, so it is counted once.
uint64_t live_position_ms(uint32_t handle, int64_t now_s) {
  uint64_t available_start_s = 0;
  uint64_t available_end_s = 0;
  IZavDashPb_Table_getAvaibleTime(handle, &available_start_s, &available_end_s);
  available_start_s = without_first_segment_start(handle, available_start_s);
  const uint64_t now = now_s > 0 ? static_cast<uint64_t>(now_s) : 0;
  const uint64_t live_s = now > available_start_s ? now - available_start_s : 0;
  return live_s < UINT64_MAX / kMsPerSecond ? live_s * kMsPerSecond : UINT64_MAX;
}

// A jump back to the live position after a restore, and the seek flags that a refused one
// restores.
struct LiveResume {
  uint64_t live_ms = 0;
  uint8_t special_before = 0;
  uint8_t seeking_before = 0;
};

bool last_position_in_window(uint32_t handle, uint64_t start_ms) {
  const uint64_t last_ms = g_dash_ctrl.handles[handle].Tx;
  return start_ms <= last_ms && last_ms - start_ms > kWindowStartMarginMs;
}

// The seek flags are up before the back-end can report the seek done.
void raise_seek_flags(dash_ctrl_handle& playback, LiveResume& resume) {
  resume.special_before = playback.is_special_seek;
  resume.seeking_before = playback.is_seeking;
  playback.is_special_seek = 1;
  playback.is_seeking = 1;
}

// Under the mutex: false when the playback has gone or its last position is still in the window.
bool plan_live_resume(const PlayRequest& request, LiveResume& resume) {
  const ControllerLock lock(kPlay);
  if (!still_current(request.ticket)) return false;
  const uint32_t handle = request.ticket.handle;
  const uint64_t start_ms = DashPb_getSeekStartTime(handle);
  const uint64_t end_ms = DashPb_getSeekEndTime(handle);
  int64_t now_s = 0;
  IZavDashPb_time_update(handle, &now_s);
  resume.live_ms = live_position_ms(handle, now_s);
  if (last_position_in_window(handle, start_ms)) return false;
  bring_refresh_forward(handle, end_ms, resume.live_ms, kPlay, LogKind::kMain);
  raise_seek_flags(g_dash_ctrl.handles[handle], resume);
  return true;
}

// Without the mutex; a refused seek brings the flags back down.
void seek_to_live(const PlayRequest& request, const LiveResume& resume) {
  DASH_LOG_MAIN_AS(kPlay, "DashPlayer call Seek, enter handle = %d, time = %llu.\n",
                   request.ticket.handle, static_cast<unsigned long long>(resume.live_ms));
  uint8_t play_on = 0;
  if (IZavPb_Ctrl_TimeSeek64Ex(request.pb_handle, resume.live_ms, &play_on) != 0) {
    DASH_LOG_ERROR_AS(kPlay, "seek lorq error\n");
    update_playback(request.ticket, kPlay, [&resume](dash_ctrl_handle& playback) {
      playback.is_special_seek = resume.special_before;
      playback.is_seeking = resume.seeking_before;
    });
    return;
  }
  update_playback(request.ticket, kPlay, [](dash_ctrl_handle& playback) { playback.is_eos = 0; });
  DASH_LOG_MAIN_AS(kPlay, "DashPlayer Seek OK!! enter handle = %d, time = %llu.\n",
                   request.ticket.handle, static_cast<unsigned long long>(resume.live_ms));
}

// After a restore of a live stream: back to the live position when it fell out of the window.
void resume_live(const PlayRequest& request) {
  LiveResume resume;
  if (plan_live_resume(request, resume)) seek_to_live(request, resume);
}

bool restore(const PlayRequest& request) {
  update_playback(request.ticket, kPlay, [](dash_ctrl_handle& playback) {
    playback.is_MultiPlay = 0;
    playback.is_stream_inactive = 0;
  });
  DASH_LOG_MAIN_AS(kPlay, "lorq IZavPb_Ctrl_Resume_Restore_Strm START \n");
  const int32_t result = IZavPb_Ctrl_Resume_Restore_Strm(request.pb_handle);
  if (result != 0) {
    DASH_LOG_ERROR_AS(kPlay, "IZavPb_Ctrl_Resume_Restore_Strm fail, return:%d \n", result);
    return false;
  }
  update_playback(request.ticket, kPlay, [&request](dash_ctrl_handle& playback) {
    playback.is_pb_paused = 0;
    playback.is_strm_destroyed = 0;
    if (may_write_status(playback, request.status_before)) playback.hanle_status = kStatusPlaying;
  });
  DASH_LOG_MAIN_AS(kPlay, "lorq IZavPb_Ctrl_Resume_Restore_Strm END \n");
  if (request.dynamic) resume_live(request);
  return true;
}

bool prebuffer_only(PlayRequest& request) {
  request.start_ms = request.begin_ms;
  update_playback(request.ticket, kPlay,
                  [](dash_ctrl_handle& playback) { playback.is_MultiPrebuffer = 0; });
  IZavDashPb_printCuttentTime("lorq IZavPb_Ctrl_Play_PreBuffer_Strm START");
  DASH_LOG_MAIN_AS(kPlay, "lorq IZavPb_Ctrl_Play_PreBuffer_Strm START\n");
  if (IZavPb_Ctrl_PlayEx(request.pb_handle, static_cast<uint32_t>(request.start_ms),
                         &request.mode_byte) != 0) {
    DASH_LOG_ERROR_AS(kPlay, "lorq play error\n");
    return false;
  }
  update_playback(request.ticket, kPlay, [&request](dash_ctrl_handle& playback) {
    if (may_write_status(playback, request.status_before))
      playback.hanle_status = kStatusPlayingPrebuffered;
  });
  DASH_LOG_MAIN_AS(kPlay, "lorq IZavPb_Ctrl_Play_PreBuffer_Strm END \n");
  return true;
}

bool prebuffered_multi_play(const PlayRequest& request) {
  IZavDashPb_printCuttentTime("lorq from prebuffer IZavPb_Ctrl_PlayEx START");
  DASH_LOG_MAIN_AS(kPlay, "lorq from prebuffer IZavPb_Ctrl_PlayEx START\n");
  push_down_for_drm(request);
  uint32_t flags = 0;
  {
    const ControllerLock lock(kPlay);
    if (!still_current(request.ticket)) return false;
    IZavDashPb_Table_SetEnginePlayFlag(request.ticket.handle, &flags);
  }
  int32_t result = IZavPb_Ctrl_Set_Stream_Flag(request.pb_handle, flags);
  if (result != 0) {
    DASH_LOG_ERROR_AS(kPlay, "IZavPb_Ctrl_Set_Stream_Flag fail, return:%d \n", result);
    return false;
  }
  update_playback(request.ticket, kPlay,
                  [](dash_ctrl_handle& playback) { playback.is_stream_inactive = 0; });
  result = IZavPb_Ctrl_Play_PreBuffer_Strm(request.pb_handle);
  if (result != 0) {
    DASH_LOG_ERROR_AS(kPlay, "IZavPb_Ctrl_Play_PreBuffer_Strm fail, return:%d \n", result);
    return false;
  }
  update_playback(request.ticket, kPlay, [&request](dash_ctrl_handle& playback) {
    if (may_write_status(playback, request.status_before)) playback.hanle_status = kStatusPlaying;
  });
  DASH_LOG_MAIN_AS(kPlay, "lorq from prebuffer IZavPb_Ctrl_PlayEx END\n");
  return true;
}

bool normal_play(PlayRequest& request) {
  DASH_LOG_MAIN_AS(kPlay, "lorq normal IZavPb_Ctrl_PlayEx START\n");
  push_down_for_drm(request);
  update_playback(request.ticket, kPlay,
                  [](dash_ctrl_handle& playback) { playback.is_stream_inactive = 0; });
  if (IZavPb_Ctrl_PlayEx(request.pb_handle, static_cast<uint32_t>(request.start_ms),
                         &request.mode_byte) != 0) {
    DASH_LOG_ERROR_AS(kPlay, "lorq play error\n");
    return false;
  }
  update_playback(request.ticket, kPlay,
                  [](dash_ctrl_handle& playback) { playback.is_pb_paused = 0; });
  DASH_LOG_MAIN_AS(kPlay, "lorq normal IZavPb_Ctrl_PlayEx END \n");
  return true;
}

bool start_back_end(PlayRequest& request) {
  switch (request.way) {
    case PlayWay::kRestore:
      return restore(request);
    case PlayWay::kPrebufferOnly:
      return prebuffer_only(request);
    case PlayWay::kPrebufferedMultiPlay:
      return prebuffered_multi_play(request);
    case PlayWay::kNormal:
      return normal_play(request);
  }
  return false;
}

// A stopped playback that the start left stopped gets its buffered data pushed down; a restore
// or a pre-buffer start has already written its own status.
void leave_stopped(const PlayRequest& request) {
  {
    const ControllerLock lock(kPlay);
    if (!still_current(request.ticket)) return;
    if (g_dash_ctrl.handles[request.ticket.handle].hanle_status != kStatusStopped) return;
  }
  DASH_LOG_MAIN_AS(kPlay, "Stop to play , push buffer date.\n");
  IZavPb_Ctrl_DASH_Set(request.pb_handle, kPushDownBufferedData);
  update_playback(request.ticket, kPlay, [](dash_ctrl_handle& playback) {
    if (playback.hanle_status == kStatusStopped) playback.hanle_status = kStatusPlaying;
  });
}

// The entry provider corrects the first request of each track after a resume from a pause. A
// live playback played again from a stop is refreshed again.
void record_start(const PlayRequest& request) {
  update_playback(request.ticket, kPlay, [&request](dash_ctrl_handle& playback) {
    if (request.status_before == kStatusPaused)
      for (uint32_t& pending : playback.resume_pending) pending = 1;
    if (request.status_before == kStatusStopped && playback.is_dynamic != 0) {
      IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[request.ticket.handle];
      live.active = 1;
      live.handle = request.ticket.handle;
      pthread_cond_signal(&g_dash_live_cond);
    }
    if (may_write_status(playback, request.status_before)) {
      if (request.mode != 0)
        playback.hanle_status = kStatusPaused;
      else if (playback.hanle_status != kStatusPlayingPrebuffered)
        playback.hanle_status = kStatusPlaying;
    }
    playback.is_play_paused = request.mode != 0 ? 1 : 0;
    playback.is_first_play = 0;
    playback.is_eos = 0;
    end_play_start(playback);
  });
}

}  // namespace
}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT uint32_t IZAVDashPb_Ctrl_Play(uint32_t handle, uint32_t mode, uint64_t timeMs) {
  IZavDashPb_printCuttentTime("dash play start");
  DASH_LOG_MAIN("DashPlayer Play handle = %d, mode = %d time = %llu.\n", handle, mode,
                static_cast<unsigned long long>(timeMs));
  zavdash::PlayRequest request{};
  {
    const zavdash::OperationFrame frame(__func__, handle);
    if (frame.refused()) return frame.result();
    const uint32_t status = frame.playback().hanle_status;
    if (status < zavdash::kStatusOpenDone || status > zavdash::kStatusStopped) {
      DASH_LOG_MAIN("dash ctrl error state. handle = %d.\n", handle);
      return IZAV_DASH_PB_ERROR_CODE_STATE;
    }
    DASH_LOG_INFO("IZAV_DASH_PB_CTRL_Play\n");
    if (status == zavdash::kStatusPaused && mode == 0) DASH_LOG_MAIN("pause --> playing ... \n");
    request = zavdash::read_request(handle, mode, timeMs);
  }
  if (!zavdash::start_back_end(request)) {
    zavdash::update_playback(request.ticket, __func__, zavdash::end_play_start);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::leave_stopped(request);
  zavdash::record_start(request);
  IZavDashPb_printCuttentTime("dash play end");
  DASH_LOG_MAIN("DashPlayer Play OK!! handle = %d mode = %d time = %llu\n", handle, mode,
                static_cast<unsigned long long>(timeMs));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
