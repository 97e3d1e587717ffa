// The second half of the open flow: initial tracks, the playback's clock, the player back-end
// and everything it needs to ask for segments, the live activation, the reports to the
// application and the completion with event 100.
#include <array>
#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/live/event_streams.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/playback/http_params.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/player/drm_handover.h"
#include "dash_ctrl/player/open_flow.h"
#include "dash_ctrl/player/player_callbacks.h"
#include "dash_ctrl/player/table_settings.h"
#include "dash_ctrl/player/track_selection.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/bitrate.h"
#include "dash_table/event_queries.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/reporting_queries.h"
#include "dash_table/segment_timing.h"
#include "dash_table/stream_queries.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/clock.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdash/events.h"

namespace zavdash {
namespace {

constexpr uint32_t kPlayerKind = 5;
constexpr uint32_t kPlayerMode = 2;
constexpr uint32_t kPrebufferMultiPlay = 8;
constexpr uint32_t kAtOpen = 1;
constexpr uint32_t kHbbTvProfile = 1;
constexpr uint64_t kLongUpdatePeriodS = 86400;
constexpr uint32_t kDashTypeNtp = 0;
constexpr uint32_t kDashTypeOther = 1;
constexpr uint32_t kEmePreDeliveryDrmType = 0x4000;  // only the application's options carry it
constexpr uint32_t kPlayerStreamVideo = IZAV_PB_CTRL_STREAM_VIDEO;

// Back-end DASH notifications sent here.
constexpr uint32_t kDashSetDynamic = 4;
constexpr uint32_t kDashSetStatic = 5;
constexpr uint32_t kDashSetPushDown = 7;
constexpr uint32_t kDashSetAudioRateMayChange = 8;
constexpr uint32_t kDashSetSubtitlesOnly = 9;

// The record of event 124.
struct TimeRecord {
  uint64_t duration_ms;
  uint32_t reserved0;
  uint32_t reserved1;
  uint32_t one;  // always 1
  uint32_t reserved2;
};
static_assert(sizeof(TimeRecord) == 24, "the application's layout");

struct SeekRange {
  uint64_t start_ms;
  uint64_t end_ms;
};
static_assert(sizeof(SeekRange) == 16, "the application's layout");

struct MaxResolution {
  uint32_t width;
  uint32_t height;
};

dash_ctrl_handle& record_of(const Opening& opening) { return g_dash_ctrl.handles[opening.handle]; }

// The function that a shared step's line names: the opening's, else the step's `own`.
const char* line_function(const Opening& opening, const char* own) {
  return opening.log_function != nullptr ? opening.log_function : own;
}

void notify(const Opening& opening, uint32_t event, uint64_t datum) {
  DashPb_Notify_App(event, datum, opening.handle);
}

template <typename Record>
void notify_record(const Opening& opening, uint32_t event, const Record& record) {
  notify(opening, event, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&record)));
}

// The general open failure, its log line after the event.
bool fail_open(Opening& opening) {
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  DASH_LOG_ERROR_AS(line_function(opening, __func__), "Open fail!!\n");
  return false;
}

// Doubles turn into unsigned integers by truncation, clamped to the range.
uint64_t truncated(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(value);
}

bool choose_tracks_and_clock(Opening& opening) {
  char utc_url[kUrlBytes] = {};
  uint8_t head = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    dash_ctrl_handle& playback = record_of(opening);
    DashPb_Set_TrackInfo(opening.handle);
    std::memset(playback.utc_timing_url, 0, sizeof(playback.utc_timing_url));
    if (DashPb_Table_getUTCTimingUrl(opening.handle, playback.utc_timing_url, &head) != 0)
      DASH_LOG_MAIN("Can not get UTC timing url.\n");
    std::memcpy(utc_url, playback.utc_timing_url, sizeof(utc_url));
    utc_url[kUrlBytes - 1] = '\0';
  }
  IZavDashPb_time_init(opening.handle, utc_url, head);
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  IZavDashPb_Table_GetNtpOffsetTime(opening.handle);
  IZavDashPb_Table_getOffsetTimeMs(opening.handle, &record_of(opening).position_offset);
  return true;
}

bool hand_preselection_audio(Opening& opening) {
  uint32_t count = 0, tag = 0;
  uint32_t indices[3] = {};
  char codecs[kPreselectionCodecsSize] = {};
  uint32_t result = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    result = IZavDashPb_Table_GetAudioPreSelectInfo(opening.handle, &count, indices, &tag, codecs);
  }
  if (result != 0 || count == 0) return true;
  const int32_t components[3] = {static_cast<int32_t>(indices[0]), static_cast<int32_t>(indices[1]),
                                 static_cast<int32_t>(indices[2])};
  DashPb_SetAudioPreInfoToLorq(opening.handle, count, components);
  return true;
}

// The resolution and aspect ratio of the initial video representation, events 114 and 113. Gives
// the start-play flag that the lookup used.
bool report_initial_resolution(Opening& opening, uint32_t* start_play) {
  uint32_t resolution = 0, aspect = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    *start_play = IZavDashPb_ReadStartPlayFlag(opening.handle);
    IZavDashPb_Table_Lookup_Bitrate(opening.handle, *start_play, kAtOpen, &resolution, &aspect);
  }
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_VIDEO_RESOLUTION, resolution);
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_PIXEL_INFO, aspect);
  return true;
}

// The initial representation's maximum playout rate, cut to the back-end's own, event 119.
bool report_max_playout_rate(Opening& opening, uint32_t start_play) {
  uint64_t bitrate = 0;
  double rate = 1.0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    IZavDashPb_Table_Lookup_Bitrate_UserSelect(opening.handle, start_play, kAtOpen, &bitrate,
                                               &rate);
  }
  uint32_t player_max = 0;
  if (IZavPb_Ctrl_Get(opening.player, IZAV_PB_CTRL_GET_MAX_PLAYOUT_RATE, &player_max,
                      sizeof(player_max)) == kBackEndOk &&
      static_cast<double>(player_max) < rate)
    rate = static_cast<double>(player_max);
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_MAX_PLAYOUT_RATE, truncated(rate));
  return true;
}

bool report_initial_quality(Opening& opening) {
  uint32_t start_play = 0;
  return report_initial_resolution(opening, &start_play) &&
         report_max_playout_rate(opening, start_play);
}

bool report_range_and_duration(const Opening& opening) {
  uint64_t duration_ms = 0;
  {
    ControllerLock lock(__func__);
    duration_ms = record_of(opening).presentation_duration;
  }
  if (opening.dynamic != 0) {
    DASH_LOG_INFO("DashPlayer notify seekrange before total duration!\n");
    const SeekRange range{opening.seek_start_ms, opening.seek_end_ms};
    notify_record(opening, IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE, range);
  }
  DASH_LOG_INFO("presentation_duration(%llu)ms\n", static_cast<unsigned long long>(duration_ms));
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, duration_ms);
  return true;
}

bool report_time_info(Opening& opening) {
  TimeRecord record{};
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    apply_mpd_anchor(opening.handle);
    record.duration_ms = record_of(opening).presentation_duration;
    record.one = 1;
  }
  notify_record(opening, IZAV_DASH_PB_CTRL_EVENT_TIME_INFO, record);
  return true;
}

bool check_mpd_event_streams(Opening& opening) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  const uint32_t result = DashPb_Handle_EventStream(opening.handle);
  if (record_of(opening).parental_rating_info.parental_rating_present != 0) {
    lock.release();
    notify_record(opening, IZAV_DASH_PB_CTRL_EVENT_PARENTAL_RATING,
                  record_of(opening).parental_rating_info);
    lock.reacquire();
    if (!still_opening(opening)) return false;
  }
  if (result == 0) return true;
  DASH_LOG_ERROR("handle event stream error\n");
  lock.release();
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED,
         result == IZAV_DASH_PB_OPEN_FAILED_PARENTAL ? IZAV_DASH_PB_OPEN_FAILED_PARENTAL
                                                     : IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  return false;
}

bool hand_max_resolution(Opening& opening) {
  MaxResolution largest{0, 0};
  bool audio_rates = false;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    if (IZavDashPb_Table_getMaxVideoStreamResolution(opening.handle, &largest.width,
                                                     &largest.height) != 0)
      DASH_LOG_ERROR("get max video stream resolution error\n");
    audio_rates = IZavDashPb_Table_isAudioBandwidthChg(opening.handle) != 0;
  }
  uint32_t size = sizeof(largest);
  if (IZavPb_Ctrl_Set(opening.player, IZAV_PB_CTRL_SET_TYPE_MAX_RESOLUTION, &largest, &size) !=
      kBackEndOk)
    return fail_open(opening);
  if (audio_rates) IZavPb_Ctrl_DASH_Set(opening.player, kDashSetAudioRateMayChange);
  DASH_LOG_INFO("TV set dynamic tag flow... \n");
  return true;
}

// A dynamic presentation's live record becomes active; the live refresh thread is woken.
uint64_t activate_live_refresh(Opening& opening) {
  dash_ctrl_handle& playback = record_of(opening);
  int64_t now_s = 0;
  IZavDashPb_time_update(opening.handle, &now_s);
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[opening.handle];
  live.last_update = static_cast<uint64_t>(now_s);
  live.handle = opening.handle;
  live.active = 1;
  take_dynamic_info(opening.handle);
  DASH_LOG_INFO("miniupdate time %llu\n", static_cast<unsigned long long>(live.update_period));
  DASH_LOG_MAIN("GetstartDate begin\n");
  IZavDashPb_Table_GetStartDate(opening.handle, &playback.start_date);
  DASH_LOG_MAIN("GetstartDate end\n");
  apply_dash_type(opening, 1);
  live.forced_refresh = 0;
  pthread_cond_signal(&g_dash_live_cond);
  return truncated(playback.start_date);
}

bool announce_presentation_kind(Opening& opening) {
  if (opening.dynamic == 0) {
    IZavPb_Ctrl_DASH_Set(opening.player, kDashSetStatic);
    return true;
  }
  uint64_t start_date_ms = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    start_date_ms = activate_live_refresh(opening);
  }
  DASH_LOG_INFO("dynamic mpd got\n");
  IZavPb_Ctrl_DASH_Set(opening.player, kDashSetDynamic);
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_START_DATE, start_date_ms);
  DASH_LOG_MAIN("dynamic notify GetstartDate\n");
  return true;
}

// The MPD events that are due at the position already: one event 132 each.
bool notify_due_mpd_events(Opening& opening) {
  uint32_t status = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    status = record_of(opening).hanle_status;
  }
  uint32_t period = 0, set = 0, representation = 0;
  DashPb_getCurrentID(opening.handle, status, kPlayerStreamVideo, &period, &set, &representation);
  IZAV_DASH_EVENT_CUE_T cue;
  ControllerLock lock(__func__);
  while (still_opening(opening)) {
    std::memset(&cue, 0, sizeof(cue));
    const dash_ctrl_handle& playback = record_of(opening);
    const uint8_t live = opening.dynamic == 1 && playback.dashParam.eDashType == kDashTypeNtp;
    if (playback.mpd_event_flag == 0 ||
        IZavDashPb_Ctrl_GetEventStream(opening.handle, static_cast<int32_t>(period), playback.Tx,
                                       &cue, live) != 0)
      break;
    lock.release();
    notify_record(opening, IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT, cue);
    DASH_LOG_MAIN("Notify event msg\n");
    lock.reacquire();
  }
  lock.release();
  DASH_LOG_MAIN("No more event to notify\n");
  return !opening.cancelled;
}

bool confirm_not_closed(Opening& opening) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  record_of(opening).is_dynamic = static_cast<uint8_t>(opening.dynamic);
  return true;
}

struct AvTypeRow {
  bool video, audio, subtitle;
  uint64_t datum;
  const char* log;
};
constexpr AvTypeRow kAvTypes[] = {
    {true, true, true, IZAV_DASH_PB_AV_TYPE_ALL, "audio & video & subtitle \n"},
    {true, true, false, IZAV_DASH_PB_AV_TYPE_AUDIO_VIDEO, "audio & video. \n"},
    {false, true, true, IZAV_DASH_PB_AV_TYPE_AUDIO_SUBTITLE, "audio & subtitle \n"},
    {false, true, false, IZAV_DASH_PB_AV_TYPE_AUDIO, "audio only \n"},
    {false, false, true, IZAV_DASH_PB_AV_TYPE_SUBTITLE, "subtitle only \n"},
    {true, false, false, IZAV_DASH_PB_AV_TYPE_VIDEO, "video only \n"},
};

struct StreamCounts {
  uint32_t video = 0, audio = 0, subtitle = 0;
};

// The streams of the period that the current ids name. The operations take the controller mutex
// themselves; a count that fails stays 0.
StreamCounts count_streams(const Opening& opening) {
  const uint32_t handle = opening.handle;
  const char* function = line_function(opening, __func__);
  StreamCounts counts;
  if (IZavDashPb_Ctrl_GetVideoStreamNum(handle, &counts.video) != IZAV_DASH_PB_ERROR_CODE_OK) {
    counts.video = 0;
    DASH_LOG_ERROR_AS(function, "IZavDashPb_Ctrl_GetVideoStreamNum failed\n");
  }
  if (IZavDashPb_Ctrl_GetAudioStreamNum(handle, &counts.audio) != IZAV_DASH_PB_ERROR_CODE_OK) {
    counts.audio = 0;
    DASH_LOG_ERROR_AS(function, "IZavDashPb_Ctrl_GetAudioStreamNum failed\n");
  }
  if (IZavDashPb_Ctrl_GetSubtitleStreamNum(handle, &counts.subtitle) !=
      IZAV_DASH_PB_ERROR_CODE_OK) {
    counts.subtitle = 0;
    DASH_LOG_ERROR_AS(function, "IZavDashPb_Ctrl_GetSubtitleTrackNumber failed\n");
  }
  return counts;
}

// A content id as the encrypt information carries it: 256 characters and the terminator.
constexpr size_t kContentIdBytes = 257;

struct EncryptHandOver {
  bool application_instance = false;
  uint32_t drm_type = 0;
  uint32_t instance = 0;
  IZAV_PB_CTRL_ENCRYPT_INFO_T info{};
  // The back-end is called without the mutex, while a Close may free the record's content-id
  // copies: it is handed copies of them that the hand-over owns.
  std::array<std::array<char, kContentIdBytes>, IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT> content_ids{};
};

char** content_id_slot(IZAV_PB_CTRL_ENCRYPT_INFO_T& info, uint32_t entry) {
  if (info.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN)
    return &info.uEncryptInfo.tMarlin[entry].pu1ContentId;
  if (info.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX)
    return &info.uEncryptInfo.tPlayReady[entry].pu1ContentId;
  return nullptr;
}

void own_content_ids(EncryptHandOver& hand_over) {
  for (uint32_t entry = 0; entry < IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT; entry++) {
    char** const slot = content_id_slot(hand_over.info, entry);
    if (slot == nullptr || *slot == nullptr) continue;
    std::array<char, kContentIdBytes>& copy = hand_over.content_ids[entry];
    std::memcpy(copy.data(), *slot, strnlen(*slot, copy.size() - 1));
    *slot = copy.data();
  }
}

// The application's own instance delivers keys before the open: the mode is fixed here.
uint32_t pre_delivery_mode(uint32_t drm_type, const char* function) {
  if (drm_type == kEmePreDeliveryDrmType) {
    DASH_LOG_INFO_AS(function, "pre dilivery EME flow \n");
    return IZAV_PB_CTRL_ENCRYPT_MODE_EME;
  }
  DASH_LOG_INFO_AS(function, "pre dilivery PR2.0 flow \n");
  return IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX;
}

bool gather_hand_over(Opening& opening, EncryptHandOver& hand_over) {
  ControllerLock lock(line_function(opening, __func__));
  if (!still_opening(opening)) return false;
  IZavDashPb_Drm_INFO_T& drm = record_of(opening).drm_param;
  hand_over.application_instance = drm.is_ApsetDRM != 0;
  hand_over.drm_type = drm.eDrmType;
  const bool pre_delivery =
      hand_over.application_instance &&
      (drm.eDrmType == kEmePreDeliveryDrmType || drm.eDrmType == IZAV_DASH_DRM_PLAYREADY20);
  if (pre_delivery) {
    drm.is_EncryptSet = 1;
    drm.lorq_drm.eEncryptMode = pre_delivery_mode(drm.eDrmType, line_function(opening, __func__));
    // Kept apart: the encrypt information is cleared once the back-end has it.
    drm.handed_encrypt_mode = drm.lorq_drm.eEncryptMode;
  }
  hand_over.instance = drm.u4DrmHandle;
  std::memcpy(&hand_over.info, &drm.lorq_drm, sizeof(hand_over.info));
  own_content_ids(hand_over);
  return true;
}

bool give_encrypt_info(Opening& opening, EncryptHandOver& hand_over) {
  const bool given = IZavPb_Ctrl_SetEncryptInfo(opening.player, &hand_over.info) == kBackEndOk &&
                     IZavPb_Ctrl_SetDrmHandle(opening.player, hand_over.instance) == kBackEndOk;
  if (given) return true;
  // The playback stays open for the application, which closes it on event 107.
  opening.keep_playback = true;
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, IZAV_DASH_PB_OPEN_FAILED_STREAM);
  give_up_protected_content(PlaybackTicket{opening.handle, opening.generation}, true);
  return false;
}

// Keys that a licence flow before the MPD download gave (a Marlin action token's, say) are handed
// over here when the kind asks for no further flow: the DRM thread's answer then brings none, and
// the record shows them as handed. While a flow is still to answer, what is handed here is only
// its mode, and the flag waits for the flow's keys: a Play that saw it would push the data down
// before them. The encrypt information stays in the record either way.
void record_handed_keys(Opening& opening, const EncryptHandOver& hand_over) {
  const uint32_t mode = hand_over.info.eEncryptMode;
  if (mode == IZAV_PB_CTRL_ENCRYPT_MODE_NONE || hand_over.drm_type > IZAV_DASH_DRM_UNKNOWN) return;
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return;
  IZavDashPb_Drm_INFO_T& drm = record_of(opening).drm_param;
  drm.is_EncryptSet = 1;
  drm.handed_encrypt_mode = mode;
}

// The presentation duration and, for a dynamic presentation, the seek range that the control
// thread reports at once; the deferred open leaves both to its refresh tail.
void fill_times(Opening& opening) {
  fill_durations(opening);
  IZavDashPb_Table_GetPresentationDuration(opening.handle,
                                           &record_of(opening).presentation_duration);
  if (opening.dynamic == 0) return;
  opening.seek_start_ms = DashPb_getSeekStartTime(opening.handle);
  opening.seek_end_ms = DashPb_getSeekEndTime(opening.handle);
  DASH_LOG_INFO("seekrange, start: %llu, end: %llu\n",
                static_cast<unsigned long long>(opening.seek_start_ms),
                static_cast<unsigned long long>(opening.seek_end_ms));
}

// The control thread's own closing lines; the deferred open writes its own.
void log_main_thread_open_done(const Opening& opening) {
  IZavDashPb_printCuttentTime("dash notify open done");
  DASH_LOG_MAIN("DashPlayer main thread Open done!! handle = %d is_dynamic = %d\n",
                static_cast<int>(opening.handle), static_cast<int>(opening.dynamic));
}

bool fill_engine_parameters(Opening& opening) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  fill_engine_record(opening);
  DASH_LOG_INFO("eDashType = %d %d\n", static_cast<int>(record_of(opening).dashParam.eDashType),
                static_cast<int>(IZavDashPb_ParserGlue_GetCustprofile(opening.handle)));
  uint64_t start_s = 0, end_s = 0;
  if (IZavDashPb_Table_getAvaibleTime(opening.handle, &start_s, &end_s) != 0) {
    DASH_LOG_ERROR("Get avaible time error ... \n");
    lock.release();
    notify(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
    return false;
  }
  fill_times(opening);
  return true;
}

}  // namespace

bool hand_encryption(Opening& opening) {
  EncryptHandOver hand_over;
  if (!gather_hand_over(opening, hand_over)) return false;
  const bool pre_delivery =
      hand_over.application_instance && (hand_over.drm_type == kEmePreDeliveryDrmType ||
                                         hand_over.drm_type == IZAV_DASH_DRM_PLAYREADY20);
  if (pre_delivery)
    notify(opening, IZAV_DASH_PB_CTRL_EVENT_ENCRYPT_MODE, hand_over.info.eEncryptMode);
  if ((!hand_over.application_instance || pre_delivery) && !give_encrypt_info(opening, hand_over))
    return false;
  if (pre_delivery) {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return false;
    IZavDashPb_Drm_clear_CID(&record_of(opening).drm_param);
  } else if (!hand_over.application_instance) {
    record_handed_keys(opening, hand_over);
  }
  if (!hand_over.application_instance) return true;
  DASH_LOG_MAIN_AS(
      line_function(opening, __func__),
      "DashPlayer Inform LORQ to push down buffer date & pre-delivery case or eme drm case\n");
  IZavPb_Ctrl_DASH_Set(opening.player, kDashSetPushDown);
  return true;
}

bool open_player_instance(Opening& opening) {
  IZAV_PB_CTRL_OPEN_INFO_T info{};
  {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return false;
    const uint32_t index = record_of(opening).multi_instance;
    DASH_LOG_MAIN_AS(line_function(opening, __func__), "pSvctxID is %d.\n",
                     static_cast<int>(index));
    static constexpr const char* kNames[] = {"", "multi_virt_strm1", "multi_virt_strm2",
                                             "multi_virt_strm3"};
    if (index >= 1 && index <= 3)
      std::memcpy(info.au1StreamName, kNames[index], sizeof(info.au1StreamName));
  }
  uint32_t player = 0;
  if (IZavPb_Ctrl_Open(&player, kPlayerKind, kPlayerMode, &info) != kBackEndOk)
    return fail_open(opening);
  ControllerLock lock(line_function(opening, __func__));
  if (!still_opening(opening)) {
    lock.release();
    IZavPb_Ctrl_Close(player);
    return false;
  }
  record_of(opening).pbHandle = opening.player = player;
  return true;
}

void fill_engine_record(Opening& opening) {
  dash_ctrl_handle& playback = record_of(opening);
  IZAV_PB_CTRL_ENGINE_PARAM_T& engine = opening.engine_param;
  std::memset(&engine, 0, sizeof(engine));
  engine.u4CustCase = playback.customer_case;
  if (playback.engine_play_flag == kPrebufferMultiPlay)
    DASH_LOG_MAIN_AS(line_function(opening, __func__),
                     "set engine_param.u4PlayFlag for multi play to just prebuffer data \n");
  else
    IZavDashPb_Table_SetEnginePlayFlag(opening.handle, &engine.u4PlayFlag);
  IZavDashPb_Table_container(opening.handle, &engine.u4ContainerType);
  engine.pEntryFct = DashPb_Get_Entry_Fct;
  IZavDashPb_ParserGlue_DynamicMpd(opening.handle, &opening.dynamic);
  // The back-end may ask for segments as soon as it has the engine record.
  playback.is_dynamic = static_cast<uint8_t>(opening.dynamic);
  playback.pb_tag = opening.handle;
}

void fill_durations(Opening& opening) {
  IZAV_PB_CTRL_ENGINE_PARAM_T& engine = opening.engine_param;
  IZavDashPb_Table_GetTotalDuration(opening.handle, &engine.u8TotalDuration);
  IZavDashPb_Table_bufferSize(opening.handle, &engine.u4BufferSize);
  record_of(opening).total_duration = engine.u8TotalDuration;
}

void apply_dash_type(const Opening& opening, uint32_t dynamic) {
  const uint32_t handle = opening.handle;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  uint32_t& type = playback.dashParam.eDashType;
  if (dynamic == 0) {
    if (type <= kDashTypeOther) IZavDashPb_Ctrl_SetDashType(handle, 0, static_cast<int32_t>(type));
    return;
  }
  const bool keep_type = g_dash_live_update[handle].update_period > kLongUpdatePeriodS ||
                         (IZavDashPb_ParserGlue_GetCustprofile(handle) == kHbbTvProfile &&
                          IZavDashPb_ParserGlue_CheckPeriodDuartion(handle) == 0 &&
                          IZavDashPb_ParserGlue_hasSegmentTimeLine(handle) == 0);
  if (keep_type) {
    if (type <= kDashTypeOther) IZavDashPb_Ctrl_SetDashType(handle, 1, static_cast<int32_t>(type));
    return;
  }
  if (type == kDashTypeOther) {
    DASH_LOG_MAIN_AS(line_function(opening, __func__), "DASH_CTRL live mode MPD change to NTP\n");
    type = kDashTypeNtp;
  }
  if (type == kDashTypeNtp) IZavDashPb_Ctrl_SetDashType(handle, 1, kDashTypeNtp);
}

bool hand_http_parameters(Opening& opening) {
  std::string copies[4];
  bool present[4] = {};
  {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return false;
    for (int i = 0; i < 4; ++i) {
      const char* text = record_of(opening).http_param[i];
      present[i] = text != nullptr;
      if (present[i]) copies[i] = text;
    }
  }
  char* strings[4];
  for (int i = 0; i < 4; ++i) strings[i] = present[i] ? copies[i].data() : nullptr;
  if (DashPb_Set_HttpParam(strings, opening.handle) == 0) return true;
  return fail_open(opening);
}

bool set_engine_parameters(Opening& opening) {
  if (IZavPb_Ctrl_SetEngineParam(opening.player, &opening.engine_param) == kBackEndOk) return true;
  return fail_open(opening);
}

bool register_player_callback(Opening& opening) {
  if (IZavPb_Ctrl_RegCallbackEx(opening.player, &record_of(opening).pb_tag, DashPb_Ctrl_Callback) ==
      kBackEndOk)
    return true;
  return fail_open(opening);
}

void report_stream_kinds(Opening& opening) {
  {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return;
  }
  const StreamCounts counts = count_streams(opening);
  for (const AvTypeRow& row : kAvTypes) {
    if (row.video != (counts.video != 0) || row.audio != (counts.audio != 0) ||
        row.subtitle != (counts.subtitle != 0))
      continue;
    DASH_LOG_MAIN_AS(line_function(opening, __func__), "%s", row.log);
    if (row.datum == IZAV_DASH_PB_AV_TYPE_SUBTITLE)
      IZavPb_Ctrl_DASH_Set(opening.player, kDashSetSubtitlesOnly);
    notify(opening, IZAV_DASH_PB_CTRL_EVENT_AV_TYPE, row.datum);
    return;
  }
}

void report_mpd_info(Opening& opening) {
  IZAV_DASH_PB_MPD_INFO_T info;
  std::memset(&info, 0, sizeof(info));
  {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return;
    IZavDashPb_Table_getMPDInfo(opening.handle, &info);
  }
  notify_record(opening, IZAV_DASH_PB_CTRL_EVENT_MPD_INFO, info);
}

bool report_open_done(Opening& opening) {
  {
    ControllerLock lock(line_function(opening, __func__));
    if (!still_opening(opening)) return false;
    record_of(opening).hanle_status = kStatusOpenDone;
  }
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, opening.dynamic);
  return true;
}

bool complete_opening(Opening& opening) {
  const bool opened = choose_tracks_and_clock(opening) && open_player_instance(opening) &&
                      hand_preselection_audio(opening) && report_initial_quality(opening) &&
                      fill_engine_parameters(opening) && report_range_and_duration(opening) &&
                      report_time_info(opening) && check_mpd_event_streams(opening) &&
                      hand_max_resolution(opening) && announce_presentation_kind(opening) &&
                      notify_due_mpd_events(opening) && hand_http_parameters(opening) &&
                      set_engine_parameters(opening) && register_player_callback(opening) &&
                      confirm_not_closed(opening);
  if (!opened) return false;
  report_stream_kinds(opening);
  if (!hand_encryption(opening)) return false;
  report_mpd_info(opening);
  if (!report_open_done(opening)) return false;
  log_main_thread_open_done(opening);
  return true;
}

}  // namespace zavdash
