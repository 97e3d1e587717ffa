// The refresh of a live playback's MPD: download, xlinks on load, table update, DRM re-check,
// clock, live record, the application's events and the back-end's notice.
#include "dash_ctrl/live/mpd_refresh.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "dash_ctrl/live/deferred_open.h"
#include "dash_ctrl/live/document_copy.h"
#include "dash_ctrl/live/event_streams.h"
#include "dash_ctrl/live/live_pacing.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/period_memory.h"
#include "dash_ctrl/live/refresh_steps.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/player/open_flow.h"
#include "dash_ctrl/player/table_settings.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/bitrate.h"
#include "dash_table/drm_queries.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/reporting_queries.h"
#include "dash_table/segment_timing.h"
#include "dash_table/table.h"
#include "dash_table/timing_queries.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

constexpr const char* kFunction = kLiveThreadFunction;
constexpr uint32_t kUpdateDone = 0;
constexpr uint32_t kUpdateWithoutContent = PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT;
constexpr uint32_t kSpecialLiveCustomer = 36;
constexpr uint32_t kDashTypeOther = 1;

// Handed to the application by address, as the datum of the seek-range event.
struct SeekRange {
  uint64_t start_ms;
  uint64_t end_ms;
};
static_assert(sizeof(SeekRange) == 16, "the application's layout");

// A failed download or table update: the live handling of an open playback ends, and the
// playback goes on as static; a deferred opening fails.
void end_live_handling(RefreshJob& job, ControllerLock& lock, uint64_t event, uint64_t datum,
                       const char* message) {
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[job.handle];
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  record.active = 0;
  playback.is_dynamic = 0;
  end_refresh_attempt(job.handle);
  // A playback still waiting to open has no live play to turn static, so it takes the failure path
  // and the static notice and the event below are skipped.
  if (playback.open_deferred != 0) {
    playback.open_deferred = 0;
    fail_playback(job, lock, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
    return;
  }
  // Copied while the mutex is held, since the slot may change once it is released. The mutex stays
  // released on return, so callers must leave without touching controller state.
  const uint32_t player = playback.pbHandle;
  lock.release();
  IZavPb_Ctrl_DASH_Set(player, kDashSetStatic);
  DASH_LOG_ERROR_AS(kFunction, "%s", message);
  DashPb_Notify_App(static_cast<uint32_t>(event), datum, job.handle);
}

// The MPD has no content. A playback that plays keeps its table and goes on; an opening
// that waits for content waits on.
void note_empty_mpd(RefreshJob& job, ControllerLock& lock) {
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[job.handle];
  // Counts the empty answer as a refresh, so that the next download is due one period later and
  // not at once.
  record.last_update = job.now_s;
  record.handle = job.handle;
  record.active = 1;
  take_dynamic_info(job.handle);
  // The period has to be noted before the attempt ends: ending it writes the noted value back, and
  // an older one would replace what the record holds now.
  note_own_update_period(job.handle, record.update_period);
  end_refresh_attempt(job.handle);
  DASH_LOG_ERROR_AS(kFunction, "dynamic empty mpd got\n");
  lock.release();
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD, 0, job.handle);
}

// The parse and the record build run without the mutex, so that a day of live content keeps no
// other playback waiting; the new table is installed only into the same playback.
bool update_table(RefreshJob& job, ControllerLock& lock) {
  remember_period_ids(job.handle);
  // The copy is made under the mutex and gives the unlocked parse a file of its own. If copying
  // fails, the preparation is skipped and the result of the install alone decides what follows.
  DocumentCopy document(g_dash_ctrl.handles[job.handle].mpd_file);
  TableUpdate update;
  if (document.copied()) {
    lock.release();
    update.prepare(job.handle, document.path());
    lock.reacquire();
    if (!job.same_playback()) return false;
  }
  const uint32_t result = update.install(job.handle);
  if (result == kUpdateDone) {
    mark_stream_ids_stale(job.handle);
    return true;
  }
  // Only this result keeps the live handling going without a new table; any other failure ends it
  // below.
  if (result == kUpdateWithoutContent) {
    note_empty_mpd(job, lock);
    return false;
  }
  // The datum 1 marks a failed table update; a failed xlink resolution sends the same event with
  // 0.
  end_live_handling(job, lock, IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR, 1,
                    "dynamic mpd update table error\n");
  return false;
}

// The licence flow again, with the protection of the new table; mutex held on entry and return.
bool recheck_drm(RefreshJob& job, ControllerLock& lock) {
  IZavDashPb_Drm_INFO_T& drm = g_dash_ctrl.handles[job.handle].drm_param;
  // Such a playback skips the whole re-check, and the refresh goes on as if it had succeeded.
  if (drm.is_MS3 != 0) return true;
  // A type already above 1 is kept only while `is_ApsetDRM` is set: type 3 with the flag set
  // stays, while type 1, or type 3 without the flag, is judged again.
  if (drm.eDrmType <= kDashTypeOther || drm.is_ApsetDRM == 0)
    drm.eDrmType = IZavDashPb_Drm_Judge_DrmType(job.handle, &drm);
  // With the flag set no licence flow runs here, and the encryption is just handed over again.
  if (drm.is_ApsetDRM == 0) {
    const uint8_t used = g_dash_ctrl.handles[job.handle].hanle_used;
    DASH_LOG_INFO_AS(kFunction, "start to run drm flow \n");
    lock.release();
    const uint32_t result = IZavDashPb_Drm_DRMflow(job.handle, &drm, used, 0);
    lock.reacquire();
    if (!job.same_playback()) return false;
    if (result != kLicenceFlowOk) return fail_licence_flow(job, lock, result);
  }
  return hand_encryption_again(job, lock);
}

// With the MPD's UTC timing source; a failed time request keeps the clock as it was.
bool resynchronise_clock(RefreshJob& job, ControllerLock& lock) {
  char url[kUrlBytes] = {};
  uint8_t head = 0;
  const bool has_source = DashPb_Table_getUTCTimingUrl(job.handle, url, &head) == 0;
  if (has_source) {
    // Filled without the mutex, so it is a local: nothing shared changes until the playback has
    // been checked again and the anchor is published.
    ClockAnchor anchor;
    lock.release();
    const bool fetched = fetch_source_anchor(job.handle, url, head, anchor);
    lock.reacquire();
    // The answer belongs to the playback it was asked for, not to one opened since.
    if (!job.same_playback()) return false;
    if (fetched) publish_source_anchor(job.handle, anchor);
  }
  // Runs with or without a timing source, and after a failed time request too.
  IZavDashPb_Table_GetNtpOffsetTime(job.handle);
  return true;
}

// Plays to the end that the last MPD gives.
void turn_static(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  // Both durations take the same value; the total also caps the computed current position. The
  // period and the request flags are left to complete_refresh, which ends the attempt.
  IZavDashPb_Table_GetTotalDuration(job.handle, &playback.presentation_duration);
  playback.total_duration = playback.presentation_duration;
  playback.is_dynamic = 0;
  g_dash_live_update[job.handle].active = 0;
  const uint32_t player = playback.pbHandle;
  lock.release();
  IZavPb_Ctrl_DASH_Set(player, kDashSetStatic);
  lock.reacquire();
}

// Tells the application of the start date only when the new table changed it. False means that the
// playback went away during the notification, so the caller must stop.
bool report_start_date(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  const double before = playback.start_date;
  IZavDashPb_Table_GetStartDate(job.handle, &playback.start_date);
  if (playback.start_date == before) return true;
  const uint64_t date_ms = truncated_ms(playback.start_date);
  lock.release();
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_START_DATE, date_ms, job.handle);
  lock.reacquire();
  return job.same_playback();
}

// Takes the duration from the new table and, only if it changed, reports the seek range and then
// the total time. Going from 60000 to 66000 sends both, staying at 60000 sends neither. False
// means that the playback was replaced while the mutex was released.
bool report_duration(RefreshJob& job, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  const uint64_t before = playback.presentation_duration;
  IZavDashPb_Table_GetTotalDuration(job.handle, &playback.presentation_duration);
  playback.total_duration = playback.presentation_duration;
  if (playback.presentation_duration == before) return true;
  // Both ends are worked out before the mutex is released, as the window functions need it held.
  // The range lives on this stack frame, so its address is valid only until this function returns.
  const SeekRange range{DashPb_getSeekStartTime(job.handle), DashPb_getSeekEndTime(job.handle)};
  DASH_LOG_INFO_AS(kFunction, "seekrange, start: %llu, end: %llu\n",
                   static_cast<unsigned long long>(range.start_ms),
                   static_cast<unsigned long long>(range.end_ms));
  // For this customer case the total-time event is held back and marked as pending; the seek range
  // still goes out.
  const bool hold_duration = playback.customer_case == kSpecialLiveCustomer;
  if (hold_duration) playback.total_time_pending = 1;
  const uint64_t duration = playback.presentation_duration;
  lock.release();
  DASH_LOG_INFO_AS(kFunction, "DashPlayer notify seekrange before total duration!\n");
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE,
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&range)), job.handle);
  if (!hold_duration) DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, duration, job.handle);
  lock.reacquire();
  return job.same_playback();
}

// A special dynamic MPD whose period and content did not change is static from now on.
void check_special_dynamic(RefreshJob& job, uint64_t period_before_s) {
  if (IZavDashPb_ParserGlue_isSpecialDynamic(job.handle) != 1) {
    DASH_LOG_INFO_AS(kFunction, "normal dynamic <1>... \n");
    return;
  }
  const uint64_t period_now_s = g_dash_live_update[job.handle].update_period;
  DASH_LOG_INFO_AS("DashPb_IsSameMpd", "preTotalTm == %llu, curTotalTm == %llu.\n",
                   static_cast<unsigned long long>(period_before_s),
                   static_cast<unsigned long long>(period_now_s));
  // Zero from the comparison means unchanged content. A period of 5 s before and after with the
  // same content ends the updates; a change from 5 s to 8 s keeps the playback dynamic.
  if (period_before_s == period_now_s && IZavDashPb_Table_isSameMpd(job.handle) == 0) {
    DASH_LOG_MAIN_AS(kFunction, "special dynamic change to static ... \n");
    g_dash_live_update[job.handle].active = 0;
    g_dash_ctrl.handles[job.handle].is_dynamic = 0;
    return;
  }
  DASH_LOG_INFO_AS(kFunction, "normal dynamic <2>... \n");
}

// Keeps the record active under the new MPD and reports what changed. It returns true even when
// the special check at the end turns the playback static, so that the refresh is still completed.
bool stay_dynamic(RefreshJob& job, ControllerLock& lock) {
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[job.handle];
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  // Undoes a period lowered for an early refresh before it is read. With an own period of 10 s
  // lowered to 3 s, the comparison below would otherwise start from 3, and a SegmentTimeline
  // presentation would keep 3 as its own period.
  restore_own_update_period(job.handle);
  const uint64_t period_before_s = record.update_period;
  record.handle = job.handle;
  record.active = 1;
  playback.is_dynamic = 1;
  // With a SegmentTimeline the period and the URL stay those of the activation.
  if (IZavDashPb_ParserGlue_hasSegmentTimeLine(job.handle) == 0) take_dynamic_info(job.handle);
  note_own_update_period(job.handle, record.update_period);
  // The time read before the download began, so the next due time does not move with the length of
  // the refresh: 100 s with a period of 10 s gives 110 s.
  record.last_update = job.now_s;
  record.forced_refresh = 0;
  DASH_LOG_INFO_AS(kFunction, "dynamic mpd got\n");
  if (!report_start_date(job, lock)) return false;
  renew_table_settings(job.handle);
  if (!report_duration(job, lock)) return false;
  check_special_dynamic(job, period_before_s);
  return true;
}

// A failure in either step gives up the whole playback, not just this refresh. The playback is
// checked after both steps, so that the in-band part is not run for another one that has taken the
// handle.
bool handle_event_streams(RefreshJob& job, ControllerLock& lock) {
  if (DashPb_Handle_EventStream(job.handle) != 0) {
    DASH_LOG_ERROR_AS(kFunction, "handle event stream error\n");
    return give_up_playback(job, lock, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  }
  if (!job.same_playback()) return false;
  if (DashPb_Handle_inbandEventStream(job.handle) != 0) {
    DASH_LOG_ERROR_AS(kFunction, "handle inband event stream error\n");
    return give_up_playback(job, lock, IZAV_DASH_PB_OPEN_FAILED_GENERAL);
  }
  return job.same_playback();
}

// Ends the attempt, then informs the back-end before the application. The values needed for that
// are gathered first, while the mutex is held.
void complete_refresh(RefreshJob& job, ControllerLock& lock) {
  IZAV_DASH_PB_MPD_INFO_T info;
  std::memset(&info, 0, sizeof(info));
  IZavDashPb_Table_getMPDInfo(job.handle, &info);
  // Done before the mutex is released, so that a refresh requested during the notifications below
  // is not wiped out.
  end_refresh_attempt(job.handle);
  const uint32_t player = g_dash_ctrl.handles[job.handle].pbHandle;
  const bool audio_rate_may_change = IZavDashPb_Table_isAudioBandwidthChg(job.handle) != 0;
  lock.release();
  if (audio_rate_may_change) IZavPb_Ctrl_DASH_Set(player, kDashSetAudioRate);
  IZavPb_Ctrl_DASH_Set(player, kDashSetRefreshed);
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_MPD_INFO,
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&info)), job.handle);
  DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED, 0, job.handle);
  lock.reacquire();
  if (!job.same_playback()) return;
  // Set only after the notifications, and only if the same playback still holds the handle.
  for (uint8_t& updated : g_dash_live_update[job.handle].mpd_updated) updated = 1;
}

}  // namespace

// From the clock on, the refresh and the deferred open go the same way.
void finish_refresh(RefreshJob& job, ControllerLock& lock, uint32_t dynamic) {
  if (!resynchronise_clock(job, lock)) return;
  if (dynamic == 0)
    turn_static(job, lock);
  else if (!stay_dynamic(job, lock))
    return;
  // Turning static drops the mutex for a while and returns no result, so the playback is checked
  // here for that path.
  if (!job.same_playback() || !handle_event_streams(job, lock)) return;
  complete_refresh(job, lock);
}

void refresh_live_playback(uint32_t handle, uint64_t now_s, ControllerLock& lock) {
  RefreshJob job = refresh_job_of(handle, now_s);
  if (!download_again(job, lock)) {
    if (job.same_playback())
      end_live_handling(job, lock, IZAV_DASH_PB_CTRL_EVENT_MPD_DOWNLOAD_ERROR, 0,
                        "dynamic download mpd error\n");
    return;
  }
  // The xlink check takes the mutex itself around its listing and merge, and its downloads would
  // otherwise hold up the other playbacks.
  lock.release();
  const uint32_t xlinks = DashPb_Xlink_OnLoad_check(handle);
  lock.reacquire();
  if (!job.same_playback()) return;
  if (xlinks != 0) {
    DASH_LOG_ERROR_AS(kFunction, "xlink error !!!\n");
    // Unlike a failed download, this leaves the record active and the old table in place. An
    // attempt started at 20000 ms can be repeated from 21000 ms on.
    retry_refresh_soon(handle);
    lock.release();
    DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR, 0, handle);
    return;
  }
  // On false the mutex may already be released, so nothing of the playback is touched after it.
  if (!update_table(job, lock)) return;
  // A deferred opening branches off once the table is installed, ahead of the licence re-check,
  // which is for playbacks already open.
  if (g_dash_ctrl.handles[handle].open_deferred != 0) {
    open_deferred_playback(job, lock);
    return;
  }
  if (!recheck_drm(job, lock)) return;
  // Starts at 0, which finish_refresh takes as static.
  uint32_t dynamic = 0;
  IZavDashPb_ParserGlue_DynamicMpd(handle, &dynamic);
  finish_refresh(job, lock, dynamic);
}

}  // namespace zavdash
