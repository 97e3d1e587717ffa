// The first half of the open flow: the checks of the open message, the MS3 URL, the MPD download
// with its cookie, xlinks on load, the table build with the deferral of an empty live MPD, and
// the DRM start. The second half is in open_flow_player.cpp.
//
// A licence flow that the opening needs before its MPD download and that asks the DRM agent runs
// on the DRM thread, never here: the opening waits for it without holding up the control thread,
// and the flow's answer (DASH_CTRL_OPEN_DRM_FLOW_MSG) carries it on where it stopped.
#include "dash_ctrl/player/open_flow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/release.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/table.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/allocator.h"
#include "runtime/clock.h"
#include "runtime/common_ssl.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "url_resolver.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

constexpr uint32_t kBuildDone = 0;
constexpr uint32_t kBuildDynamicWithoutContent = PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT;
constexpr uint32_t kBuildParseFailed = PARSER_GLUE_PARSE_FAILED;
constexpr uint32_t kDrmThreadQueued = 0;
constexpr uint32_t kLicenceFlowFlags = 0;
constexpr size_t kUrlLimit = kUrlBytes - 1;

// The URL that the DRM thread reads after the open flow has moved on; it stays until the next
// opening of the same handle, which begins only once this playback is gone.
char g_drm_request_url[kHandleCount][kUrlBytes];
// The URL as the open message found it, per handle.
char g_backup_url[kHandleCount][kUrlBytes];

// Where an opening that waits for its licence flow on the DRM thread goes on.
enum class WaitingStage : uint8_t { kNone, kDirectFlow, kMs3Retry };
struct WaitingOpening {
  WaitingStage stage = WaitingStage::kNone;
  uint32_t generation = 0;  // the playback's when it began to wait
};
// Per handle, under the controller mutex.
WaitingOpening g_waiting[kHandleCount];

// Results of a licence flow that reach the application as they are; any other becomes 12.
constexpr uint32_t kDirectFlowResults[] = {1, 10, 12, 13, 14, 15, 16, 17, 18, 22};
constexpr uint32_t kMs3FlowResults[] = {10, 12, 13, 14, 15, 16, 18, 22};

template <size_t N>
uint64_t open_failed_datum(uint32_t result, const uint32_t (&passed)[N]) {
  for (uint32_t value : passed)
    if (value == result) return value;
  return IZAV_DASH_PB_OPEN_FAILED_STREAM;
}

void copy_url(char* out, const char* in) {
  std::memset(out, 0, kUrlBytes);
  std::memcpy(out, in, strnlen(in, kUrlLimit));
}

dash_ctrl_handle& record_of(const Opening& opening) { return g_dash_ctrl.handles[opening.handle]; }

void notify(const Opening& opening, uint32_t event, uint64_t datum) {
  DashPb_Notify_App(event, datum, opening.handle);
}

// A failure that ends the opening: its event, then the one release by the caller.
bool fail(Opening& opening, uint32_t event, uint64_t datum) {
  notify(opening, event, datum);
  return false;
}

// A failure after which the playback stays in status 2 for Close to release.
bool fail_and_keep(Opening& opening, uint32_t event, uint64_t datum) {
  opening.keep_playback = true;
  return fail(opening, event, datum);
}

bool is_ms3_url(const char* url) {
  return std::strstr(url, "ms3:") != nullptr || std::strstr(url, "MS3:") != nullptr ||
         std::strstr(url, "https://ms3") != nullptr || std::strstr(url, "HTTPS://MS3") != nullptr;
}

bool check_ms3_url(Opening& opening) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  dash_ctrl_handle& playback = record_of(opening);
  if (!is_ms3_url(playback.mpd_url)) return true;
  DASH_LOG_MAIN("DashPlayer MS3 DRM type\n");
  playback.drm_param.is_MS3 = 1;
  playback.drm_param.eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
  lock.release();
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_DRM_TYPE, IZAV_DASH_DRM_MARLIN_VORPELIX);
  return true;
}

// Keeps the URL as it came, and for an MS3 URL with "#" takes the MPD location after it.
bool split_ms3_url(Opening& opening) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  dash_ctrl_handle& playback = record_of(opening);
  copy_url(g_backup_url[opening.handle], playback.mpd_url);
  DASH_LOG_MAIN("backup base_url %s\n", g_backup_url[opening.handle]);
  if (playback.drm_param.is_MS3 == 0) return true;
  const char* hash = std::strchr(playback.mpd_url, '#');
  if (hash == nullptr) {
    DASH_LOG_ERROR("MS3 case,but Base URL not have ~#~ !, then do normal flow!\n");
    return true;
  }
  char location[kUrlBytes];
  copy_url(location, hash + 1);
  DASH_LOG_INFO("new base_url  %s\n", location);
  copy_url(playback.mpd_url, location);
  DASH_LOG_INFO("new base_url_1  %s\n", playback.mpd_url);
  opening.ms3_location = true;
  return true;
}

// The flow types that ask the agent, which may answer late or never.
bool asks_the_agent(uint32_t drm_type) {
  return drm_type == IZAV_DASH_DRM_PLAYREADY20 || drm_type == IZAV_DASH_DRM_MARLIN_VORPELIX;
}

// Hands the record's licence flow to the DRM thread. The opening waits for its answer kept for
// Close (false ends this message); a request refused fails it.
bool wait_for_licence_flow(Opening& opening, WaitingStage stage) {
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    dash_ctrl_handle& playback = record_of(opening);
    DASH_LOG_INFO("start to run drm flow \n");
    // The thread reads the playback's own URL when it takes the job.
    if (IZavPb_DrmThread_run(opening.handle, &playback.drm_param, playback.hanle_used, nullptr,
                             kDrmAnswerOpening) == kDrmThreadQueued) {
      g_waiting[opening.handle] = WaitingOpening{stage, opening.generation};
      opening.keep_playback = true;
      return false;
    }
  }
  DASH_LOG_ERROR("run Drm thread error!!!\n");
  return fail(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
}

// Runs the licence flow of the record's type on this thread, for the types that do not ask the
// agent; the flow takes the controller mutex itself where it reads or commits the record.
uint32_t run_licence_flow(Opening& opening) {
  uint8_t used = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return kLicenceFlowOk;
    used = record_of(opening).hanle_used;
    DASH_LOG_INFO("start to run drm flow \n");
  }
  return IZavDashPb_Drm_DRMflow(opening.handle, &record_of(opening).drm_param, used,
                                kLicenceFlowFlags);
}

// A failed licence flow is reported unless the application closed the playback meanwhile.
bool fail_licence_flow(Opening& opening, uint64_t datum) {
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
  }
  return fail(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, datum);
}

bool direct_licence_flow_done(Opening& opening, uint32_t result) {
  if (result == kLicenceFlowOk) return true;
  return fail_licence_flow(opening, open_failed_datum(result, kDirectFlowResults));
}

// The application's own licence flow, or the MS3 URL without "#", before the MPD download.
bool run_direct_licence_flow(Opening& opening) {
  if (opening.ms3_location) return true;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    const IZavDashPb_Drm_INFO_T& drm = record_of(opening).drm_param;
    if (drm.is_ApsetDRM != 0) return true;
    if (asks_the_agent(drm.eDrmType)) {
      lock.release();
      return wait_for_licence_flow(opening, WaitingStage::kDirectFlow);
    }
  }
  return direct_licence_flow_done(opening, run_licence_flow(opening));
}

bool check_mpd_url(Opening& opening) {
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    if (std::strstr(record_of(opening).mpd_url, "http") != nullptr) return true;
  }
  DASH_LOG_ERROR("error url address\n");
  fail(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  DASH_LOG_ERROR("Open fail!!\n");
  return false;
}

// What a download needs, copied under the mutex so that Close may free the originals meanwhile.
struct DownloadRequest {
  char url[kUrlBytes];
  char path[kFetchPathBytes];
  std::string user_agent, proxy, cookie;
  bool has_user_agent = false, has_proxy = false, has_cookie = false;
};

void gather_download(const dash_ctrl_handle& playback, DownloadRequest& request) {
  copy_url(request.url, playback.mpd_url);
  std::memset(request.path, 0, sizeof(request.path));
  const auto take = [](const char* text, std::string& out, bool& present) {
    present = text != nullptr;
    if (present) out = text;
  };
  take(playback.http_param[0], request.proxy, request.has_proxy);
  take(playback.http_param[1], request.user_agent, request.has_user_agent);
  take(playback.http_param[2], request.cookie, request.has_cookie);
}

void choose_tls(const char* url) {
  const bool https = std::strncmp(url, "https:", 6) == 0;
  g_common_ssl.u1SslEnable = https ? 1 : 0;
  if (https)
    DASH_LOG_INFO("https, SSL should set ... \n");
  else
    DASH_LOG_INFO("http, SSL should not set ... \n");
}

// One MPD download into the handle's file. False also when the playback went away meanwhile.
bool fetch_mpd(Opening& opening, bool* downloaded) {
  DownloadRequest request;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    dash_ctrl_handle& playback = record_of(opening);
    IZavDashPb_time_update(opening.handle, &opening.download_utc_s);
    choose_tls(playback.mpd_url);
    g_dash_live_update[opening.handle].busy = 1;
    std::memset(playback.mpd_file, 0, sizeof(playback.mpd_file));
    gather_download(playback, request);
  }
  IZavDashPb_printCuttentTime("dash download mpd start");
  const int result = mpd_fecther_add_source(
      opening.handle, request.url, request.has_user_agent ? request.user_agent.c_str() : nullptr,
      request.has_proxy ? request.proxy.c_str() : nullptr,
      request.has_cookie ? request.cookie.c_str() : nullptr, request.path, kMpdXlinkIndex);
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  dash_ctrl_handle& playback = record_of(opening);
  *downloaded = result == kFetchDone;
  if (!*downloaded) return true;
  copy_url(playback.mpd_url, request.url);
  std::memcpy(playback.mpd_file, request.path, sizeof(playback.mpd_file));
  playback.mpd_file[sizeof(playback.mpd_file) - 1] = '\0';
  return true;
}

void download_ended(const Opening& opening) {
  ControllerLock lock(__func__);
  if (record_of(opening).generation == opening.generation)
    g_dash_live_update[opening.handle].busy = 0;
}

bool mpd_downloaded(Opening& opening) {
  IZavDashPb_printCuttentTime("dash download mpd end");
  IZavDashPb_printCuttentTime("build table start");
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return false;
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[opening.handle];
  live.busy = live.update_required = live.forced_refresh = live.emsg_update_asked = 0;
  return true;
}

// The MPD location after "#" did not answer: the agent resolves the whole MS3 URL instead, on the
// DRM thread; its answer goes on with download_resolved_mpd.
bool retry_ms3_download(Opening& opening) {
  DASH_LOG_MAIN("DashPlayer MS3 case, do new flow fail.then do old flow!!!\n");
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    g_dash_live_update[opening.handle].busy = 0;
    copy_url(record_of(opening).mpd_url, g_backup_url[opening.handle]);
    DASH_LOG_INFO("Base Url is %s\n", record_of(opening).mpd_url);
  }
  return wait_for_licence_flow(opening, WaitingStage::kMs3Retry);
}

// The second download of the MS3 case, from the content URL that the licence flow resolved.
bool download_resolved_mpd(Opening& opening, uint32_t result) {
  if (result != kLicenceFlowOk)
    return fail_licence_flow(opening, open_failed_datum(result, kMs3FlowResults));
  bool downloaded = false;
  if (!fetch_mpd(opening, &downloaded)) return false;
  download_ended(opening);
  if (!downloaded)
    return fail(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  opening.ms3_location = false;
  return mpd_downloaded(opening);
}

bool download_mpd(Opening& opening) {
  bool downloaded = false;
  if (!fetch_mpd(opening, &downloaded)) return false;
  if (!downloaded && opening.ms3_location) return retry_ms3_download(opening);
  if (!downloaded) {
    download_ended(opening);
    fail(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
    DASH_LOG_ERROR("Open fail!!\n");
    return false;
  }
  return mpd_downloaded(opening);
}

// The cookie that the MPD's server set replaces the playback's own. Its text is never logged.
bool take_cookie(Opening& opening) {
  char* cookie = nullptr;
  if (mpd_fetcher_get_cookie(opening.handle, &cookie) != 0 || cookie == nullptr) return true;
  DASH_LOG_MAIN("get cookie from mpd(%d):%s\n", static_cast<int>(std::strlen(cookie)), "");
  ControllerLock lock(__func__);
  if (!still_opening(opening)) {
    IZavDashPb_free(cookie);
    return false;
  }
  char*& stored = record_of(opening).http_param[2];
  IZavDashPb_free(stored);
  stored = cookie;
  return true;
}

bool resolve_xlinks(Opening& opening) {
  if (DashPb_Xlink_OnLoad_check(opening.handle) == 0) return true;
  DASH_LOG_ERROR("xlink error !!!\n");
  return fail_and_keep(opening, IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR, 0);
}

// A live MPD without content yet: the live refresh thread completes the opening later.
void defer_to_live_refresh(Opening& opening) {
  dash_ctrl_handle& playback = record_of(opening);
  playback.open_deferred = 1;
  playback.deferred_drm_run = 1;
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[opening.handle];
  live.last_update = static_cast<uint64_t>(opening.download_utc_s);
  live.handle = opening.handle;
  live.active = 1;
  take_dynamic_info(opening.handle);
  // The deferred open asks for the licence flow on the whole MS3 URL; for any other URL on the
  // playback's URL as it stands then (empty here).
  if (opening.ms3_location)
    copy_url(g_drm_request_url[opening.handle], g_backup_url[opening.handle]);
  else
    g_drm_request_url[opening.handle][0] = '\0';
  DASH_LOG_ERROR("miniupdate time %llu\n", static_cast<unsigned long long>(live.update_period));
  IZavDashPb_Table_destroy(opening.handle);
  pthread_cond_signal(&g_dash_live_cond);
}

uint32_t encrypt_mode_of(uint32_t drm_type, uint32_t current) {
  switch (drm_type) {
    case IZAV_DASH_DRM_PLAYREADY20:
      return IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX;
    case IZAV_DASH_DRM_EME_CLEARKEY:
      return IZAV_PB_CTRL_ENCRYPT_MODE_EME_CLEARKEY;
    case IZAV_DASH_DRM_CENC:
      return IZAV_PB_CTRL_ENCRYPT_MODE_CENC;
    default:
      return current;
  }
}

// The DRM kind, decided from the table unless the application's own instance carries it; an MS3
// URL split at "#" keeps its type until the agent has resolved it.
uint32_t decide_drm_type(const Opening& opening) {
  IZavDashPb_Drm_INFO_T& drm = record_of(opening).drm_param;
  const bool judge =
      (drm.eDrmType <= IZAV_DASH_DRM_UNKNOWN || drm.is_ApsetDRM == 0) && !opening.ms3_location;
  if (judge) drm.eDrmType = IZavDashPb_Drm_Judge_DrmType(opening.handle, &drm);
  drm.lorq_drm.eEncryptMode = encrypt_mode_of(drm.eDrmType, drm.lorq_drm.eEncryptMode);
  return drm.eDrmType;
}

enum class BuildOutcome { kBuilt, kDeferred, kFailed, kGone };

BuildOutcome build_under_lock(Opening& opening, uint32_t* drm_type, uint32_t* result) {
  ControllerLock lock(__func__);
  if (!still_opening(opening)) return BuildOutcome::kGone;
  *result = IZavDashPb_Table_build(opening.handle, record_of(opening).mpd_file);
  DASH_LOG_MAIN("Table build end(%d)\n", static_cast<int>(*result));
  IZavDashPb_printCuttentTime("build table end");
  if (*result == kBuildDynamicWithoutContent) {
    defer_to_live_refresh(opening);
    return BuildOutcome::kDeferred;
  }
  if (*result != kBuildDone) return BuildOutcome::kFailed;
  *drm_type = decide_drm_type(opening);
  return BuildOutcome::kBuilt;
}

bool build_table(Opening& opening) {
  uint32_t drm_type = 0;
  uint32_t result = 0;
  switch (build_under_lock(opening, &drm_type, &result)) {
    case BuildOutcome::kGone:
      return false;
    case BuildOutcome::kDeferred:
      notify(opening, IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD, 0);
      DASH_LOG_ERROR("dynamic empty mpd got\n");
      opening.keep_playback = true;
      return false;
    case BuildOutcome::kFailed:
      DASH_LOG_MAIN("open failed, file not support for temp solution\n");
      return fail(opening, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR,
                  result == kBuildParseFailed ? IZAV_DASH_PB_PLAYBACK_ERROR_UNSUPPORTED_119
                                              : IZAV_DASH_PB_PLAYBACK_ERROR_UNSUPPORTED_112);
    case BuildOutcome::kBuilt:
      break;
  }
  notify(opening, IZAV_DASH_PB_CTRL_EVENT_DRM_TYPE, drm_type);
  return true;
}

// Asks the DRM thread for the licence flow; its answer arrives later as a module message.
bool start_drm(Opening& opening) {
  uint8_t used = 0;
  {
    ControllerLock lock(__func__);
    if (!still_opening(opening)) return false;
    dash_ctrl_handle& playback = record_of(opening);
    if (playback.drm_param.is_ApsetDRM != 0) return true;
    DASH_LOG_INFO("Call DRM Thread run!\n");
    copy_url(g_drm_request_url[opening.handle],
             opening.ms3_location ? g_backup_url[opening.handle] : playback.mpd_url);
    used = playback.hanle_used;
  }
  if (IZavPb_DrmThread_run(opening.handle, &record_of(opening).drm_param, used,
                           g_drm_request_url[opening.handle],
                           kDrmAnswerHandOver) == kDrmThreadQueued)
    return true;
  DASH_LOG_ERROR("run Drm thread error!!!\n");
  return fail_and_keep(opening, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED,
                       IZAV_DASH_PB_OPEN_FAILED_GENERAL);
}

// Takes the open message: a valid handle whose playback is opening and not yet taken by a flow.
bool admit_open_message(uint32_t handle, Opening& opening) {
  ControllerLock lock(__func__);
  if (IZavDashPb_Invalid_Handle(handle) != 0) {
    lock.release();
    DASH_LOG_ERROR("invalid Handle for open msg\n");
    return false;
  }
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  // A stale open message of a former playback, or a second one of this playback, is dropped.
  if (playback.hanle_used == 0 || playback.releasing != 0 || playback.open_message_taken != 0)
    return false;
  if (playback.hanle_status == kStatusFree) {
    release_playback(handle, __func__);
    return false;
  }
  playback.open_message_taken = 1;
  playback.opening_in_flow = 1;
  g_waiting[handle] = WaitingOpening{};
  opening = opening_of(handle);
  return true;
}

// Takes the answer of the licence flow that the playback's opening waits for: its stage, and the
// flow's result. A closed or replaced playback's answer is dropped.
bool admit_licence_flow_answer(uint32_t handle, Opening& opening, WaitingStage* stage,
                               uint32_t* result) {
  ControllerLock lock(__func__);
  if (IZavDashPb_Invalid_Handle(handle) != 0) return false;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  WaitingOpening& waiting = g_waiting[handle];
  if (waiting.stage == WaitingStage::kNone || waiting.generation != playback.generation)
    return false;
  *stage = waiting.stage;
  waiting = WaitingOpening{};
  opening = opening_of(handle);
  if (!still_opening(opening)) return false;
  playback.opening_in_flow = 1;
  playback.drm_param.answer_pending = 0;
  *result = static_cast<uint32_t>(playback.drm_param.i4DrmErrorType);
  opening.ms3_location = *stage == WaitingStage::kMs3Retry;
  return true;
}

// A Close that came after the flow's last look (from the open-done event, say) only marked the
// playback closed: the flow releases it as it leaves.
void leave_playback(const Opening& opening) {
  ControllerLock lock(__func__);
  dash_ctrl_handle& playback = record_of(opening);
  if (playback.generation != opening.generation) return;
  playback.opening_in_flow = 0;
  if (playback.hanle_used != 0 && playback.releasing == 0 && playback.hanle_status == kStatusFree)
    release_playback(opening.handle, __func__);
}

}  // namespace

const char* deferred_licence_url(uint32_t handle) { return g_drm_request_url[handle]; }

Opening opening_of(uint32_t handle) {
  Opening opening;
  opening.handle = handle;
  opening.generation = g_dash_ctrl.handles[handle].generation;
  return opening;
}

bool still_opening(Opening& opening) {
  dash_ctrl_handle& playback = record_of(opening);
  if (playback.hanle_used == 0 || playback.releasing != 0 ||
      playback.generation != opening.generation) {
    opening.cancelled = true;
    return false;
  }
  if (playback.hanle_status != kStatusFree) return true;
  opening.cancelled = true;
  release_playback(opening.handle, __func__);
  return false;
}

void finish_failed_opening(Opening& opening) {
  if (opening.cancelled || opening.keep_playback) return;
  ControllerLock lock(__func__);
  if (record_of(opening).generation == opening.generation)
    release_playback(opening.handle, __func__);
}

// Only "http://" and "https://" make a Location absolute; anything else is relative to the URL
// that the MPD came from.
void take_dynamic_info(uint32_t handle) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  char location[kUrlBytes] = {};
  IZavDashPb_ParserGlue_GetDynamicInfo(handle, &g_dash_live_update[handle].update_period, location,
                                       kUrlBytes);
  if (location[0] == '\0') return;
  if (std::strncmp(location, "http://", 7) == 0 || std::strncmp(location, "https://", 8) == 0) {
    copy_url(playback.mpd_url, location);
    return;
  }
  char resolved[kUrlBytes] = {};
  if (URIParser_get_url(playback.mpd_url, location, resolved, kUrlBytes) != 0)
    copy_url(playback.mpd_url, resolved);
}

namespace {

// The steps from the MPD's cookie to the end of the opening.
bool open_downloaded_mpd(Opening& opening) {
  return take_cookie(opening) && resolve_xlinks(opening) && build_table(opening) &&
         start_drm(opening) && complete_opening(opening);
}

bool open_from_url_check(Opening& opening) {
  return check_mpd_url(opening) && download_mpd(opening) && open_downloaded_mpd(opening);
}

}  // namespace

void handle_open_message(uint32_t handle) {
  Opening opening;
  if (!admit_open_message(handle, opening)) return;
  const bool opened = check_ms3_url(opening) && split_ms3_url(opening) &&
                      run_direct_licence_flow(opening) && open_from_url_check(opening);
  if (!opened) finish_failed_opening(opening);
  leave_playback(opening);
}

void handle_open_drm_flow_message(uint32_t handle) {
  Opening opening;
  WaitingStage stage = WaitingStage::kNone;
  uint32_t result = kLicenceFlowOk;
  if (!admit_licence_flow_answer(handle, opening, &stage, &result)) return;
  const bool opened =
      stage == WaitingStage::kDirectFlow
          ? direct_licence_flow_done(opening, result) && open_from_url_check(opening)
          : download_resolved_mpd(opening, result) && open_downloaded_mpd(opening);
  if (!opened) finish_failed_opening(opening);
  leave_playback(opening);
}

}  // namespace zavdash
