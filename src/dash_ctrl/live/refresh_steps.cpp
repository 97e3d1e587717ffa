/*
 * Carries out the refresh steps that must leave the controller mutex for a slow call or a
 * notification. A step that takes `lock` reads what it needs from the record, releases the mutex,
 * and after taking it again checks through the RefreshJob that the slot still holds the same
 * playback. False tells the caller to stop, with the mutex held or released depending on the step.
 * The clock anchor is fetched and published by separate calls, which leaves room for that check
 * between them.
 */
#include "dash_ctrl/live/refresh_steps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/drm_handover.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/drm_queries.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/clock.h"
#include "runtime/common_ssl.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"
#include "runtime/trusted_time.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr const char* kFunction = kLiveThreadFunction;
constexpr uint32_t kTimeFetched = 0;
// IZavDashPb_Table_DrmExist answers zero for protected content, so its result must not be read as
// a boolean.
constexpr uint32_t kTableProtected = 0;
// A slot busy with an on-request xlink of the same playback frees itself within a transfer.
constexpr int kBusySlotAttempts = 50;
constexpr std::chrono::milliseconds kBusySlotPause{20};
// Results of a licence flow that reach the application as they are; any other becomes 12.
constexpr uint32_t kReportedFlowResults[] = {10, 12, 13, 14, 15, 16, 17, 18, 22};

enum HttpParamIndex { kProxy = 0, kUserAgent = 1, kCookie = 2 };

// Owned copies, because the record's strings may be freed or changed while the transfer runs
// without the mutex. `present` keeps a null parameter apart from an empty one.
struct DownloadCopy {
  char url[kFetchUrlBytes] = {};
  char path[kFetchPathBytes] = {};
  std::string strings[3];
  bool present[3] = {};
  const char* text(int index) const { return present[index] ? strings[index].c_str() : nullptr; }
};

void copy_text(char* out, size_t size, const char* in) { std::snprintf(out, size, "%s", in); }

// Writes a global and not the download's copy, so it runs before download_again releases the
// mutex.
void choose_tls(const char* url) {
  const bool https = std::strncmp(url, "https:", 6) == 0;
  g_common_ssl.u1SslEnable = https ? 1 : 0;
  if (https)
    DASH_LOG_INFO_AS(kFunction, "https, SSL should set(dynamic) ... \n");
  else
    DASH_LOG_INFO_AS(kFunction, "http, SSL should not set(dynamic) ... \n");
}

DownloadCopy gather_download(dash_ctrl_handle& playback) {
  DownloadCopy copy;
  copy_text(copy.url, sizeof(copy.url), playback.mpd_url);
  for (int index : {kProxy, kUserAgent, kCookie}) {
    copy.present[index] = playback.http_param[index] != nullptr;
    if (copy.present[index]) copy.strings[index] = playback.http_param[index];
  }
  return copy;
}

// Repeats only on kFetchRefused; any other result ends the loop at once. Fifty attempts have 49
// pauses of 20 ms between them, about 980 ms in all, so this must not run with the mutex held.
int fetch(uint32_t handle, DownloadCopy& copy) {
  int result = kFetchRefused;
  for (int attempt = 0; attempt < kBusySlotAttempts && result == kFetchRefused; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kBusySlotPause);
    result = mpd_fecther_add_source(handle, copy.url, copy.text(kUserAgent), copy.text(kProxy),
                                    copy.text(kCookie), copy.path, kMpdXlinkIndex);
  }
  return result;
}

uint64_t reported_flow_result(uint32_t result) {
  for (uint32_t reported : kReportedFlowResults)
    if (reported == result) return result;
  return IZAV_DASH_PB_OPEN_FAILED_STREAM;
}

// A refresh that brings no keys keeps those handed over before: a Marlin flow has used its token
// up, and its keys stay good for the playback. Without any, protected content fails.
bool accept_no_new_keys(RefreshJob& job, ControllerLock& lock) {
  IZavDashPb_Drm_INFO_T& drm = g_dash_ctrl.handles[job.handle].drm_param;
  // A mode other than NONE was recorded by an earlier hand-over, and is_EncryptSet then stays as
  // it is.
  if (drm.handed_encrypt_mode != IZAV_PB_CTRL_ENCRYPT_MODE_NONE) return true;
  drm.is_EncryptSet = 0;
  if (drm.is_ApsetDRM != 0 || IZavDashPb_Table_DrmExist(job.handle) != kTableProtected) return true;
  lock.release();
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_STREAM,
                    job.handle);
  DASH_LOG_ERROR_AS(kFunction, "drm info exist but not key info\n");
  lock.reacquire();
  // The mutex was open during the notification, so the slot may have been released or reused;
  // releasing it unchecked could end another playback.
  if (job.same_playback()) release_playback(job.handle, kFunction);
  lock.release();
  return false;
}

// Moves the keys into a local under the mutex, then gives them to the back-end without it. The
// agent instance is set only once the encrypt information has been accepted.
bool hand_keys_again(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  IZavDashPb_Drm_INFO_T& drm = playback.drm_param;
  TakenKeys keys;
  keys.take_from(drm);
  drm.is_EncryptSet = 1;
  // Outlives the taken keys: accept_no_new_keys reads it when a later refresh brings none.
  drm.handed_encrypt_mode = keys.info.eEncryptMode;
  const uint32_t player = playback.pbHandle;
  const uint32_t instance = drm.u4DrmHandle;
  lock.release();
  const bool given = IZavPb_Ctrl_SetEncryptInfo(player, &keys.info) == kBackEndOk &&
                     IZavPb_Ctrl_SetDrmHandle(player, instance) == kBackEndOk;
  lock.reacquire();
  // Returns with the mutex still held and sends no event, since the playback is no longer this
  // job's; a refusal by the back-end goes through fail_playback and returns with it released.
  if (!job.same_playback()) return false;
  return given || fail_playback(job, lock, IZAV_DASH_PB_OPEN_FAILED_STREAM);
}

// The event comes first: the release ends the application's callbacks.
bool end_playback(RefreshJob& job, ControllerLock& lock, uint32_t reason, bool open_fail_line) {
  lock.release();
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, reason, job.handle);
  if (open_fail_line) DASH_LOG_ERROR_AS(kFunction, "Open fail!!\n");
  lock.reacquire();
  if (job.same_playback()) release_playback(job.handle, kFunction);
  lock.release();
  return false;
}

}  // namespace

// Call with the mutex held. The three tests differ: the slot may be free, its teardown may be
// under way, or another playback may have taken it, which only the generation shows.
bool RefreshJob::same_playback() const {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  return playback.hanle_used != 0 && playback.releasing == 0 && playback.generation == generation;
}

// Notes the generation at the start, so that every later check compares with the playback that the
// refresh began for.
RefreshJob refresh_job_of(uint32_t handle, uint64_t now_s) {
  RefreshJob job;
  job.handle = handle;
  job.generation = g_dash_ctrl.handles[handle].generation;
  job.now_s = now_s;
  return job;
}

bool download_again(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  // Cleared before the transfer, so after a failed download the record holds no path of the former
  // MPD.
  std::memset(playback.mpd_file, 0, sizeof(playback.mpd_file));
  choose_tls(playback.mpd_url);
  DownloadCopy copy = gather_download(playback);
  lock.release();
  const int result = fetch(job.handle, copy);
  lock.reacquire();
  if (!job.same_playback() || result != kFetchDone) return false;
  dash_ctrl_handle& again = g_dash_ctrl.handles[job.handle];
  // The URL is stored back from the buffer that the fetcher was given, so a change made there
  // becomes the record's URL for the next refresh.
  copy_text(again.mpd_url, sizeof(again.mpd_url), copy.url);
  copy_text(again.mpd_file, sizeof(again.mpd_file), copy.path);
  return true;
}

bool fail_playback(RefreshJob& job, ControllerLock& lock, uint32_t reason) {
  return end_playback(job, lock, reason, true);
}

bool give_up_playback(RefreshJob& job, ControllerLock& lock, uint32_t reason) {
  return end_playback(job, lock, reason, false);
}

bool fail_licence_flow(RefreshJob& job, ControllerLock& lock, uint32_t result) {
  // A record already at kStatusFree is released without event 101. The mutex is held from the
  // caller's entry to the release, so no generation check is needed here.
  if (g_dash_ctrl.handles[job.handle].hanle_status == kStatusFree) {
    release_playback(job.handle, kFunction);
    lock.release();
    return false;
  }
  return fail_playback(job, lock, static_cast<uint32_t>(reported_flow_result(result)));
}

// Keys that the DRM thread's flow has committed are the control thread's to hand over, followed
// by its code 7: taken here, they would leave its message without keys and the playback torn
// down. An answer without a flow brings no keys, and leaves those of the record to this step.
bool hand_encryption_again(RefreshJob& job, ControllerLock& lock) {
  const IZavDashPb_Drm_INFO_T& drm = g_dash_ctrl.handles[job.handle].drm_param;
  if (drm.answer_pending == IZAV_DASH_DRM_ANSWER_OF_FLOW) return true;
  if (drm.lorq_drm.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_NONE)
    return accept_no_new_keys(job, lock);
  return hand_keys_again(job, lock);
}

bool fetch_source_anchor(uint32_t handle, const char* url, uint8_t head_request,
                         ClockAnchor& anchor) {
  // A URL of kShortestTimeSourceUrl characters or fewer counts as no timing source, and no request
  // is made. `anchor` stays untouched on both failure paths.
  if (std::strlen(url) <= kShortestTimeSourceUrl) return false;
  uint64_t utc_s = 0;
  if (get_trusted_time(&utc_s, url, head_request != 0, playback_tls(handle), TimeFetchLimits{}) !=
      kTimeFetched)
    return false;
  // Clamped so that the cast to a signed value cannot turn negative.
  anchor.start_utc_s = static_cast<int64_t>(std::min<uint64_t>(utc_s, INT64_MAX));
  // Read right after the answer, so that both fields describe the same moment.
  anchor.raw_start_s = raw_clock_seconds();
  return true;
}

void publish_source_anchor(uint32_t handle, const ClockAnchor& anchor) {
  IZavDashPb_Time_INFO_T& clock = g_time_info[handle];
  // The anchor has its own lock besides the controller mutex: a reader that takes only this one
  // still sees both fields change together.
  const std::lock_guard<std::mutex> guard(clock.anchor_lock);
  clock.anchor = anchor;
}

// The negated test sends NaN to 0 along with zero and negative values. The upper literal rounds to
// 2^64 as a double, and converting a value that large would be undefined. So 1999.9 gives 1999,
// -5.0 gives 0 and 1e30 gives UINT64_MAX.
uint64_t truncated_ms(double ms) {
  if (!(ms > 0.0)) return 0;
  if (ms >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(ms);
}

}  // namespace zavdash
