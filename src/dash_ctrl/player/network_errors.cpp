/*
 * Decides what a failed segment download does to a playback: nothing beyond counting, an MPD
 * reload, a switch of base URL, or the end of fetching. The handler first copies the error into
 * the playback, then updates the per-track count of errors on the same URL, and only then picks an
 * action from the HTTP code, that count and whether the presentation is live. Switching and giving
 * up both end in an error report posted to the control thread. State lives in the global handle
 * and live-update tables, and because posting releases the controller lock, the ticket is checked
 * again before the playback is touched afterwards.
 */
#include "dash_ctrl/player/network_errors.h"

#include <pthread.h>

#include <cstring>

#include "dash_table/base_url_list.h"
#include "dash_table/lookup_record.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

// The handling runs inside the player event callback, whose name its lines carry.
constexpr char kCallback[] = "DashPb_Ctrl_Callback";

// What one error does to the playback.
enum class ErrorAction { kCountOnly, kReloadMpd, kFailOver, kGiveUp };

// Characters of a URL that take part in the comparisons.
constexpr size_t kComparedUrlChars = kUrlBytes - 1;

// One raised flag is enough, whichever slot it is in: errors after an announced end are then
// neither stored nor counted.
bool in_band_end_announced(uint32_t handle) {
  for (uint32_t flag : g_dash_live_update[handle].inband_end)
    if (flag == 1) return true;
  return false;
}

// These codes are tested before the retryable range, so for them the live or static branch alone
// decides, even if the range includes them.
bool reloads_mpd_first(uint32_t code) {
  return code == kHttpNotFound || code == kHttpGone || code == kHttpRangeNotSatisfiable;
}

bool retryable(uint32_t code) { return code >= kFirstRetryableCode && code <= kLastRetryableCode; }

// A missing segment of a live presentation: reload the MPD on the first error, retry on the
// second, fail over from the third. Only a live record that is refreshing can be asked to reload.
ErrorAction live_missing_segment(uint32_t handle, uint32_t count) {
  // The count has already been raised when this runs, so errors met during a forced refresh still
  // add up. If the second and third failures of a URL fall in that time, the fourth, after the
  // flag is cleared, fails over at once.
  const IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[handle];
  if (live.forced_refresh) {
    DASH_LOG_MAIN_AS(kCallback, "has signal update mpd, igore all network error handle\n");
    return ErrorAction::kCountOnly;
  }
  // Without an active live record the first error is only counted, so such a playback reaches the
  // base URL switch on the third error without any reload.
  if (count <= 1) return live.active ? ErrorAction::kReloadMpd : ErrorAction::kCountOnly;
  if (count == 2) {
    DASH_LOG_INFO_AS(kCallback,
                     "Dynamic case, 4XX error occur twice, just direct retry without reload mpd\n");
    return ErrorAction::kCountOnly;
  }
  DASH_LOG_INFO_AS(kCallback, "dynamic case remove base url\n");
  return ErrorAction::kFailOver;
}

// Worked cases for one URL: a live 404 gives reload, retry, then fail over for counts 1, 2 and 3;
// a retryable code on a live stream gives retry, then fail over; a static stream fails over on the
// first error of either kind. A code in neither group gives up whatever the count.
ErrorAction choose_action(uint32_t handle, uint32_t code, uint32_t count) {
  const bool live = g_dash_ctrl.handles[handle].is_dynamic != 0;
  if (reloads_mpd_first(code)) {
    DASH_LOG_MAIN_AS(kCallback, "The network error code is (%d)\n", static_cast<int>(code));
    if (!live) {
      DASH_LOG_INFO_AS(kCallback, "static case, direct to handle baseUrl.\n");
      return ErrorAction::kFailOver;
    }
    return live_missing_segment(handle, count);
  }
  if (!retryable(code)) {
    DASH_LOG_MAIN_AS(kCallback, "The network error code is (%d) \n", static_cast<int>(code));
    return ErrorAction::kGiveUp;
  }
  if (!live) return ErrorAction::kFailOver;
  DASH_LOG_MAIN_AS(kCallback, "The network error code is (%d) \n", static_cast<int>(code));
  if (count <= 1) {
    DASH_LOG_MAIN_AS(kCallback, "Server over loading need retry once, then handle base url.\n");
    return ErrorAction::kCountOnly;
  }
  return ErrorAction::kFailOver;
}

// The live refresh thread refreshes at once and clears the request when it is done.
void request_mpd_reload(uint32_t handle) {
  DASH_LOG_MAIN_AS(kCallback, "Dynamic MPD, then reload new MPD\n");
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[handle];
  // The request fields are written before the signal so that the woken thread finds them set. The
  // forced flag also makes further missing-segment errors count only, which keeps them from asking
  // again while the refresh is pending.
  live.update_period = 0;
  live.update_required = 1;
  live.forced_refresh = 1;
  pthread_cond_signal(&g_dash_live_cond);
}

// True when another base URL remains.
bool fail_over(uint32_t handle) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const uint32_t result = IZavDashPb_Table_handleBaseUrl(handle, playback.net_error.url);
  // Counts are cleared whether or not a base URL remained. After a switch the next failure
  // therefore counts as 1, even for a URL that is still stored, and gets the full series of
  // retries again.
  DashPb_rstNetErrCnt(handle);
  if (result != 0) return false;
  playback.base_url_switched = 1;
  return true;
}

// The control thread sends the DVB error report; then, when fetching has stopped and the failure
// hit an initialisation segment, playback cannot start and the application hears so now. A failed
// media segment instead ends the streams through the entry provider.
int32_t report_error(ControllerLock& lock, const PlaybackTicket& ticket, uint32_t code) {
  // Stored before the post, since the message itself is given no code.
  playback_of(ticket).report_error_code = code;
  if (!post_unlocked(lock, ticket, DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG)) {
    DASH_LOG_ERROR_AS(kCallback, "send msg DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG error\n");
    return -1;
  }
  // The lock was released during the post, so the playback may have been ended or replaced; its
  // fields are read only if the ticket still holds.
  if (!ticket_current(ticket)) return 0;
  if (playback_of(ticket).download_error && DashPb_isInitUrl(ticket.handle)) {
    DASH_LOG_MAIN_AS(kCallback, "playback error at start play \n");
    notify_unlocked(lock, ticket, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR,
                    IZAV_DASH_PB_PLAYBACK_ERROR_CANNOT_GO_ON);
  }
  return 0;
}

}  // namespace

// The order matters: storing the error fills in the mapped track and the cut URL that the counting
// uses, and the counting must precede the choice of action. Returns 0 when the error was handled
// or ignored, and -1 when the report could not be posted.
int32_t handle_network_error(ControllerLock& lock, const PlaybackTicket& ticket,
                             const NETWORK_ERR_INFO* info) {
  const uint32_t handle = ticket.handle;
  DASH_LOG_MAIN_AS(kCallback, "handle(%d) IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES\n",
                   static_cast<int>(handle));
  if (in_band_end_announced(handle)) {
    DASH_LOG_ERROR_AS(kCallback, "network error after eos emsg, so ingore\n");
    return 0;
  }
  if (info == nullptr) {
    DASH_LOG_ERROR_AS(kCallback,
                      "network error occur, but the NETWORK_ERR_INFO struct point is null!\n");
    return 0;
  }
  dash_ctrl_handle& playback = playback_of(ticket);
  DashPb_storeNetErrInfo(handle, info);
  // This is the track index already mapped from the back-end's stream type, so it can index the
  // counters.
  const uint32_t kind = playback.net_error.stream_type;
  DashPb_isSameErrUrl(playback.net_error_counts[kind].url, playback.net_error.url, kind, handle);
  const uint32_t code = playback.net_error.code;
  switch (choose_action(handle, code, playback.net_error_counts[kind].count)) {
    case ErrorAction::kCountOnly:
      return 0;
    case ErrorAction::kReloadMpd:
      request_mpd_reload(handle);
      return 0;
    case ErrorAction::kFailOver:
      // A successful switch is reported too, but leaves the download error flag as it was, so
      // fetching goes on.
      if (fail_over(handle)) return report_error(lock, ticket, code);
      break;
    case ErrorAction::kGiveUp:
      break;
  }
  // Set before reporting, because the report tests this flag to decide whether a failed
  // initialisation segment must be announced to the application.
  playback.download_error = 1;
  return report_error(lock, ticket, code);
}

}  // namespace zavdash

using namespace zavdash;

// Unknown types are booked as video, so the result is one of the three track indices and callers
// can use it as an index.
uint32_t DashPb_mapStreamType(uint32_t streamType) {
  switch (streamType) {
    case IZAV_PB_CTRL_STREAM_VIDEO:
      return kTrackVideo;
    case IZAV_PB_CTRL_STREAM_AUDIO:
      return kTrackAudio;
    case IZAV_PB_CTRL_STREAM_SUBTITLE:
      return kTrackSubtitle;
    default:
      DASH_LOG_MAIN("The lorq stream type is not A/V/S, just return video, wait fix...\n");
      return kTrackVideo;
  }
}

void DashPb_storeNetErrInfo(uint32_t handle, const NETWORK_ERR_INFO* info) {
  IZAV_DASH_NET_ERR_INFO_T& error = g_dash_ctrl.handles[handle].net_error;
  // Clearing the whole record also ends the URL with a zero, which the copy below does not write.
  std::memset(&error, 0, sizeof(error));
  error.code = info->code;
  error.stream_type = DashPb_mapStreamType(info->stream_type);
  const size_t length = strnlen(info->url, kComparedUrlChars);
  std::memcpy(error.url, info->url, length);
  DASH_LOG_INFO("The network error code(%d), streamType(%d), url(%s)\n",
                static_cast<int>(error.code), static_cast<int>(error.stream_type), error.url);
}

// Updates the counter rather than returning a verdict. Only an unbroken run on one URL within a
// track adds up: failures on A, A, B, A leave the count at 1.
void DashPb_isSameErrUrl(char* storedUrl, const char* failedUrl, uint32_t streamType,
                         uint32_t handle) {
  if (storedUrl == nullptr || failedUrl == nullptr || handle >= kHandleCount ||
      streamType >= kTrackKindSlots) {
    DASH_LOG_ERROR("invalid param, url point is null!\n");
    return;
  }
  IZAV_DASH_NET_ERR_CNT_T& counter = g_dash_ctrl.handles[handle].net_error_counts[streamType];
  // Both sides are cut to the same length, so an overlong URL still matches its stored copy; URLs
  // that differ only beyond the cut count as the same.
  if (std::strncmp(storedUrl, failedUrl, kComparedUrlChars) != 0) {
    const size_t length = strnlen(failedUrl, kComparedUrlChars);
    std::memcpy(storedUrl, failedUrl, length);
    storedUrl[length] = '\0';
    counter.count = 1;
  } else {
    counter.count += 1;
  }
  DASH_LOG_INFO("URL(%s) has occur (%u) network errors!\n", storedUrl, counter.count);
}

void DashPb_rstNetErrCnt(uint32_t handle) {
  if (handle >= kHandleCount) return;
  for (IZAV_DASH_NET_ERR_CNT_T& counter : g_dash_ctrl.handles[handle].net_error_counts)
    counter.count = 0;
  DASH_LOG_INFO("after baseUrl changed, we should reset net err cnt flag \n");
}

// Compares the last stored error with the initialisation URL of each stream, so it is meaningful
// only after the error has been stored.
uint32_t DashPb_isInitUrl(uint32_t handle) {
  if (handle >= kHandleCount) return 0;
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  for (const char* init_url : playback.init_urls) {
    // Without this skip, an error with an empty URL would match the empty entry and pass for a
    // failed initialisation segment.
    if (init_url[0] == '\0') continue;  // a stream without initialisation segment
    DASH_LOG_INFO("segUrl: %s\n", playback.net_error.url);
    DASH_LOG_INFO("initUrl: %s\n", init_url);
    if (std::strncmp(playback.net_error.url, init_url, kUrlBytes) == 0) {
      DASH_LOG_INFO("return true\n");
      return 1;
    }
  }
  DASH_LOG_INFO("return false\n");
  return 0;
}
