// The controller state: the module's one record of its four playbacks, the live refresh records
// beside it, and the module message ids.
//
// Locking: `ctrl_mutex` guards every field of g_dash_ctrl, of the playback records and of the
// live refresh records, and the segment tables. It is never held across a network transfer, a
// back-end call, a wait for the DRM agent, a message post or the application's callback. Whoever
// unlocks and locks again compares the playback's `generation` with the value read before, and
// leaves the playback alone when it changed: Open and every release raise it.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

#include "dash_drm/drm_record.h"
#include "dash_table/records.h"
#include "runtime/handle.h"
#include "zavdash/dash_module.h"
#include "zavdash/parental_rating.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// Module message ids. The control thread is their only receiver.
enum ModuleMessage : int32_t {
  DASH_CTRL_OPEN_MSG = 1,
  DASH_CTRL_STOP_MSG = 2,
  DASH_CTRL_EXIT_MSG = 3,
  DASH_CTRL_RESTORE_STATE_MSG = 4,
  DASH_CTRL_PERIOD_CHANGE_MSG = 5,
  DASH_CTRL_FIRST_PERIOD_CHANGE_MSG = 6,
  DASH_CTRL_PLAYBACK_ERROR_MSG = 8,
  DASH_CTRL_PARENTALRATING_ERROR_MSG = 9,
  DASH_CTRL_SUBTITLE_SHOW_MSG = 10,
  DASH_CTRL_BITRATE_CHANGE_MSG = 11,
  DASH_CTRL_SEEK_RANGE_MSG = 12,
  DASH_CTRL_MAX_PLAYOUT_RATE = 13,
  DASH_CTRL_STREAMEVENT_CHECK_MSG = 14,
  DASH_CTRL_START_PLAY_POS_MSG = 15,
  DASH_CTRL_INBANDEVENT_MSG = 16,
  DASH_CTRL_PLAY_DONE_MSG = 17,
  DASH_CTRL_PREPARED_DONE_MSG = 18,
  DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG = 19,
  DASH_CTRL_SETENCRYPTINFO = 0x1000,
  DASH_CTRL_NO_DRM_MSG = 0x1100,
  // The licence flow that an opening waits for before its MPD download has run.
  DASH_CTRL_OPEN_DRM_FLOW_MSG = 0x1200,
};

// Playback status, the values of `hanle_status`.
enum dash_handle_status : uint32_t {
  kStatusFree = 0,  // free, or no longer playing
  kStatusStopRequested = 1,
  kStatusOpening = 2,
  kStatusOpenDone = 3,
  kStatusPlayingPrebuffered = 4,
  kStatusPlaying = 5,
  kStatusPaused = 6,
  kStatusStopped = 7,
};

// Stream types of the player back-end index some per-stream arrays: 2 video, 3 audio, 4 subtitle.
constexpr int kPlayerStreamSlots = 5;
// Track kinds of the segment table index the others: 0 video, 1 audio, 2 subtitle.
constexpr int kTrackKindSlots = 3;
constexpr int kUrlBytes = 1024;
// What a call of the player back-end answers when it did what was asked.
inline constexpr int32_t kBackEndOk = 0;

}  // namespace zavdash

extern "C" {

// The back-end's network error as the module keeps it; `stream_type` is the track kind.
struct IZAV_DASH_NET_ERR_INFO_T {
  uint32_t code;
  uint32_t stream_type;
  char url[zavdash::kUrlBytes];
};

// Errors in a row on one URL, per track kind.
struct IZAV_DASH_NET_ERR_CNT_T {
  uint32_t count;
  char url[zavdash::kUrlBytes];
};

// The live refresh record of a handle.
struct IZAV_DASH_PB_LIVE_UPDATE_T {
  uint8_t active;  // the live refresh thread schedules refreshes for the handle
  uint8_t mpd_updated[zavdash::kPlayerStreamSlots];
  uint64_t first_req_time[zavdash::kPlayerStreamSlots];  // ms
  uint64_t update_period;                                // s; 0 makes the record due at once
  uint64_t last_update;                                  // s, handle clock
  uint32_t handle;
  uint8_t update_required;
  uint8_t forced_refresh;
  uint8_t emsg_update_asked;
  uint32_t inband_end[zavdash::kPlayerStreamSlots];
  uint8_t busy;  // the opening downloads the handle's MPD
  uint32_t req_audio_index;
};

// One playback.
struct dash_ctrl_handle {
  uint8_t hanle_used;
  uint32_t hanle_status;  // a dash_handle_status
  uint32_t saved_status;
  // Raised by Open and by every release; see the locking rule above.
  uint32_t generation;
  uint8_t releasing;  // a release has the record and closes its back-end; it takes no second one
  // The control or the live refresh thread carries the opening out; they set and clear it under
  // the mutex. Close of an opening with it clear releases the record itself.
  uint8_t opening_in_flow;
  IZAV_DASH_PB_PARAM_T dashParam;
  uint32_t pbHandle;
  IZAV_DASH_PB_NOTIFY_CB notify_cb;
  IZAV_DASH_PB_EME_CB eme_cb;
  IZAV_DASH_PB_SUBTITLE_CB subtitle_cb;
  // Play flags.
  uint8_t is_seeking;
  uint8_t is_track_seek;
  uint8_t is_period_offset_seek;
  uint8_t is_dynamic;
  uint8_t is_special_seek;
  uint32_t tag;
  uint32_t pb_tag;  // the handle; its address is the back-end callbacks' tag
  IZavDashPb_Drm_INFO_T drm_param;
  char mpd_url[zavdash::kUrlBytes];
  char mpd_file[256];  // local path of the last downloaded MPD
  char utc_timing_url[zavdash::kUrlBytes];
  // Reporting.
  char font_error_url[zavdash::kUrlBytes];
  char parse_error_url[zavdash::kUrlBytes];
  char init_urls[zavdash::kTrackKindSlots][zavdash::kUrlBytes];
  char last_media_url[zavdash::kUrlBytes];
  // Proxy, "User-Agent:" line, "Cookie:" line, CA file; each null or owned.
  char* http_param[4];
  uint8_t open_message_taken;  // the control thread has taken this playback's open message
  uint8_t open_deferred;
  uint8_t deferred_drm_run;
  // Play and time block.
  uint64_t pause_utc_time;         // s
  int32_t stop_seek_time;          // ms; -1 none
  uint64_t Tx;                     // ms, last live position
  uint64_t base_time;              // ms
  uint64_t position_offset;        // ms
  uint64_t presentation_duration;  // ms
  uint64_t total_duration;         // ms
  uint64_t delivered_end;          // ms
  uint64_t first_play_time;        // ms
  uint64_t play_done_time;         // s
  uint32_t first_time_pending;
  uint32_t seek_done_seen;
  uint32_t pause_seen;
  uint32_t underflow_seen;
  uint32_t seek_range_count;
  double start_date;         // ms
  uint64_t start_play_time;  // ms
  double max_playout_rate;
  // Presets of the open options.
  int32_t video_rep_id;
  int32_t audio_set_id;
  int32_t subtitle_set_id;
  char prefer_lang[5];
  uint8_t visual_impaired;
  uint8_t hearing_impaired;
  IZAV_DASH_PB_MPD_ANCHOR_T mpd_anchor;
  // Events and errors.
  IZAV_DASH_TEXTTRACK_T mpd_texttrack;
  IZAV_DASH_TEXTTRACK_T inband_texttracks[zavdash::kTrackKindSlots];
  uint8_t mpd_event_flag;
  uint8_t inband_texttrack[zavdash::kTrackKindSlots];
  uint8_t inband_dash_event[zavdash::kTrackKindSlots];
  IZAV_PB_CTRL_EMSG_INFO_T inbandEmsg;
  IZAV_DASH_INBANDEVENTMSG_T inband_msg_lists[zavdash::kTrackKindSlots];
  IZAV_DASH_NET_ERR_INFO_T net_error;
  IZAV_DASH_NET_ERR_CNT_T net_error_counts[zavdash::kTrackKindSlots];
  // Reporting and end flags.
  uint8_t download_error;
  uint8_t base_url_switched;
  uint32_t report_error_code;
  uint8_t report_enable;
  uint8_t is_eos;
  uint8_t subtitle_shown;
  uint8_t ignore_first_seek;
  uint8_t is_first_play;
  uint8_t is_play_paused;
  uint8_t total_time_pending;
  uint32_t multi_instance;
  uint32_t engine_play_flag;
  uint8_t is_MultiPause;
  uint8_t is_MultiPlay;
  uint8_t is_pb_paused;
  uint8_t is_strm_destroyed;
  uint8_t is_MultiPrebuffer;
  uint8_t is_stream_inactive;  // the entry provider ignores requests while set
  uint32_t parental_age;
  char parental_region[8];
  uint32_t report_random;  // 1 to 1000
  uint8_t parental_stop;
  IZAV_DASH_PB_PARENTAL_INFO_T parental_rating_info;
  uint32_t customer_case;
  // Entry provider.
  uint8_t stream_ids_stale[zavdash::kPlayerStreamSlots];
  uint8_t no_track[zavdash::kTrackKindSlots];
  uint32_t first_query_done[zavdash::kTrackKindSlots];
  // Set while a Stop waits for the back-end's stop after resetting the play state: a request
  // served then would count as the first of a new play and start at the live edge.
  uint8_t stop_under_way;
  uint32_t resume_pending[4];
  uint64_t last_ast;                                     // s
  uint64_t first_ast;                                    // s
  uint64_t last_request_time[zavdash::kTrackKindSlots];  // ms
  // Track and stream operations.
  char subtitle_font_url[zavdash::kUrlBytes];
  // SetAudioTrack's `req_audio_index` waits for the back-end's switch point; it is applied once.
  uint8_t audio_choice_pending;
  uint8_t preselect_audio;
  uint32_t preselect_count;
};

struct dash_ctrl_state {
  uint32_t dash_ctrl_status;  // 1 when initialised
  pthread_t ctrl_thread;
  pthread_t live_thread;
  dash_ctrl_handle handles[zavdash::kHandleCount];
  uint8_t ctrl_thread_failed;
  sem_t ctrl_sem;
  uint8_t live_thread_exit;
};

extern dash_ctrl_state g_dash_ctrl;
extern IZAV_DASH_PB_LIVE_UPDATE_T g_dash_live_update[zavdash::kHandleCount];
// Static and never destroyed, so that a call before Init or after Terminate still locks safely.
extern pthread_mutex_t ctrl_mutex;
extern pthread_cond_t g_dash_live_cond;
}
