#include "dash_ctrl/player/player_events.h"

#include <cstring>
#include <exception>
#include <initializer_list>

#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/network_errors.h"
#include "dash_ctrl/player/player_callbacks.h"
#include "dash_table/font_queries.h"
#include "dash_table/lookup_record.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "runtime/clock.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

// The lines of every handler name the callback.
constexpr char kCallback[] = "DashPb_Ctrl_Callback";
constexpr int32_t kHandled = 0;
constexpr int32_t kRefused = -1;

// The first position reported after play starts is never 0, so that 0 can mean "none yet".
constexpr uint64_t kFirstPlayTimeInsteadOfZero = 10;
// PLAY_DONE with this datum does not bring the playback back to "open done".
constexpr uint64_t kPlayDoneKeepsStatus = 1;
// The DVB error report's code for content that the back-end could not parse.
constexpr uint32_t kParseErrorReportCode = 1100;
// The live seek window is reported only for the live DASH type.
constexpr uint32_t kLiveDashType = 0;
// The datum of the DRM error event when the licence turned out invalid during playback.
constexpr uint64_t kLicenceInvalid = 12;
constexpr size_t kAc4PrefixLength = 4;
constexpr char kAc4Codecs[] = "ac-4";
constexpr size_t kCodecsBytes = 64;
constexpr size_t kActionBytes = 1024;
// A font URL longer than this is not kept for the error report.
constexpr size_t kMaxFontErrorUrlChars = kUrlBytes - 2;

// Both ends in ms, passed to the application by address.
struct SeekRange {
  uint64_t start;
  uint64_t end;
};

uintptr_t address_of(const void* record) { return reinterpret_cast<uintptr_t>(record); }

bool live_seek_window(EventCall& call, SeekRange* range) {
  const uint32_t handle = call.ticket.handle;
  if (!call.playback().is_dynamic || IZavDashPb_Ctrl_GetDashType(handle) != kLiveDashType)
    return false;
  range->start = DashPb_getSeekStartTime(handle);
  range->end = DashPb_getSeekEndTime(handle);
  DASH_LOG_INFO_AS(kCallback, "seekrange, start: %llu, end: %llu\n",
                   static_cast<unsigned long long>(range->start),
                   static_cast<unsigned long long>(range->end));
  return true;
}

bool event_tracks_present(const dash_ctrl_handle& playback) {
  if (playback.mpd_event_flag) return true;
  for (uint8_t flag : playback.inband_texttrack)
    if (flag) return true;
  return false;
}

// Posts the messages one after another; stops at the first that fails or once the playback has
// gone. Each entry is posted only when its condition holds.
struct ConditionalMessage {
  bool wanted;
  int32_t id;
};
void post_in_order(EventCall& call, std::initializer_list<ConditionalMessage> messages) {
  for (const ConditionalMessage& message : messages) {
    if (!message.wanted) continue;
    if (!call.post(message.id)) {
      DASH_LOG_ERROR_AS(kCallback, "send msg %d error\n", static_cast<int>(message.id));
      return;
    }
    if (!call.current()) return;
  }
}

// The first position after play starts; false when the rest of the update is dropped.
bool note_first_position(EventCall& call) {
  dash_ctrl_handle& playback = call.playback();
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer First CUR_TIME_UPDATE = %llu\n",
                   static_cast<unsigned long long>(call.datum));
  const uint64_t position = saturating_add(playback.Tx, playback.position_offset);
  playback.first_play_time = position != 0 ? position : kFirstPlayTimeInsteadOfZero;
  playback.first_time_pending = 0;
  if (!call.post(DASH_CTRL_FIRST_PERIOD_CHANGE_MSG)) {
    DASH_LOG_ERROR_AS(kCallback, "send msg DASH_CTRL_FIRST_PERIOD_CHANGE_MSG error\n");
    return false;
  }
  return call.current();
}

// The application hears no position while a seek is under way. False once the playback has gone.
bool notify_position(EventCall& call) {
  if (call.playback().is_seeking) return true;
  call.notify(IZAV_DASH_PB_CTRL_EVENT_CUR_TIME,
              saturating_add(call.playback().Tx, call.playback().position_offset));
  return call.current();
}

void post_position_follow_ups(EventCall& call, bool first) {
  const dash_ctrl_handle& now = call.playback();
  const bool period_changed = IZavDashPb_Table_IsPeriodChanged(call.ticket.handle, now.Tx, 1) != 0;
  post_in_order(call, {{period_changed, DASH_CTRL_PERIOD_CHANGE_MSG},
                       {now.is_dynamic != 0, DASH_CTRL_SEEK_RANGE_MSG},
                       {first, DASH_CTRL_PLAY_DONE_MSG},
                       {event_tracks_present(now), DASH_CTRL_STREAMEVENT_CHECK_MSG}});
}

int32_t on_time_update(EventCall& call) {
  dash_ctrl_handle& playback = call.playback();
  if (playback.is_eos) {
    DASH_LOG_INFO_AS(kCallback, "already eos, do not notify current time\n");
    return kHandled;
  }
  playback.Tx = saturating_add(call.datum, playback.base_time);
  DASH_LOG_INFO_AS(kCallback, "CUR_TIME_UPDATE = %llu\n",
                   static_cast<unsigned long long>(playback.Tx));
  const bool first = playback.first_time_pending == 1;
  if (first && !note_first_position(call)) return kHandled;
  if (notify_position(call)) post_position_follow_ups(call, first);
  return kHandled;
}

int32_t on_underflow(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "IZAV_PB_CTRL_EVENT_BUFFER_UNDERFLOW\n");
  call.playback().underflow_seen = 1;
  call.notify(IZAV_DASH_PB_CTRL_EVENT_BUFFER_UNDERFLOW, call.datum);
  return kHandled;
}

int32_t on_playback_error(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer IZAV_PB_CTRL_EVENT_PLAYBACK_ERROR u8Data=%llu\n",
                   static_cast<unsigned long long>(call.datum));
  if (call.playback().drm_param.is_EncryptSet) {
    DASH_LOG_ERROR_AS(kCallback, "drm error for playback license invalid\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, kLicenceInvalid);
    return kHandled;
  }
  DASH_LOG_MAIN_AS(kCallback, "LORQ playback error(%llu)!\n",
                   static_cast<unsigned long long>(call.datum));
  call.notify(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, call.datum);
  return kHandled;
}

// Fetching had stopped: the end is a normal one only when a static presentation was delivered up
// to its duration.
void end_after_download_error(EventCall& call) {
  const dash_ctrl_handle& playback = call.playback();
  if (!playback.is_dynamic && playback.total_duration <= playback.delivered_end)
    call.notify(IZAV_DASH_PB_CTRL_EVENT_EOS, call.datum);
  else
    call.notify(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_PLAYBACK_ERROR_CANNOT_GO_ON);
}

void end_after_parental_stop(EventCall& call) {
  dash_ctrl_handle& playback = call.playback();
  if (playback.parental_rating_info.parental_rating_present) {
    call.notify(IZAV_DASH_PB_CTRL_EVENT_PARENTAL_RATING,
                address_of(&playback.parental_rating_info));
    if (!call.current()) return;
  }
  call.notify(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_PLAYBACK_ERROR_TORN_DOWN);
}

// A seek still under way and a total duration not yet told are both reported before the end. The
// seek counts as done before the application hears of it, as after a seek done event.
void normal_end(EventCall& call) {
  if (call.playback().is_seeking) {
    call.playback().is_seeking = 0;
    DASH_LOG_MAIN_AS(kCallback, "Notify SEEK_DONE Before EOS when Seeking\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_SEEK_DONE, 0);
    if (!call.current()) return;
  }
  dash_ctrl_handle& playback = call.playback();
  if (playback.total_time_pending) {
    playback.total_time_pending = 0;
    DASH_LOG_MAIN_AS(kCallback, "Notify Total Time Before EOS when Seeking\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, playback.presentation_duration);
    if (!call.current()) return;
  }
  call.notify(IZAV_DASH_PB_CTRL_EVENT_EOS, call.datum);
}

int32_t on_eos(EventCall& call) {
  dash_ctrl_handle& playback = call.playback();
  playback.is_eos = 1;
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer IZAV_PB_CTRL_EVENT_EOS\n");
  if (playback.download_error)
    end_after_download_error(call);
  else if (playback.parental_stop)
    end_after_parental_stop(call);
  else
    normal_end(call);
  return kHandled;
}

int32_t on_play_done(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer IZAV_PB_CTRL_EVENT_PLAY_DONE\n");
  dash_ctrl_handle& playback = call.playback();
  // A stop asked for meanwhile keeps its status.
  if (call.datum != kPlayDoneKeepsStatus && playback.hanle_status != kStatusStopRequested)
    playback.hanle_status = kStatusOpenDone;
  int64_t now_s = 0;
  IZavDashPb_time_update(call.ticket.handle, &now_s);
  playback.play_done_time = static_cast<uint64_t>(now_s);
  playback.first_time_pending = 1;
  call.lock.release();
  IZavDashPb_printCuttentTime("dash notify play done");
  return kHandled;
}

// The flags are cleared before the application hears of the seek's end, so that it may seek again
// from its callback.
int32_t on_seek_done(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer IZAV_PB_CTRL_EVENT_TIMESEEK_DONE\n");
  dash_ctrl_handle& playback = call.playback();
  playback.seek_done_seen = 1;
  if (playback.is_period_offset_seek) {
    playback.is_period_offset_seek = 0;
    playback.is_seeking = 0;
    DASH_LOG_MAIN_AS(kCallback, "set period offset track notify PERIOD_SET_DONE\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_PERIOD_SET_DONE, call.datum);
  } else if (playback.is_special_seek) {
    playback.is_special_seek = 0;
    playback.is_seeking = 0;
    DASH_LOG_MAIN_AS(kCallback, "special seek, no need notify to app\n");
  } else {
    DASH_LOG_MAIN_AS(kCallback, "normal seek, notify to app\n");
    playback.is_seeking = 0;
    call.notify(IZAV_DASH_PB_CTRL_EVENT_SEEK_DONE, call.datum);
  }
  return kHandled;
}

int32_t on_bitrate_change(EventCall& call) {
  if (!call.post(DASH_CTRL_BITRATE_CHANGE_MSG)) {
    DASH_LOG_ERROR_AS(kCallback, "send msg DASH_CTRL_BITRATE_CHANGE_MSG error\n");
    return kHandled;
  }
  call.notify(IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_27, call.datum);
  return kHandled;
}

int32_t on_video_info(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "IZAV_PB_CTRL_EVENT_VID_INFO\n");
  SeekRange range{};
  if (live_seek_window(call, &range)) {
    call.lock.release();
    DASH_LOG_MAIN_AS(kCallback, "DashPlayer notify seekrange before vid info!\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE, address_of(&range));
    if (!call.current()) return kHandled;
  }
  call.notify(IZAV_DASH_PB_CTRL_EVENT_VIDEO_RESOLUTION, call.datum);
  return kHandled;
}

int32_t on_audio_switch(EventCall& call) {
  constexpr uint32_t kAudioType = kTrackAudio;
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[call.ticket.handle];
  dash_ctrl_handle& playback = g_dash_ctrl.handles[call.ticket.handle];
  // An audio choice is applied once, at the switch that follows it; a later switch must not
  // force the index back to 0.
  if (playback.audio_choice_pending == 0) return kHandled;
  if (IZavDashPb_Table_SetAdaptIdx(call.ticket.handle, kAudioType,
                                   static_cast<int32_t>(live.req_audio_index)) != 0)
    return kRefused;
  playback.audio_choice_pending = 0;
  live.req_audio_index = 0;
  return kHandled;
}

int32_t on_network_error(EventCall& call) {
  return handle_network_error(call.lock, call.ticket, call.record<NETWORK_ERR_INFO>());
}

// The DVB error report of what the playback recorded goes out from the control thread.
bool post_error_report(EventCall& call) {
  if (call.post(DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG)) return true;
  DASH_LOG_ERROR_AS(kCallback, "send msg DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG error\n");
  return false;
}

// The subtitle stream's font download record names the font that failed, for the error report.
void note_failed_font(EventCall& call) {
  const uint32_t handle = call.ticket.handle;
  const EntryIds ids = read_current_ids(handle, IZAV_PB_CTRL_STREAM_SUBTITLE, call.lock);
  if (!call.current()) return;
  IZAV_DASH_SUBTITLEFONT_T font{};
  uint32_t font_kind = 0;
  if (IZavDashPb_Table_getSubtitleFontInfo(handle, static_cast<int32_t>(ids.period), ids.set,
                                           ids.representation, &font, &font_kind) != 0)
    return;
  if (font.pu1FontUrl == nullptr || strnlen(font.pu1FontUrl, kUrlBytes) > kMaxFontErrorUrlChars)
    return;
  std::strcpy(call.playback().font_error_url, font.pu1FontUrl);
}

int32_t on_font_error(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "IZAV_PB_CTRL_EVENT_DOWNLOAD_FONT_ERR\n");
  call.playback().report_error_code = static_cast<uint32_t>(call.datum);
  call.playback().font_error_url[0] = '\0';
  note_failed_font(call);
  if (!call.current()) return kHandled;
  DASH_LOG_MAIN_AS(kCallback, "download error font url %s \n", call.playback().font_error_url);
  return post_error_report(call) ? kHandled : kRefused;
}

int32_t on_base_time(EventCall& call) {
  call.playback().base_time =
      call.datum > UINT64_MAX / kMsPerSecond ? UINT64_MAX : call.datum * kMsPerSecond;
  DASH_LOG_MAIN_AS(kCallback, "BASETIME_UPDATE = %llu\n",
                   static_cast<unsigned long long>(call.datum));
  return kHandled;
}

int32_t on_parse_error(EventCall& call) {
  dash_ctrl_handle& playback = call.playback();
  playback.download_error = 1;
  playback.report_error_code = kParseErrorReportCode;
  DASH_LOG_MAIN_AS(kCallback, "Handle(%d), Occur parse error, need report error\n",
                   static_cast<int>(call.ticket.handle));
  const auto* record = call.record<IZAV_PB_CTRL_PARSE_ERR_INFO_T>();
  if (record == nullptr) {
    DASH_LOG_ERROR_AS(kCallback, "Lorq callBack parseErrInfo NULL \n");
    return kRefused;
  }
  const size_t length = strnlen(record->url, kUrlBytes - 1);
  std::memcpy(playback.parse_error_url, record->url, length);
  playback.parse_error_url[length] = '\0';
  if (!post_error_report(call)) return kRefused;
  call.notify(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_PLAYBACK_ERROR_PARSE);
  return kHandled;
}

void hand_over_ac4(EventCall& call, uint32_t tag) {
  const IZAV_PB_CTRL_AC4_ATTR_T attribute{1, tag, 0};
  const uint32_t player = call.playback().pbHandle;
  call.lock.release();
  if (IZavPb_Ctrl_SetAc4Attr(player, &attribute) != 0)
    DASH_LOG_ERROR_AS(kCallback, "LORQ set AC4 action failed \n");
  else
    DASH_LOG_INFO_AS(kCallback, "Dash set AC4 info to lorq success \n");
  call.lock.reacquire();
}

void hand_over_mpegh(EventCall& call, uint32_t tag) {
  char action[kActionBytes] = {};
  if (IZavDashPb_Table_CombineAction(call.ticket.handle, action, tag) != 0)
    DASH_LOG_ERROR_AS(kCallback, "Combine mpeg action failed \n");
  action[sizeof(action) - 1] = '\0';
  DASH_LOG_INFO_AS(kCallback, "The action xml is (%s) \n", action);
  const uint32_t player = call.playback().pbHandle;
  call.lock.release();
  const auto size = static_cast<uint32_t>(std::strlen(action) + 1);
  if (IZavPb_Ctrl_SetMpeghAction(player, action, size) != 0)
    DASH_LOG_ERROR_AS(kCallback, "LORQ set mpeg action failed \n");
  else
    DASH_LOG_INFO_AS(kCallback, "Dash set mpegH info to lorq");
  call.lock.reacquire();
}

// The next-generation audio preselection chosen at open goes to the back-end once it is ready.
void hand_over_preselection(EventCall& call) {
  uint32_t count = 0, tag = 0;
  uint32_t indices[3] = {};
  char codecs[kCodecsBytes] = {};
  IZavDashPb_Table_GetAudioPreSelectInfo(call.ticket.handle, &count, indices, &tag, codecs);
  codecs[sizeof(codecs) - 1] = '\0';
  if (count == 0) return;
  if (std::strlen(codecs) >= kAc4PrefixLength &&
      std::strncmp(codecs, kAc4Codecs, kAc4PrefixLength) == 0)
    hand_over_ac4(call, tag);
  else
    hand_over_mpegh(call, tag);
}

int32_t on_prepared_done(EventCall& call) {
  IZavDashPb_printCuttentTime("prepared done");
  SeekRange range{};
  const bool live_window = live_seek_window(call, &range);
  DASH_LOG_MAIN_AS(kCallback, "DashPlayer IZAV_DASH_PB_CTRL_EVENT_MULTI_PREPARED_DONE\n");
  if (live_window) {
    call.lock.release();
    DASH_LOG_MAIN_AS(kCallback, "DashPlayer seekrange before play\n");
    call.notify(IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE, address_of(&range));
    if (!call.current()) return kHandled;
  }
  hand_over_preselection(call);
  if (!call.current()) return kHandled;
  call.notify(IZAV_DASH_PB_CTRL_EVENT_MULTI_PREPARED_DONE, call.datum);
  return kHandled;
}

int32_t on_prebuffer_ready(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "IZAV_PB_CTRL_EVENT_PREBUFFER_READY\n");
  call.playback().is_stream_inactive = 1;
  return kHandled;
}

int32_t refuse(EventCall&) { return kRefused; }
int32_t ignore(EventCall&) { return kHandled; }

using EventHandler = int32_t (*)(EventCall&);
struct EventRow {
  uint32_t event;
  EventHandler handler;
};

// Codes the back-end sends without a name here: refused or ignored.
constexpr uint32_t kRefusedEvents[] = {0, 10, 12};
constexpr uint32_t kIgnoredEvent = 1;

constexpr EventRow kEventHandlers[] = {
    {kRefusedEvents[0], refuse},
    {kIgnoredEvent, ignore},
    {IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, on_time_update},
    {IZAV_PB_CTRL_EVENT_BUFFER_UNDERFLOW, on_underflow},
    {IZAV_PB_CTRL_EVENT_PLAYBACK_ERROR, on_playback_error},
    {IZAV_PB_CTRL_EVENT_EOS, on_eos},
    {IZAV_PB_CTRL_EVENT_PLAY_DONE, on_play_done},
    {kRefusedEvents[1], refuse},
    {IZAV_PB_CTRL_EVENT_TIMESEEK_DONE, on_seek_done},
    {kRefusedEvents[2], refuse},
    {IZAV_PB_CTRL_EVENT_BITRATE_CHANGE, on_bitrate_change},
    {IZAV_PB_CTRL_EVENT_VID_INFO, on_video_info},
    {IZAV_PB_CTRL_EVENT_AUDIO_SWITCH, on_audio_switch},
    {IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES, on_network_error},
    {IZAV_PB_CTRL_EVENT_DOWNLOAD_FONT_ERR, on_font_error},
    {IZAV_PB_CTRL_EVENT_BASETIME_UPDATE, on_base_time},
    {IZAV_PB_CTRL_EVENT_EMSG_INFO, on_emsg_info},
    {IZAV_PB_CTRL_EVENT_PARSE_ERROR, on_parse_error},
    {IZAV_PB_CTRL_EVENT_PREPARED_DONE, on_prepared_done},
    {IZAV_PB_CTRL_EVENT_PREBUFFER_READY, on_prebuffer_ready},
};

// Events handed to the application under its own code with the back-end's datum, after an
// optional log line.
struct PassOnRow {
  uint32_t event;
  uint32_t app_event;
  LogKind log_kind;
  const char* log_line;  // null for none
};

// Back-end codes that the module forwards without knowing them further.
constexpr uint32_t kPassedEvent4 = 4, kPassedEvent5 = 5, kPassedEvent8 = 8, kPassedEvent13 = 13,
                   kPassedEvent21 = 21, kPassedEvent44 = 44, kPassedEvent59 = 59;

constexpr PassOnRow kPassedOn[] = {
    {kPassedEvent4, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_4, LogKind::kMain, nullptr},
    {kPassedEvent5, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_5, LogKind::kMain, nullptr},
    {kPassedEvent8, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_8, LogKind::kMain, nullptr},
    {kPassedEvent13, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_13, LogKind::kMain, nullptr},
    {kPassedEvent21, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_21, LogKind::kMain, nullptr},
    {kPassedEvent44, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_44, LogKind::kMain, nullptr},
    {kPassedEvent59, IZAV_DASH_PB_CTRL_EVENT_PB_EVENT_59, LogKind::kMain, nullptr},
    {IZAV_PB_CTRL_EVENT_VIDEO_CHANGE_DONE, IZAV_DASH_PB_CTRL_EVENT_VIDEO_CHANGE_DONE,
     LogKind::kMain, "IZAV_PB_CTRL_EVENT_VIDEO_CHANGE_DONE\n"},
    {IZAV_PB_CTRL_EVENT_AUDIO_CHANGE_DONE, IZAV_DASH_PB_CTRL_EVENT_AUDIO_CHANGE_DONE,
     LogKind::kMain, "IZAV_PB_CTRL_EVENT_AUDIO_CHANGE_DONE\n"},
    {IZAV_PB_CTRL_EVENT_PIXEL_INFO, IZAV_DASH_PB_CTRL_EVENT_PIXEL_INFO, LogKind::kMain,
     "IZAV_PB_CTRL_EVENT_PIXEL_INFO\n"},
    {IZAV_PB_CTRL_EVENT_BUFFERING, IZAV_DASH_PB_CTRL_EVENT_BUFFERING, LogKind::kInfo,
     "Notify App to change state from connecting to buffering\n"},
    {IZAV_PB_CTRL_EVENT_PTS_UPDATE, IZAV_DASH_PB_CTRL_EVENT_PTS_UPDATE, LogKind::kDebug,
     "Notify Browser could get pts update"},
};

int32_t dispatch(EventCall& call) {
  for (const EventRow& row : kEventHandlers)
    if (row.event == call.event) return row.handler(call);
  for (const PassOnRow& row : kPassedOn) {
    if (row.event != call.event) continue;
    if (row.log_line != nullptr) ZAVDASH_LOG(row.log_kind, kCtrlTag, kCallback, "%s", row.log_line);
    call.notify(row.app_event, call.datum);
    return kHandled;
  }
  return kHandled;
}

// The playback that the tag names, when the callback may serve it.
bool admitted(const uint32_t* tag, uint32_t* handle) {
  if (tag == nullptr || g_dash_ctrl.dash_ctrl_status == 0) return false;
  *handle = *tag;
  if (IZavDashPb_Invalid_Handle(*handle) != 0) return false;
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[*handle];
  return playback.hanle_used != 0 && playback.hanle_status != kStatusFree &&
         playback.hanle_status != kStatusStopped;
}

}  // namespace
}  // namespace zavdash

using namespace zavdash;

int32_t DashPb_Ctrl_Callback(uint32_t event, uint32_t* tag, uint64_t datum) {
  // The back-end runs this on its own threads, and the application may close the playback from
  // the events it hears here: the player must not be closed in place.
  const BackEndCallbackScope scope;
  try {
    ControllerLock lock(__func__);
    uint32_t handle = 0;
    if (!admitted(tag, &handle)) return kRefused;
    EventCall call{lock, ticket_of(handle), event, datum};
    return dispatch(call);
  } catch (const std::exception& failure) {
    DASH_LOG_ERROR("player event %u dropped: %s\n", event, failure.what());
  } catch (...) {
    DASH_LOG_ERROR("player event %u dropped\n", event);
  }
  return kRefused;
}
