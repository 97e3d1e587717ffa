/*
 * Answers questions about a handle's list of periods from its parsed table. Apart from the plain
 * list walk, each exported query opens a QueryFrame, which turns a bad argument, a missing table
 * or a missing presentation into the result named in that query's refusal set, so the code after
 * the refusal check can rely on a presentation. The duration query also writes the table's
 * is_dynamic flag, which the period-change and T0 queries read to tell live from static. The
 * period-change query keeps state between calls in the track-index record: the period last
 * reported and the audio codec cursor.
 */
#include "dash_table/timing_queries.h"

#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "dash_table/track_queries.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

enum Container : uint32_t { kIsoBmff = 0, kMpeg2Ts = 1 };
enum MediaType : uint32_t { kMediaTypeNone = 0, kMediaTypeMpeg2Ts = 3, kMediaTypeMp4 = 11 };
constexpr uint8_t kReportDynamicChange = 0x1;

using tracks::EmptyPeriods;
using tracks::kInvalidParamTableText;
using tracks::kInvalidParamText;
using tracks::kQueryDone;
using tracks::kQueryNone;
using tracks::kTableDestroyedText;
using tracks::kTableIsNullText;
using tracks::QueryRefusals;

constexpr char kNoPresentationText[] = "current mpd is not available ... \n";
constexpr uint32_t kNoT0 = 0;

// The entries stand, in order, for a missing table, a missing presentation and a bad argument. One
// without a code of its own yields 4.
constexpr QueryRefusals kDurationRefusals{{kTableIsNullText}, {"no table exist\n", kQueryNone}};
constexpr QueryRefusals kAdaptationCountRefusals{{kTableIsNullText}, {kInvalidParamText}};
constexpr tracks::PeriodCheck kAdaptationCountPeriod{EmptyPeriods::kSkippedWithLine,
                                                     {nullptr, kQueryNone}};
// Without a presentation the container is still unknown, which is an answer.
constexpr QueryRefusals kContainerRefusals{{kTableIsNullText}, {nullptr, kQueryDone}};
constexpr QueryRefusals kFirstStartRefusals{
    {kInvalidParamTableText}, {kTableDestroyedText}, {kInvalidParamTableText}};
// Each refusal here answers 1, the same value as a real change, so the result alone does not tell
// a caller which of the two happened.
constexpr QueryRefusals kPeriodChangeRefusals{{kTableDestroyedText, kQueryNone},
                                              {kTableDestroyedText, kQueryNone},
                                              {kTableDestroyedText, kQueryNone}};
// T0 is returned by value without a separate status. A refusal code of 4 would read as a start of
// 4 ms, so each entry carries 0.
constexpr QueryRefusals kT0Refusals{
    {kNoPresentationText, kNoT0}, {kNoPresentationText, kNoT0}, {kInvalidParamText, kNoT0}};

// The start in ms of the first media segment of the first video representation, or 0.
uint64_t first_timeline_segment_ms(const IZAV_DASH_PERIOD_T& period) {
  // 0 doubles as "nothing found": the T0 query takes the result only when it is greater than the
  // period's start, which 0 can never be.
  if (period.u4VideoAdaptationSetSize == 0 || period.ptVideoAdaptationSets == nullptr) return 0;
  const IZAV_DASH_ADAPTATIONSET_T& set = period.ptVideoAdaptationSets[0];
  if (set.u4RepresentationSize == 0 || set.ptRepresentations == nullptr) return 0;
  const IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[0];
  if (rep.ptMediaUrls == nullptr || rep.u4TimeScale == 0) return 0;
  // Only the first entry of the segment list is read. A start of 900000 in a timescale of 90000
  // gives 10000 ms.
  return timescale_to_ms(rep.ptMediaUrls->u8StartTime, rep.u4TimeScale);
}

// The first period, from `period` on, whose span (its end included) holds `timeMs`; null when
// none does.
IZAV_DASH_PERIOD_T* period_holding(IZAV_DASH_PERIOD_T* period, uint64_t timeMs) {
  // With the end included, two adjoining periods both hold their common boundary and the earlier
  // one wins: for 0-10000 and 10000-20000, time 10000 still finds the first.
  // DashPb_Table_getCurPeriodEx excludes the end and finds the second.
  while (period != nullptr &&
         !(period->u8StartTimeMs <= timeMs && timeMs <= tracks::period_end_ms(*period)))
    period = period->ptNext;
  return period;
}

// A live period counts as changed only when the caller asks about live changes and the period's
// identity differs from the one last reported.
bool live_period_changed(uint32_t handle, const IZAV_DASH_PERIOD_T& period, uint8_t report) {
  // The identity test matters because a live update rebuilds the periods: a new address alone does
  // not make a new period.
  return (report & kReportDynamicChange) != 0 && differs_from_reported_period(handle, period);
}

}  // namespace
}  // namespace zavdash

using zavdash::tracks::ClearAfter;
using zavdash::tracks::QueryFrame;

extern "C" {

uint32_t IZavDashPb_Table_GetTotalDuration(uint32_t handle, uint64_t* durationMs) {
  DASH_LOG_INFO("index = %d\n", handle);
  // The output is cleared only once a presentation is known. Without one the query returns 1 and
  // leaves the caller's value as it was.
  QueryFrame frame(__func__, handle, durationMs != nullptr, zavdash::kDurationRefusals,
                   ClearAfter::kPresentation, [&] { *durationMs = 0; });
  if (frame.refused()) return frame.result();
  IZAV_DASH_TABLE_T* const table = &frame.table();
  const IZAV_DASH_MPD_T* const mpd = &frame.presentation();
  const IZAV_DASH_PERIOD_T* last = mpd->ptPeriods;
  // Leaves before is_dynamic is written, so the flag keeps its earlier value.
  if (last == nullptr) {
    DASH_LOG_ERROR("invalid table\n");
    return 1;
  }
  while (last->ptNext != nullptr) last = last->ptNext;
  uint64_t duration = zavdash::tracks::period_end_ms(*last);
  // The presentation duration can only shorten the result: a last period ending at 600000 with a
  // presentation of 580000 gives 580000, while a presentation of 700000 leaves 600000. 0 means
  // that none was given.
  if (mpd->u8PresentationDurationMs != 0 && duration > mpd->u8PresentationDurationMs)
    duration = mpd->u8PresentationDurationMs;
  *durationMs = duration;
  // Only logged; the begin time is neither corrected nor the query failed.
  if (dash_track_index[handle].begin_time > duration) DASH_LOG_ERROR("begin time is error\n");
  table->is_dynamic = zavdash::table_facts(handle).dynamic ? 1 : 0;
  // A live presentation whose availability end is known keeps the end of its last period as its
  // duration instead of becoming open-ended.
  const bool bounded_live = table->eDashType != 0 && mpd->u8AvailabilityEndTime != 0;
  if (table->is_dynamic != 0 && mpd->u8PresentationDurationMs == 0 && !bounded_live) {
    *durationMs = zavdash::kOpenEndedDurationMs;
    DASH_LOG_MAIN("live Duration = %llu.\n", static_cast<unsigned long long>(*durationMs));
  }
  DASH_LOG_MAIN(" Duration = %llu.\n", static_cast<unsigned long long>(*durationMs));
  return 0;
}

uint32_t IZavDashPb_Table_GetAdaptNumberonPeriod(uint32_t handle, int32_t kind, int32_t periodIndex,
                                                 uint32_t* count) {
  DASH_LOG_INFO("index = %d type = %d\n", handle, kind);
  // A negative kind passes this check, because only the thumbnail type is excluded here; the range
  // test after the period lookup catches it.
  QueryFrame frame(__func__, handle,
                   kind != static_cast<int32_t>(zavdash::kTrackThumbnail) && count != nullptr &&
                       periodIndex >= 0,
                   zavdash::kAdaptationCountRefusals);
  if (frame.refused()) return frame.result();
  *count = 0;
  const IZAV_DASH_PERIOD_T* const period =
      frame.period(periodIndex, zavdash::kAdaptationCountPeriod);
  // Comes before the kind test, so an invalid kind together with a missing period answers 1, not
  // 4. The count is already 0 in both cases.
  if (period == nullptr) return frame.result();
  if (kind < 0 || static_cast<uint32_t>(kind) > zavdash::tracks::kTrackSubtitle) {
    DASH_LOG_ERROR("invalid type\n");
    return 4;
  }
  *count = zavdash::tracks::sets_of(*period, static_cast<uint32_t>(kind)).count;
  return 0;
}

// Walks from the given period, not from the start of the presentation, so periods before it are
// never considered. A time in a gap between periods gives null.
IZAV_DASH_PERIOD_T* DashPb_Table_getCurPeriodEx(IZAV_DASH_PERIOD_T* period, uint64_t timeMs) {
  for (; period != nullptr; period = period->ptNext) {
    const uint64_t end = zavdash::tracks::period_end_ms(*period);
    DASH_LOG_INFO("time = %llu start = %llu end = %llu\n", static_cast<unsigned long long>(timeMs),
                  static_cast<unsigned long long>(period->u8StartTimeMs),
                  static_cast<unsigned long long>(end));
    if (period->u8StartTimeMs <= timeMs && timeMs < end) return period;
  }
  DASH_LOG_ERROR("the pts is not in any period. \n");
  return nullptr;
}

uint32_t IZavDashPb_Table_container(uint32_t handle, uint32_t* mediaType) {
  DASH_LOG_INFO("index = %d\n", handle);
  // Cleared as soon as the table is known, earlier than in the duration query, because a missing
  // presentation returns success here and the caller will then read the output.
  QueryFrame frame(__func__, handle, mediaType != nullptr, zavdash::kContainerRefusals,
                   ClearAfter::kTable, [&] { *mediaType = zavdash::kMediaTypeNone; });
  if (frame.refused()) return frame.result();
  const IZAV_DASH_MPD_T* const mpd = &frame.presentation();
  // Any other container value matches neither test and leaves 0, still with a successful result.
  if (mpd->eContainer == zavdash::kIsoBmff) *mediaType = zavdash::kMediaTypeMp4;
  if (mpd->eContainer == zavdash::kMpeg2Ts) *mediaType = zavdash::kMediaTypeMpeg2Ts;
  return 0;
}

uint32_t IZavDashPb_Table_isSameMpd(uint32_t handle) {
  QueryFrame frame(__func__, handle, true, zavdash::kFirstStartRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_MPD_T* const mpd = &frame.presentation();
  return mpd->ptPeriods != nullptr && mpd->ptPeriods->u8StartTimeMs != 0 ? 1 : 0;
}

uint32_t IZavDashPb_Table_IsPeriodChanged(uint32_t handle, uint64_t timeMs, uint8_t report) {
  QueryFrame frame(__func__, handle, true, zavdash::kPeriodChangeRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_MPD_T* const mpd = &frame.presentation();
  IZAV_DASH_PERIOD_T* const first = mpd->ptPeriods;
  if (first == nullptr) return 0;
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  // The first call records the first period even when `timeMs` lies in a later one; that later
  // period is then reported by the next call that asks for it. The same happens after an update
  // whose list no longer has the recorded period, since re-pointing leaves null.
  if (track.last_period == nullptr) {
    zavdash::note_reported_period(handle, first);
    return 0;
  }
  IZAV_DASH_PERIOD_T* const found = zavdash::period_holding(first, timeMs);
  if (found == nullptr || found == track.last_period) return 0;
  // With is_dynamic 0 and report 1 this is true, and the differing pointer is enough. With 1 and 1
  // it is false, and the identity must differ too. With report 0 nothing is reported or recorded,
  // so the change stays pending for a later call.
  const bool static_change = frame.table().is_dynamic < report;
  if (!static_change && !zavdash::live_period_changed(handle, *found, report)) return 0;
  // Must follow the identity test above: once noted, the period would be compared with itself and
  // never differ.
  zavdash::note_reported_period(handle, found);
  track.audio_codec_cursor = 0;
  DASH_LOG_MAIN("%s period changed\n", static_change ? "static" : "dynamic");
  return 1;
}

uint64_t IZavDashPb_Table_getT0Tm(uint32_t handle) {
  DASH_LOG_INFO("index = %d \n", handle);
  QueryFrame frame(__func__, handle, true, zavdash::kT0Refusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_MPD_T* const mpd = &frame.presentation();
  const IZAV_DASH_PERIOD_T* first = mpd->ptPeriods;
  if (first == nullptr) {
    DASH_LOG_ERROR("first Period is not available ... \n");
    return 0;
  }
  // A timeline may begin later than its period, and then the first segment decides. This returns
  // ahead of the live case, so the availability start is not added to it.
  if (zavdash::table_facts(handle).segment_timeline) {
    const uint64_t first_segment_ms = zavdash::first_timeline_segment_ms(*first);
    if (first_segment_ms > first->u8StartTimeMs) return first_segment_ms;
  }
  const uint8_t dynamic = frame.table().is_dynamic;
  DASH_LOG_INFO("AvailableStartTime=%llu, is_dynamic=%d \n",
                static_cast<unsigned long long>(mpd->u8AvailabilityStartTime), dynamic);
  if (dynamic == 0) return first->u8StartTimeMs;
  // The availability start is in seconds, hence the timescale of 1: 1700000000 s and a period
  // start of 5000 ms give 1700000005000. The sum stops at the maximum instead of wrapping to a
  // small time.
  return zavdash::saturating_add(zavdash::timescale_to_ms(mpd->u8AvailabilityStartTime, 1),
                                 first->u8StartTimeMs);
}
}
