// Pause, Stop and the stop handed to the control thread.
#include <cstring>

#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/segment_timing.h"
#include "dash_table/template_number.h"
#include "runtime/clock.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "runtime/message_queue.h"

namespace zavdash {
namespace {

constexpr uint32_t kMessageQueue = 0;
const char kPause[] = "IZAVDashPb_Ctrl_Pause";
const char kStop[] = "IZavDashPb_Ctrl_Stop";

constexpr uint32_t kStoppable =
    statuses({kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused});

void clear_first_requests(uint32_t handle) {
  for (uint64_t& time : g_dash_live_update[handle].first_req_time) time = 0;
}

void reset_events(dash_ctrl_handle& playback) {
  playback.mpd_event_flag = 0;
  playback.mpd_texttrack = IZAV_DASH_TEXTTRACK_T{};
  std::memset(playback.inband_texttrack, 0, sizeof(playback.inband_texttrack));
  std::memset(playback.inband_dash_event, 0, sizeof(playback.inband_dash_event));
  for (IZAV_DASH_TEXTTRACK_T& track : playback.inband_texttracks) track = IZAV_DASH_TEXTTRACK_T{};
  free_inband_lists(playback);
}

// The play state that a stop leaves behind, for this handle only. Under the mutex.
void reset_play_state(uint32_t handle, dash_ctrl_handle& playback) {
  reset_seek_and_pause(playback);
  playback.seek_done_seen = 0;
  playback.pause_seen = 0;
  playback.underflow_seen = 0;
  playback.first_time_pending = 0;
  std::memset(playback.first_query_done, 0, sizeof(playback.first_query_done));
  std::memset(playback.resume_pending, 0, sizeof(playback.resume_pending));
  std::memset(playback.no_track, 0, sizeof(playback.no_track));
  playback.download_error = 0;
  playback.base_url_switched = 0;
  playback.report_error_code = 0;
  playback.engine_play_flag = 0;
  playback.preselect_count = 0;
  reset_events(playback);
  std::memset(g_start_number_time[handle], 0, sizeof(g_start_number_time[handle]));
  g_ntp_offset[handle] = 0;
}

// What Pause hands the back-end and writes after it, read under the mutex.
struct PauseCall {
  PlaybackTicket ticket;
  uint32_t pb_handle;
  uint32_t status_before;
  // A multi-instance pause destroys the streams, and the next Play restores them.
  bool multi_pause;
};

// The refusals, and the flags written before the back-end call. Under the frame's mutex.
uint32_t prepare_pause(const OperationFrame& frame, PauseCall& call) {
  if (frame.result() == IZAV_DASH_PB_ERROR_CODE_STATE)
    DASH_LOG_MAIN_AS(kPause, "handle_used is false \n");
  if (frame.refused()) return frame.result();
  dash_ctrl_handle& playback = frame.playback();
  if (playback.pbHandle == 0) return IZAV_DASH_PB_ERROR_CODE_STATE;
  if (playback.is_eos != 0 && playback.is_MultiPause == 0) {
    DASH_LOG_MAIN_AS(kPause, "already eos, not Pause\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_MAIN_AS(kPause, "IZAV_DASH_PB_CTRL_Pause\n");
  playback.is_strm_destroyed = 0;
  call.multi_pause = playback.is_MultiPause != 0;
  if (call.multi_pause) {
    playback.is_MultiPause = 0;
    playback.is_MultiPlay = 1;
  }
  call.ticket = ticket_of(frame.handle());
  call.pb_handle = playback.pbHandle;
  call.status_before = playback.hanle_status;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

struct BackEndPause {
  int32_t (*pause)(uint32_t pb_handle);
  const char* start_line;
  const char* error_line;
  const char* end_line;
};

constexpr BackEndPause kStreamDestroyingPause{
    IZavPb_Ctrl_Pause_Destroy_Strm, "lorq IZavPb_Ctrl_Pause_Destroy_Strm START \n",
    "IZavPb_Ctrl_Pause_Destroy_Strm lorq error\n", "lorq IZavPb_Ctrl_Pause_Destroy_Strm END \n"};
constexpr BackEndPause kPlainPause{IZavPb_Ctrl_Pause, "lorq IZavPb_Ctrl_Pause START \n",
                                   "pause lorq error\n", "lorq IZavPb_Ctrl_Pause END \n"};

// Without the mutex. False when the back-end refused.
bool pause_back_end(const PauseCall& call) {
  if (!call.multi_pause) IZavDashPb_printCuttentTime("pause");
  const BackEndPause& way = call.multi_pause ? kStreamDestroyingPause : kPlainPause;
  DASH_LOG_MAIN_AS(kPause, "%s", way.start_line);
  if (way.pause(call.pb_handle) != 0) {
    DASH_LOG_ERROR_AS(kPause, "%s", way.error_line);
    return false;
  }
  DASH_LOG_MAIN_AS(kPause, "%s", way.end_line);
  return true;
}

void record_pause(const PauseCall& call, int64_t now_s) {
  update_playback(call.ticket, kPause, [&call, now_s](dash_ctrl_handle& playback) {
    if (call.multi_pause)
      playback.is_strm_destroyed = 1;
    else
      playback.is_pb_paused = 1;
    playback.pause_seen = 1;
    playback.pause_utc_time = static_cast<uint64_t>(now_s);
    if (may_write_status(playback, call.status_before)) playback.hanle_status = kStatusPaused;
  });
}

struct StopCall {
  PlaybackTicket ticket;
  uint32_t pb_handle;
};

// The refusals, and the play state that the stop leaves behind, written before the back-end call.
// Under the frame's mutex.
uint32_t prepare_stop(const OperationFrame& frame, StopCall& call) {
  if (frame.refused()) return frame.result();
  const uint32_t handle = frame.handle();
  dash_ctrl_handle& playback = frame.playback();
  playback.is_eos = 0;
  // A requested audio track that has not reached the back-end's switch point goes with the
  // request index, so that a later switch does not apply track 0 for it.
  g_dash_live_update[handle].req_audio_index = 0;
  playback.audio_choice_pending = 0;
  if ((kStoppable & (1u << playback.hanle_status)) == 0) {
    DASH_LOG_ERROR_AS(kStop, "Dash Ctrl status error\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  reset_play_state(handle, playback);
  playback.stop_under_way = 1;
  call = StopCall{ticket_of(handle), playback.pbHandle};
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::FrameChecks;
using zavdash::OperationFrame;

extern "C" {

ZAVDASH_EXPORT uint32_t IZAVDashPb_Ctrl_Pause(uint32_t handle) {
  DASH_LOG_MAIN("DashPlayer handle = %d Pause enter\n", handle);
  zavdash::PauseCall call{};
  {
    const OperationFrame frame(__func__, handle);
    const uint32_t prepared = zavdash::prepare_pause(frame, call);
    if (prepared != IZAV_DASH_PB_ERROR_CODE_OK) return prepared;
  }
  if (!zavdash::pause_back_end(call)) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  int64_t now_s = 0;
  IZavDashPb_time_update(handle, &now_s);
  zavdash::record_pause(call, now_s);
  DASH_LOG_INFO("pause UTC time : %llu \n", static_cast<unsigned long long>(now_s));
  DASH_LOG_MAIN("DashPlayer handle = %d Pause OK!! pausetime = %llu\n", handle,
                static_cast<unsigned long long>(now_s));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Stop(uint32_t handle) {
  DASH_LOG_MAIN("DashPlayer handle = %d Stop enter.\n", handle);
  zavdash::StopCall call{};
  {
    const OperationFrame frame(__func__, handle);
    const uint32_t prepared = zavdash::prepare_stop(frame, call);
    if (prepared != IZAV_DASH_PB_ERROR_CODE_OK) return prepared;
  }
  if (IZavPb_Ctrl_Stop(call.pb_handle) != 0) {
    DASH_LOG_ERROR("stop lorq error\n");
    zavdash::update_playback(call.ticket, __func__,
                             [](dash_ctrl_handle& playback) { playback.stop_under_way = 0; });
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::update_playback(call.ticket, __func__, [handle](dash_ctrl_handle& playback) {
    playback.stop_under_way = 0;
    playback.hanle_status = zavdash::kStatusStopped;
    playback.saved_status = zavdash::kStatusStopped;
    zavdash::clear_first_requests(handle);
  });
  DASH_LOG_MAIN("DashPlayer handle = %d Stop OK!!\n", handle);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The status is 1 before the message can reach the control thread, which carries the stop out
// from it and ends in 7 or back in the saved status.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Stop_Async(uint32_t handle) {
  DASH_LOG_MAIN("handle = %d\n", handle);
  zavdash::PlaybackTicket ticket{};
  {
    const OperationFrame frame(__func__, handle, {}, FrameChecks{true, zavdash::kStoppable});
    if (frame.refused()) return frame.result();
    dash_ctrl_handle& playback = frame.playback();
    playback.saved_status = playback.hanle_status;
    playback.hanle_status = zavdash::kStatusStopRequested;
    ticket = zavdash::ticket_of(handle);
  }
  const IZavDashPb_MSG_T message{zavdash::DASH_CTRL_STOP_MSG, handle};
  if (IZavDashPb_MSGSND(zavdash::kMessageQueue, &message) == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  DASH_LOG_ERROR("stop send msg error\n");
  zavdash::update_playback(ticket, __func__, [](dash_ctrl_handle& playback) {
    if (playback.hanle_status == zavdash::kStatusStopRequested)
      playback.hanle_status = playback.saved_status;
  });
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}
}
