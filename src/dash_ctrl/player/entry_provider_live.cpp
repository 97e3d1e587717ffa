// The live steps of a segment request: whether the wanted time lies inside the availability
// window, and on which time line the lookup is to read it.
#include <algorithm>

#include "dash_ctrl/player/entry_provider.h"
#include "dash_table/parser_glue.h"
#include "dash_table/segment_timing.h"
#include "dash_table/template_number.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

// The lines of these steps name the provider.
constexpr char kProvider[] = "DashPb_Get_Entry_Fct";
// Before the first segment is produced the first request asks this far into it.
constexpr uint64_t kProductionMarginMs = 30;
// After an MPD update a mode-1 stream takes the new entries only once this much media beyond the
// update period has been asked for.
constexpr uint64_t kUpdateSettleMs = 3000;
constexpr uint32_t kHbbTvProfile = 1;
constexpr uint32_t kDashTypeFromFirstStart = 1;

uint64_t to_ms(uint64_t seconds) {
  return seconds > UINT64_MAX / kMsPerSecond ? UINT64_MAX : seconds * kMsPerSecond;
}

// The duration of the presentation's segments in ms, as its first track's first segment gives it;
// 0 when the table has none.
uint64_t segment_duration_ms(const EntryRequest& request) {
  uint64_t duration_ms = 0;
  if (IZavDashPb_Table_GetSegmentDuration(request.ticket.handle, &duration_ms) != 0) return 0;
  return duration_ms;
}

// The segment that starts at `time_ms` on the first availability start's time line is not yet
// produced whole. A segment is there only once its last byte is: asking at its start would be
// answered 404 for a whole segment duration.
bool not_yet_produced(const EntryRequest& request, uint64_t time_ms) {
  const uint64_t end_ms =
      saturating_add(time_ms, saturating_add(segment_duration_ms(request), kDurationCutMs));
  const uint64_t produced_at_ms = saturating_add(to_ms(request.playback().first_ast), end_ms);
  return to_ms(request.now_s) < saturating_add(produced_at_ms, kHandleClockLeadMs);
}

void log_not_yet_produced(const EntryRequest& request, uint64_t time_ms) {
  const uint64_t first_ms = to_ms(request.playback().first_ast);
  DASH_LOG_INFO_AS(
      kProvider,
      "hbbtv live : (current_time)*1000[%llu] < ((avaibleStTime(%llu) ) + u8Time(%llu) = "
      "(%llu),we should wait for server produce ... \n",
      static_cast<unsigned long long>(to_ms(request.now_s)),
      static_cast<unsigned long long>(first_ms), static_cast<unsigned long long>(time_ms),
      static_cast<unsigned long long>(saturating_add(first_ms, time_ms)));
}

// Past the availability end: a time already due ends the stream, one still ahead waits.
bool past_availability_end(EntryRequest& request) {
  DASH_LOG_INFO_AS(
      kProvider,
      "(requestTmMs/1000) + availableStartTm(%llu) > availableEndTm(%llu),current time is too "
      "late ...\n",
      static_cast<unsigned long long>(request.availability_start_s),
      static_cast<unsigned long long>(request.availability_end_s));
  if (not_yet_produced(request, request.time_ms)) {
    log_not_yet_produced(request, request.time_ms);
    return wait_for_later(request);
  }
  DASH_LOG_MAIN_AS(
      kProvider,
      "NOT available end time, please set EOS get entry time is %llu, start time is %llu, end "
      "time is %llu \n",
      static_cast<unsigned long long>(request.time_ms),
      static_cast<unsigned long long>(request.availability_start_s),
      static_cast<unsigned long long>(request.availability_end_s));
  // A playback that never reported a position still owes the application its prepared events.
  if (request.playback().Tx == 0 && request.track == kTrackVideo) {
    DASH_LOG_MAIN_AS(kProvider, "not start, but ap need prepared done event !!! ... \n");
    request.final_message = DASH_CTRL_PREPARED_DONE_MSG;
  }
  return end_stream(request);
}

// The table's availability start holds the start of the first segment, which a sliding timeline
// moves on with every refresh; the wanted times hold it already. Counted twice, it would put every
// segment a presentation's age into the future, and make each refresh look like a new start.
void count_from_before_first_segment(EntryRequest& request) {
  request.availability_start_s =
      without_first_segment_start(request.ticket.handle, request.availability_start_s);
}

bool live_window_checks(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  const uint64_t start_s = request.availability_start_s;
  const uint64_t end_s = request.availability_end_s;
  if (playback.first_ast == 0) {
    playback.first_ast = start_s;
    DASH_LOG_INFO_AS(kProvider, "Record the live first availableStartTime(%llu)\n",
                     static_cast<unsigned long long>(start_s));
  }
  if (request.now_s < start_s) {
    DASH_LOG_INFO_AS(
        kProvider, "cur_time(%llu) < availableStartTm(%llu),current time is too early ...\n",
        static_cast<unsigned long long>(request.now_s), static_cast<unsigned long long>(start_s));
    DASH_LOG_MAIN_AS(kProvider, "NOT available start time, please wait !!! ... \n");
    return wait_for_later(request);
  }
  const uint64_t wanted_s =
      saturating_add(start_s, saturating_add(request.time_ms, playback.position_offset) / 1000);
  if (wanted_s >= end_s) return past_availability_end(request);
  if (playback.dashParam.eDashType == kDashTypeFromFirstStart &&
      request.time_ms > to_ms(end_s - start_s)) {
    DASH_LOG_MAIN_AS(kProvider, "NOT enough available time to play, please set EOS !!! ... \n");
    return end_stream(request);
  }
  return true;
}

uint32_t live_timing(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  const uint32_t handle = request.ticket.handle;
  const uint32_t dash_type = playback.dashParam.eDashType;
  const bool plain_hbbtv = IZavDashPb_ParserGlue_GetCustprofile(handle) == kHbbTvProfile &&
                           IZavDashPb_ParserGlue_CheckPeriodDuartion(handle) == 0 &&
                           IZavDashPb_ParserGlue_hasSegmentTimeLine(handle) == 0;
  if (!plain_hbbtv && dash_type == kDashTypeFromFirstStart) {
    DASH_LOG_MAIN_AS(kProvider, "DASH_CTRL live mode MPD change to NTP\n");
    playback.dashParam.eDashType = 0;
    return kTimingAvailability;
  }
  return dash_type != 0 ? kTimingFromFirstStart : kTimingAvailability;
}

bool retry_missing_track(const EntryRequest& request) {
  if (!request.playback().no_track[request.track]) return false;
  DASH_LOG_MAIN_AS(kProvider, "retry to get (%d) track.\n", static_cast<int>(request.track));
  return true;
}

bool time_from_first_start(EntryRequest& request) {
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[request.ticket.handle];
  const uint32_t stream = request.stream_type;
  // Taken modulo 2^64 on purpose: a stream sent back before the time it counts from meets the
  // rule at once, and counts from its new time afterwards.
  const uint64_t since_first = request.time_ms - live.first_req_time[stream];
  if (live.update_period != 0 && live.mpd_updated[stream] &&
      since_first >= saturating_add(to_ms(live.update_period), kUpdateSettleMs)) {
    DASH_LOG_INFO_AS(
        kProvider,
        "LORQ time(%llu) > miniupdate + buffer_time(%llu),update-done,LORQ could get new entry "
        "again ... \n",
        static_cast<unsigned long long>(request.time_ms),
        static_cast<unsigned long long>(to_ms(live.update_period)));
    live.mpd_updated[stream] = 0;
    live.first_req_time[stream] = request.time_ms;
  }
  if (retry_missing_track(request)) return true;
  if (not_yet_produced(request, request.time_ms)) {
    log_not_yet_produced(request, request.time_ms);
    return wait_for_later(request);
  }
  return true;
}

// An MPD update that moved the availability start makes the next request a first one again.
void follow_availability_start(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[request.ticket.handle];
  const uint64_t start_s = request.availability_start_s;
  if (live.mpd_updated[request.stream_type]) {
    DASH_LOG_INFO_AS(kProvider, "MPD update, check availablestartTime whether change... \n");
    live.mpd_updated[request.stream_type] = 0;
    if (playback.last_ast != 0 && playback.last_ast < start_s) {
      DASH_LOG_INFO_AS(kProvider, "availablestartTime change (new == %llu old == %llu)... \n",
                       static_cast<unsigned long long>(start_s),
                       static_cast<unsigned long long>(playback.last_ast));
      request.lookup.au4FirstPlay[request.track] = 1;
      DASH_LOG_INFO_AS(kProvider,
                       "availablestartTime change, adjust lorq get entry time to %llu... \n",
                       static_cast<unsigned long long>(request.time_ms));
    }
  }
  playback.last_ast = start_s;
  DASH_LOG_INFO_AS(kProvider, "u8Time before %llu \n",
                   static_cast<unsigned long long>(request.time_ms));
}

// The first request starts at the live edge: now less the availability start, which holds the
// delay kept behind it, unless the application anchored the start in the MPD URL. The edge is the
// newest segment produced whole, the one that holds now less a segment duration (and the lead of
// the handle clock): the one that holds now is still being made.
void start_at_live_edge(EntryRequest& request) {
  const dash_ctrl_handle& playback = request.playback();
  if (playback.first_query_done[request.track] != 0) return;
  // The availability start already holds the delay: adding it again would start a whole delay
  // further back, out of a window shorter than twice the delay.
  const uint64_t behind_s = request.availability_start_s;
  const uint64_t since_ms = behind_s > request.now_s ? 0 : to_ms(request.now_s - behind_s);
  const uint64_t behind_ms = live_edge_lag_ms(segment_duration_ms(request));
  const uint64_t edge_ms = since_ms > behind_ms ? since_ms - behind_ms : kProductionMarginMs;
  if (playback.mpd_anchor.u1Present)
    DASH_LOG_INFO_AS(kProvider, "mpd has anchor, use lorq original time \n");
  else
    request.time_ms = edge_ms;
  DASH_LOG_MAIN_AS(kProvider, "fisrt time to query url, change u8Time to %llu \n",
                   static_cast<unsigned long long>(request.time_ms));
}

bool time_on_availability_line(EntryRequest& request) {
  if (IZavDashPb_ParserGlue_hasSegmentTimeLine(request.ticket.handle) != 0) {
    DASH_LOG_MAIN_AS(kProvider, "MHP segment timeline mode something todo; u8Time %llu \n",
                     static_cast<unsigned long long>(request.time_ms));
    return true;
  }
  follow_availability_start(request);
  start_at_live_edge(request);
  if (retry_missing_track(request)) return true;
  if (not_yet_produced(request, request.time_ms)) {
    const uint64_t first_ms = to_ms(request.playback().first_ast);
    DASH_LOG_INFO_AS(
        kProvider,
        "(current_time)*1000[%llu] < ((avaibleStTime(%llu) ) + u8Time(%llu) = (%llu),we should "
        "wait for server produce ... \n",
        static_cast<unsigned long long>(to_ms(request.now_s)),
        static_cast<unsigned long long>(first_ms), static_cast<unsigned long long>(request.time_ms),
        static_cast<unsigned long long>(saturating_add(first_ms, request.time_ms)));
    return wait_for_later(request);
  }
  return true;
}

}  // namespace

bool within_availability(EntryRequest& request) {
  const uint32_t handle = request.ticket.handle;
  int64_t now_s = 0;
  IZavDashPb_time_update(handle, &now_s);
  request.now_s = now_s > 0 ? static_cast<uint64_t>(now_s) : 0;
  if (IZavDashPb_Table_getAvaibleTime(handle, &request.availability_start_s,
                                      &request.availability_end_s) != 0) {
    DASH_LOG_ERROR_AS(kProvider, "Get avaible time error ... \n");
    return wait_for_later(request);
  }
  if (!request.playback().is_dynamic) {
    request.lookup.u4DashType = kTimingStatic;
    return true;
  }
  count_from_before_first_segment(request);
  return live_window_checks(request);
}

bool set_request_timing(EntryRequest& request) {
  if (!request.playback().is_dynamic) return true;
  const uint32_t timing = live_timing(request);
  request.lookup.u4DashType = timing;
  return timing == kTimingFromFirstStart ? time_from_first_start(request)
                                         : time_on_availability_line(request);
}

}  // namespace zavdash
