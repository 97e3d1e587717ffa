// Pause, Stop and the stop handed to the control thread.
#include <cstring>

#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/record_memory.h"
#include "dash_table/segment_timing.h"
#include "dash_table/template_number.h"
#include "runtime/clock.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "runtime/message_queue.h"

namespace zavdash {
namespace {

constexpr uint32_t kMessageQueue = 0;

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
  for (IZAV_DASH_INBANDEVENTMSG_T& head : playback.inband_msg_lists) {
    IZavDashPb_Table_free_InbandEventMsg(head.ptNext);
    head.ptNext = nullptr;
  }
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
  playback.no_base_url_left = 0;
  playback.download_error = 0;
  playback.base_url_switched = 0;
  playback.report_error_code = 0;
  playback.engine_play_flag = 0;
  playback.preselect_count = 0;
  reset_events(playback);
  std::memset(g_start_number_time[handle], 0, sizeof(g_start_number_time[handle]));
  g_ntp_offset[handle] = 0;
}

}  // namespace
}  // namespace zavdash

using zavdash::FrameChecks;
using zavdash::OperationFrame;

extern "C" {

ZAVDASH_EXPORT uint32_t IZAVDashPb_Ctrl_Pause(uint32_t handle) {
  DASH_LOG_MAIN("DashPlayer handle = %d Pause enter\n", handle);
  zavdash::PlaybackTicket ticket{};
  uint32_t pb_handle = 0;
  uint32_t status_before = 0;
  bool multi_pause = false;
  {
    const OperationFrame frame(__func__, handle);
    if (frame.result() == IZAV_DASH_PB_ERROR_CODE_STATE) DASH_LOG_MAIN("handle_used is false \n");
    if (frame.refused()) return frame.result();
    dash_ctrl_handle& playback = frame.playback();
    if (playback.pbHandle == 0) return IZAV_DASH_PB_ERROR_CODE_STATE;
    if (playback.is_eos != 0 && playback.is_MultiPause == 0) {
      DASH_LOG_MAIN("already eos, not Pause\n");
      return IZAV_DASH_PB_ERROR_CODE_FAIL;
    }
    DASH_LOG_MAIN("IZAV_DASH_PB_CTRL_Pause\n");
    playback.is_strm_destroyed = 0;
    multi_pause = playback.is_MultiPause != 0;
    if (multi_pause) {
      playback.is_MultiPause = 0;
      playback.is_MultiPlay = 1;
    }
    ticket = zavdash::ticket_of(handle);
    pb_handle = playback.pbHandle;
    status_before = playback.hanle_status;
  }
  if (multi_pause) {
    DASH_LOG_MAIN("lorq IZavPb_Ctrl_Pause_Destroy_Strm START \n");
    if (IZavPb_Ctrl_Pause_Destroy_Strm(pb_handle) != 0) {
      DASH_LOG_ERROR("IZavPb_Ctrl_Pause_Destroy_Strm lorq error\n");
      return IZAV_DASH_PB_ERROR_CODE_FAIL;
    }
    DASH_LOG_MAIN("lorq IZavPb_Ctrl_Pause_Destroy_Strm END \n");
  } else {
    IZavDashPb_printCuttentTime("pause");
    DASH_LOG_MAIN("lorq IZavPb_Ctrl_Pause START \n");
    if (IZavPb_Ctrl_Pause(pb_handle) != 0) {
      DASH_LOG_ERROR("pause lorq error\n");
      return IZAV_DASH_PB_ERROR_CODE_FAIL;
    }
    DASH_LOG_MAIN("lorq IZavPb_Ctrl_Pause END \n");
  }
  int64_t now_s = 0;
  IZavDashPb_time_update(handle, &now_s);
  zavdash::update_playback(ticket, __func__, [&](dash_ctrl_handle& playback) {
    if (multi_pause)
      playback.is_strm_destroyed = 1;
    else
      playback.is_pb_paused = 1;
    playback.pause_seen = 1;
    playback.pause_utc_time = static_cast<uint64_t>(now_s);
    if (zavdash::may_write_status(playback, status_before))
      playback.hanle_status = zavdash::kStatusPaused;
  });
  DASH_LOG_INFO("pause UTC time : %llu \n", static_cast<unsigned long long>(now_s));
  DASH_LOG_MAIN("DashPlayer handle = %d Pause OK!! pausetime = %llu\n", handle,
                static_cast<unsigned long long>(now_s));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Stop(uint32_t handle) {
  DASH_LOG_MAIN("DashPlayer handle = %d Stop enter.\n", handle);
  zavdash::PlaybackTicket ticket{};
  uint32_t pb_handle = 0;
  {
    const OperationFrame frame(__func__, handle);
    if (frame.refused()) return frame.result();
    dash_ctrl_handle& playback = frame.playback();
    playback.is_eos = 0;
    // A requested audio track that has not reached the back-end's switch point goes with the
    // request index, so that a later switch does not apply track 0 for it.
    g_dash_live_update[handle].req_audio_index = 0;
    playback.audio_choice_pending = 0;
    if ((zavdash::kStoppable & (1u << playback.hanle_status)) == 0) {
      DASH_LOG_ERROR("Dash Ctrl status error\n");
      return IZAV_DASH_PB_ERROR_CODE_STATE;
    }
    zavdash::reset_play_state(handle, playback);
    ticket = zavdash::ticket_of(handle);
    pb_handle = playback.pbHandle;
  }
  if (IZavPb_Ctrl_Stop(pb_handle) != 0) {
    DASH_LOG_ERROR("stop lorq error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  zavdash::update_playback(ticket, __func__, [handle](dash_ctrl_handle& playback) {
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
