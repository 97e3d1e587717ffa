// Opening and closing a playback. Open fills a free record under the controller mutex and hands
// the opening to the control thread with the open message, posted last; Close ends a playback
// that is opening, open or stopped through the one release.
#include <cstring>
#include <ctime>

#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/http_params.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_ctrl/playback/release.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/common_ssl.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "runtime/message_queue.h"
#include "runtime/random.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
constexpr uint32_t kReportRandomRange = 1000;
constexpr size_t kLanguageChars = 4;
constexpr size_t kRegionChars = 7;
constexpr size_t kTimeTextBytes = 64;
constexpr uint32_t kMessageQueue = 0;
constexpr uint32_t kSetBeginTime = 1;
constexpr uint32_t kSetCurrentTime = 0;
const char kOpen[] = "IZavDashPb_Ctrl_Open";

bool log_system_time() {
  const time_t now = time(nullptr);
  struct tm broken_down {};
  if (now == static_cast<time_t>(-1) || gmtime_r(&now, &broken_down) == nullptr) {
    DASH_LOG_ERROR_AS(kOpen, "get current local time failed ...\n");
    DASH_LOG_ERROR_AS(kOpen, "open fail\n");
    return false;
  }
  char text[kTimeTextBytes] = {};
  strftime(text, sizeof(text), "%a %b %e %H:%M:%S %Y", &broken_down);
  DASH_LOG_INFO_AS(kOpen, "current system UTC time is: %s\n", text);
  return true;
}

uint32_t claim_free_record() {
  for (uint32_t handle = 0; handle < kHandleCount; ++handle) {
    dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    // A slot whose former player is still being closed is not given out: that player's events
    // would find the new playback.
    if (playback.hanle_used != 0 || close_pending(handle)) continue;
    playback.hanle_status = kStatusFree;
    playback.hanle_used = 1;
    ++playback.generation;
    DASH_LOG_MAIN_AS(kOpen, "DashPlayer Open index=%d\n", handle);
    return handle;
  }
  DASH_LOG_ERROR_AS(kOpen, "no free handle\n");
  return kNoHandle;
}

void set_start_values(uint32_t handle, dash_ctrl_handle& playback) {
  playback.video_rep_id = -1;
  playback.audio_set_id = -1;
  playback.subtitle_set_id = -1;
  playback.open_deferred = 0;
  playback.deferred_drm_run = 0;
  reset_seek_and_pause(playback);
  playback.max_playout_rate = -1.0;
  g_dash_live_update[handle].req_audio_index = 0;
  uint32_t random = 0;
  IZavDashPb_get_random_number(&random, sizeof(random));
  playback.report_random = random % kReportRandomRange + 1;
}

void copy_presets(uint32_t handle, dash_ctrl_handle& playback,
                  const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  playback.multi_instance = options.multi_instance;
  playback.engine_play_flag = options.engine_play_flag;
  playback.customer_case = options.customer_case;
  if (options.video_rep_id != nullptr) playback.video_rep_id = *options.video_rep_id;
  if (options.audio_set_id != nullptr) playback.audio_set_id = *options.audio_set_id;
  if (options.subtitle_set_id != nullptr) playback.subtitle_set_id = *options.subtitle_set_id;
  if (options.begin_time != nullptr)
    IZavDashPb_Table_set_Time(handle, *options.begin_time, kSetBeginTime);
  if (options.current_time != nullptr)
    IZavDashPb_Table_set_Time(handle, *options.current_time, kSetCurrentTime);
}

void copy_preferences(dash_ctrl_handle& playback, const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  if (options.prefer_lang[0] != 0) {
    std::memcpy(playback.prefer_lang, options.prefer_lang, kLanguageChars);
    playback.prefer_lang[kLanguageChars] = 0;
    DASH_LOG_MAIN_AS(kOpen, "Prefer lang is: %s.\n", playback.prefer_lang);
  }
  playback.visual_impaired = options.visual_impaired;
  playback.hearing_impaired = options.hearing_impaired;
  DASH_LOG_INFO_AS(kOpen, "The visual impair is (%d), hearing impair is (%d) \n",
                   options.visual_impaired, options.hearing_impaired);
  if (options.parental_age == 0 || options.parental_region[0] == 0) return;
  playback.parental_age = options.parental_age;
  // The options' region need not be terminated within its 12 bytes; at most 7 characters stay.
  std::memset(playback.parental_region, 0, sizeof(playback.parental_region));
  std::memcpy(playback.parental_region, options.parental_region,
              strnlen(options.parental_region, kRegionChars));
  DASH_LOG_INFO_AS(kOpen, "parental rating age == %d, region == %s\n", options.parental_age,
                   playback.parental_region);
}

void copy_anchors(dash_ctrl_handle& playback, const IZAV_DASH_PB_MPD_ANCHOR_T& anchors) {
  playback.mpd_anchor = IZAV_DASH_PB_MPD_ANCHOR_T{};
  if (anchors.u1Present == 0) return;
  playback.mpd_anchor = anchors;
  char period_id[sizeof(anchors.au1PeriodId) + 1] = {};
  std::memcpy(period_id, anchors.au1PeriodId, sizeof(anchors.au1PeriodId));
  DASH_LOG_INFO_AS(
      kOpen, "[%d, asGroup(%d, %d), asID(%d, %d, %d, %d), periodID(%d, %s), time(%d, %d)]\n",
      anchors.u1Present, anchors.u1AdaptationSetGroupGiven, anchors.u4AdaptationSetGroup,
      anchors.au4AdaptationSetIds[0], anchors.au4AdaptationSetIds[1],
      anchors.au4AdaptationSetIds[2], anchors.au4AdaptationSetIds[3], anchors.u1PeriodIdGiven,
      period_id, anchors.u1TimeGiven, anchors.u4Time);
  DASH_LOG_INFO_AS(kOpen, "URL have MPD Anchors\n");
}

struct OpenRequest {
  IZAV_DASH_PB_NOTIFY_CB callback;
  const char* url;
  uint32_t tag;
  const IZAV_DASH_PB_OPEN_PARAM_T* options;
  const IZAV_DASH_PB_MPD_ANCHOR_T* anchors;
  bool instance_valid;  // the agent's answer for the options' instance, asked with no lock held
};

uint32_t copy_url(dash_ctrl_handle& playback, const char* url) {
  const size_t length = std::strlen(url);
  if (length >= kUrlBytes) {
    DASH_LOG_ERROR_AS(kOpen, "url %s is too long\n", url);
    return IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE;
  }
  std::memset(playback.mpd_url, 0, sizeof(playback.mpd_url));
  std::memcpy(playback.mpd_url, url, length);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The track index comes first, since resetting it would erase the begin time that the options
// set.
uint32_t start_fresh(uint32_t handle, dash_ctrl_handle& playback) {
  set_start_values(handle, playback);
  if (IZavDashPb_Table_init_TrackIndex(handle) != 0) {
    DASH_LOG_ERROR_AS(kOpen, "Table init track index error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  reset_template_numbers(handle);
  DashPb_Free_CommonSsl();
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t take_options(uint32_t handle, dash_ctrl_handle& playback,
                      const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  // A line break would let the text add request headers of its own.
  if (!header_texts_are_clean(options)) {
    DASH_LOG_ERROR_AS(kOpen, "header text holds a line break\n");
    return IZAV_DASH_PB_ERROR_CODE_INVALID;
  }
  copy_presets(handle, playback, options);
  const uint32_t taken = take_http_and_tls(handle, options, playback.http_param);
  if (taken != IZAV_DASH_PB_ERROR_CODE_OK) return taken;
  copy_preferences(playback, options);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// From here on the record is an opening that reports to the application.
void hand_to_opening(uint32_t handle, dash_ctrl_handle& playback, const OpenRequest& request) {
  playback.hanle_status = kStatusOpening;
  DASH_LOG_INFO_AS(kOpen, "g_dash_ctrl.dash_ctrl_handle[%d].video_rep_id == %d \n", handle,
                   playback.video_rep_id);
  copy_anchors(playback, *request.anchors);
  playback.notify_cb = request.callback;
  playback.tag = request.tag;
  playback.pb_tag = handle;
  g_dash_live_update[handle] = IZAV_DASH_PB_LIVE_UPDATE_T{};
}

// The set-up of a claimed record, every step under the mutex.
uint32_t fill_record(uint32_t handle, const OpenRequest& request) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (set_up_drm_record(handle, &playback.drm_param, request.options, request.instance_valid) != 0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  uint32_t result = copy_url(playback, request.url);
  if (result == IZAV_DASH_PB_ERROR_CODE_OK) result = start_fresh(handle, playback);
  if (result == IZAV_DASH_PB_ERROR_CODE_OK && request.options != nullptr)
    result = take_options(handle, playback, *request.options);
  if (result != IZAV_DASH_PB_ERROR_CODE_OK) return result;
  hand_to_opening(handle, playback, request);
  if (IZavDashPb_ParserGlue_CreateResource(handle) != 0) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

bool request_complete(const uint32_t* handle, const OpenRequest& request) {
  return handle != nullptr && request.callback != nullptr && request.url != nullptr &&
         request.tag != 0;
}

// After a failed post. A flow that already took the record carries the opening on.
uint32_t undo_unposted_opening(const PlaybackTicket& ticket) {
  const ControllerLock lock(kOpen);
  DASH_LOG_ERROR_AS(kOpen, "open send msg error\n");
  if (!still_current(ticket)) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  if (g_dash_ctrl.handles[ticket.handle].opening_in_flow != 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  release_playback(ticket.handle, kOpen);
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

// The opening is with a flow: it sees the status and releases the record itself, at its next
// look or as it ends. Its DRM work is cancelled now, so that a wait for the agent ends; the
// instance that the module opened is closed by that release. Downloads of the slot end at their
// next report that brings nothing new.
uint32_t cancel_opening(dash_ctrl_handle& playback, ControllerLock& lock, uint32_t handle) {
  playback.hanle_status = kStatusFree;
  if (playback.drm_param.u4DrmHandle != 0) DASH_LOG_INFO_AS("IZavDashPb_Ctrl_Close", "close drm\n");
  cancel_drm_work_of(handle, playback);
  lock.release();
  mpd_fecther_set_timeout(handle);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

void silence(dash_ctrl_handle& playback) {
  playback.notify_cb = nullptr;
  playback.eme_cb = nullptr;
  playback.subtitle_cb = nullptr;
}

}  // namespace
}  // namespace zavdash

using zavdash::FrameChecks;
using zavdash::OperationFrame;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Open(uint32_t* handle, IZAV_DASH_PB_NOTIFY_CB callback,
                                             const char* url, uint32_t tag,
                                             const IZAV_DASH_PB_OPEN_PARAM_T* options,
                                             IZAV_DASH_PB_MPD_ANCHOR_T anchors) {
  IZavDashPb_printCuttentTime("dash open start");
  DASH_LOG_MAIN("url = %s\n", url == nullptr ? "" : url);
  if (!zavdash::log_system_time()) return IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  const zavdash::OpenRequest request{
      callback, url, tag, options, &anchors, zavdash::application_instance_valid(options)};
  zavdash::ControllerLock lock(__func__);
  if (g_dash_ctrl.dash_ctrl_status != 1) return IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  if (!zavdash::request_complete(handle, request)) return IZAV_DASH_PB_ERROR_CODE_INVALID;
  *handle = zavdash::claim_free_record();
  if (*handle == zavdash::kNoHandle) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  IZavDashPb_SetStartPlayFlag(*handle, 1);
  const uint32_t filled = zavdash::fill_record(*handle, request);
  if (filled != IZAV_DASH_PB_ERROR_CODE_OK) {
    zavdash::release_playback(*handle, __func__);
    return filled;
  }
  const zavdash::PlaybackTicket ticket = zavdash::ticket_of(*handle);
  lock.release();
  const IZavDashPb_MSG_T message{zavdash::DASH_CTRL_OPEN_MSG, ticket.handle};
  if (IZavDashPb_MSGSND(zavdash::kMessageQueue, &message) != 0)
    return zavdash::undo_unposted_opening(ticket);
  IZavDashPb_printCuttentTime("dash open end");
  DASH_LOG_MAIN("DashPlayer %d Open async OK\n", ticket.handle);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_Close(uint32_t handle) {
  DASH_LOG_MAIN("DashPlayer handle = %d Close enter\n", handle);
  const OperationFrame frame(__func__, handle, {}, FrameChecks{false, 0});
  if (frame.refused()) return frame.result();
  dash_ctrl_handle& playback = frame.playback();
  // Nothing to close, or a release already has the record.
  if (playback.hanle_used == 0 || playback.releasing != 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  const uint32_t status = playback.hanle_status;
  if (status != zavdash::kStatusFree && status != zavdash::kStatusOpening &&
      status != zavdash::kStatusOpenDone && status != zavdash::kStatusStopped)
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  mpd_fecther_stop_download(handle);
  zavdash::silence(playback);
  if (playback.opening_in_flow != 0) return zavdash::cancel_opening(playback, frame.lock(), handle);
  if (!zavdash::release_playback(handle, __func__)) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  DASH_LOG_MAIN("DashPlayer handle = %d Close OK!!\n", handle);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
