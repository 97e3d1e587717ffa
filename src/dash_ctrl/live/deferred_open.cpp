#include "dash_ctrl/live/deferred_open.h"

#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/player/open_flow.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/bitrate.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr const char* kFunction = kLiveThreadFunction;
constexpr uint32_t kDrmThreadQueued = 0;
constexpr uint32_t kLicenceFlowFlags = 0;

bool still_ours(Opening& opening) {
  ControllerLock lock(kFunction);
  return still_opening(opening);
}

// The kind of protection of the table with content; answers whether its licence flow is the
// deferred open's to run here. An MS3 flow is left to the DRM thread, which runs it on the whole
// MS3 URL (the refresh runs none for MS3 content either).
bool judge_deferred_drm(Opening& opening, bool* run_here, uint8_t* used) {
  ControllerLock lock(kFunction);
  if (!still_opening(opening)) return false;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[opening.handle];
  IZavDashPb_Drm_INFO_T& drm = playback.drm_param;
  if (drm.eDrmType <= IZAV_DASH_DRM_UNKNOWN)
    drm.eDrmType = IZavDashPb_Drm_Judge_DrmType(opening.handle, &drm);
  *run_here = drm.is_ApsetDRM == 0 && drm.is_MS3 == 0;
  *used = playback.hanle_used;
  return true;
}

// The licence flow on this thread, before the DRM thread is asked for its own, so that the two
// never run at once on the one record. A failed flow gives the playback up.
bool run_deferred_licence_flow(Opening& opening, uint8_t used) {
  {
    ControllerLock lock(kFunction);
    if (!still_opening(opening)) return false;
    DASH_LOG_INFO_AS(kFunction, "start to run drm flow \n");
  }
  const uint32_t result = IZavDashPb_Drm_DRMflow(
      opening.handle, &g_dash_ctrl.handles[opening.handle].drm_param, used, kLicenceFlowFlags);
  ControllerLock lock(kFunction);
  if (!still_opening(opening)) return false;
  if (result == kLicenceFlowOk) return true;
  RefreshJob job = refresh_job_of(opening.handle, 0);
  opening.cancelled = true;  // the step releases the playback itself
  return fail_licence_flow(job, lock, result);
}

// The control thread asked at deferral for a licence flow on the DRM thread: it is queued now, and
// its answer reaches the control thread, which hands its keys over.
bool queue_deferred_licence_flow(Opening& opening) {
  ControllerLock lock(kFunction);
  if (!still_opening(opening)) return false;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[opening.handle];
  IZavDashPb_Drm_INFO_T& drm = playback.drm_param;
  if (drm.is_ApsetDRM != 0 || playback.deferred_drm_run == 0) return true;
  playback.deferred_drm_run = 0;
  DASH_LOG_MAIN_AS(kFunction, "Call DRM Thread run!\n");
  if (IZavPb_DrmThread_run(opening.handle, &drm, playback.hanle_used,
                           deferred_licence_url(opening.handle),
                           kDrmAnswerHandOver) == kDrmThreadQueued) {
    opening.licence_flow_queued = drm.eDrmType > IZAV_DASH_DRM_UNKNOWN;
    return true;
  }
  lock.release();
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, IZAV_DASH_PB_OPEN_FAILED_GENERAL,
                    opening.handle);
  DASH_LOG_ERROR_AS(kFunction, "run Drm thread error!!!\n");
  return false;
}

bool start_deferred_drm(Opening& opening) {
  bool run_here = false;
  uint8_t used = 0;
  if (!judge_deferred_drm(opening, &run_here, &used)) return false;
  if (run_here && !run_deferred_licence_flow(opening, used)) return false;
  return queue_deferred_licence_flow(opening);
}

// The engine record, the DASH type and the durations, then the dynamic notice. The presentation
// duration keeps the value that the opening left, and no seek range is taken: the refresh tail
// finds the duration changed and reports both.
bool fill_engine_and_durations(Opening& opening) {
  {
    ControllerLock lock(kFunction);
    if (!still_opening(opening)) return false;
    fill_engine_record(opening);
    apply_dash_type(opening, opening.dynamic);
    fill_durations(opening);
  }
  if (opening.dynamic != 0) IZavPb_Ctrl_DASH_Set(opening.player, kDashSetDynamic);
  return true;
}

// Keys that a licence flow left in the record are handed over here, unless the answer of the DRM
// thread's flow brings them to the control thread; protected content without keys fails, unless
// that flow is still to answer: the control thread then judges its outcome. An application's own
// instance is handed over as the control thread's opening does it, code 7 included: no DRM thread
// answer follows for it.
bool hand_deferred_encryption(Opening& opening) {
  {
    ControllerLock lock(kFunction);
    if (!still_opening(opening)) return false;
    const IZavDashPb_Drm_INFO_T& drm = g_dash_ctrl.handles[opening.handle].drm_param;
    if (drm.is_ApsetDRM == 0) {
      if (opening.licence_flow_queued &&
          drm.lorq_drm.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_NONE)
        return true;
      RefreshJob job = refresh_job_of(opening.handle, 0);
      if (hand_encryption_again(job, lock)) return true;
      opening.cancelled = true;  // the step released the playback itself
      return false;
    }
  }
  return hand_encryption(opening);
}

void report_audio_rate(Opening& opening) {
  bool may_change = false;
  {
    ControllerLock lock(kFunction);
    may_change = IZavDashPb_Table_isAudioBandwidthChg(opening.handle) != 0;
  }
  if (may_change) IZavPb_Ctrl_DASH_Set(opening.player, kDashSetAudioRate);
}

bool run_open_steps(Opening& opening) {
  const bool opened = open_player_instance(opening) && start_deferred_drm(opening) &&
                      fill_engine_and_durations(opening) && hand_http_parameters(opening) &&
                      set_engine_parameters(opening) && hand_deferred_encryption(opening) &&
                      register_player_callback(opening);
  if (!opened) return false;
  report_audio_rate(opening);
  report_mpd_info(opening);
  if (!report_open_done(opening)) return false;
  report_stream_kinds(opening);
  DASH_LOG_MAIN_AS(kFunction, "DashPlayer Dynamic thread Open done!! handle = %d \n",
                   static_cast<int>(opening.handle));
  return still_ours(opening);
}

}  // namespace

void open_deferred_playback(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  playback.open_deferred = 0;
  Opening opening = opening_of(job.handle);
  opening.log_function = kFunction;
  IZavDashPb_ParserGlue_DynamicMpd(job.handle, &opening.dynamic);
  const uint32_t dynamic = opening.dynamic;
  lock.release();
  if (!run_open_steps(opening)) {
    finish_failed_opening(opening);
    return;
  }
  lock.reacquire();
  if (!job.same_playback()) return;
  g_dash_ctrl.handles[job.handle].is_dynamic = static_cast<uint8_t>(dynamic);
  finish_refresh(job, lock, dynamic);
}

}  // namespace zavdash
