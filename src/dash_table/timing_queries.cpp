#include "dash_table/timing_queries.h"

#include <cstdio>
#include <cstring>

#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

enum AdaptationKind : int32_t { kVideoKind = 0, kAudioKind = 1, kSubtitleKind = 2, kThumbKind = 3 };
enum Container : uint32_t { kIsoBmff = 0, kMpeg2Ts = 1 };
enum MediaType : uint32_t { kMediaTypeNone = 0, kMediaTypeMpeg2Ts = 3, kMediaTypeMp4 = 11 };
constexpr uint8_t kReportDynamicChange = 0x1;

bool is_empty(const IZAV_DASH_PERIOD_T& period) {
  return period.u4VideoAdaptationSetSize == 0 && period.u4AudioAdaptationSetSize == 0 &&
         period.u4SubtitleAdaptationSetSize == 0;
}

uint64_t period_end_ms(const IZAV_DASH_PERIOD_T& period) {
  return saturating_add(period.u8StartTimeMs, period.u8DurationMs);
}

IZAV_DASH_MPD_T* presentation_of(uint32_t handle) {
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) return nullptr;
  return dash_url_table[handle]->ptMpd;
}

// Notes the period as the one last reported current.
void record_period(IZAV_DASH_TRACK_INDEX_T& track, IZAV_DASH_PERIOD_T* period) {
  track.last_period = period;
  std::snprintf(track.last_period_id, kPeriodIdSize, "%s", period->au1PeriodId);
}

// Periods without an id are told apart by their start.
bool same_period_identity(const IZAV_DASH_TRACK_INDEX_T& track, const IZAV_DASH_PERIOD_T& found) {
  if (found.au1PeriodId[0] == '\0' && track.last_period_id[0] == '\0')
    return track.last_period->u8StartTimeMs == found.u8StartTimeMs;
  return std::strncmp(found.au1PeriodId, track.last_period_id, kPeriodIdSize) == 0;
}

// The start in ms of the first media segment of the first video representation, or 0.
uint64_t first_timeline_segment_ms(const IZAV_DASH_PERIOD_T& period) {
  if (period.u4VideoAdaptationSetSize == 0 || period.ptVideoAdaptationSets == nullptr) return 0;
  const IZAV_DASH_ADAPTATIONSET_T& set = period.ptVideoAdaptationSets[0];
  if (set.u4RepresentationSize == 0 || set.ptRepresentations == nullptr) return 0;
  const IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[0];
  if (rep.ptMediaUrls == nullptr || rep.u4TimeScale == 0) return 0;
  return timescale_to_ms(rep.ptMediaUrls->u8StartTime, rep.u4TimeScale);
}

}  // namespace
}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_Table_GetTotalDuration(uint32_t handle, uint64_t* durationMs) {
  DASH_LOG_INFO("index = %d\n", handle);
  if (handle >= zavdash::kHandleCount || durationMs == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  IZAV_DASH_TABLE_T* table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return 4;
  }
  const IZAV_DASH_MPD_T* mpd = table->ptMpd;
  if (mpd == nullptr) {
    DASH_LOG_ERROR("no table exist\n");
    return 1;
  }
  *durationMs = 0;
  const IZAV_DASH_PERIOD_T* last = mpd->ptPeriods;
  if (last == nullptr) {
    DASH_LOG_ERROR("invalid table\n");
    return 1;
  }
  while (last->ptNext != nullptr) last = last->ptNext;
  uint64_t duration = zavdash::period_end_ms(*last);
  if (mpd->u8PresentationDurationMs != 0 && duration > mpd->u8PresentationDurationMs)
    duration = mpd->u8PresentationDurationMs;
  *durationMs = duration;
  if (dash_track_index[handle].begin_time > duration) DASH_LOG_ERROR("begin time is error\n");
  table->is_dynamic = zavdash::table_facts(handle).dynamic ? 1 : 0;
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
  if (handle >= zavdash::kHandleCount || kind == zavdash::kThumbKind || count == nullptr ||
      periodIndex < 0) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  if (dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return 4;
  }
  const IZAV_DASH_MPD_T* mpd = dash_url_table[handle]->ptMpd;
  if (mpd == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  const IZAV_DASH_PERIOD_T* period = DashPb_Table_getCurPeriod(mpd->ptPeriods, periodIndex);
  while (period != nullptr && zavdash::is_empty(*period)) {
    DASH_LOG_MAIN("period is empty \n");
    period = period->ptNext;
  }
  *count = 0;
  if (period == nullptr) return 1;
  switch (kind) {
    case zavdash::kVideoKind:
      *count = period->u4VideoAdaptationSetSize;
      return 0;
    case zavdash::kAudioKind:
      *count = period->u4AudioAdaptationSetSize;
      return 0;
    case zavdash::kSubtitleKind:
      *count = period->u4SubtitleAdaptationSetSize;
      return 0;
    default:
      DASH_LOG_ERROR("invalid type\n");
      return 4;
  }
}

IZAV_DASH_PERIOD_T* DashPb_Table_getCurPeriodEx(IZAV_DASH_PERIOD_T* period, uint64_t timeMs) {
  for (; period != nullptr; period = period->ptNext) {
    const uint64_t end = zavdash::period_end_ms(*period);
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
  if (handle >= zavdash::kHandleCount || mediaType == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  if (dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return 4;
  }
  *mediaType = zavdash::kMediaTypeNone;
  const IZAV_DASH_MPD_T* mpd = dash_url_table[handle]->ptMpd;
  if (mpd == nullptr) return 0;
  if (mpd->eContainer == zavdash::kIsoBmff) *mediaType = zavdash::kMediaTypeMp4;
  if (mpd->eContainer == zavdash::kMpeg2Ts) *mediaType = zavdash::kMediaTypeMpeg2Ts;
  return 0;
}

uint32_t IZavDashPb_Table_isSameMpd(uint32_t handle) {
  if (handle >= zavdash::kHandleCount || dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("invalid param table\n");
    return 4;
  }
  const IZAV_DASH_MPD_T* mpd = dash_url_table[handle]->ptMpd;
  if (mpd == nullptr) {
    DASH_LOG_ERROR("current mpd is NULL, maybe the table had been destroied!\n");
    return 4;
  }
  return mpd->ptPeriods != nullptr && mpd->ptPeriods->u8StartTimeMs != 0 ? 1 : 0;
}

uint32_t IZavDashPb_Table_IsPeriodChanged(uint32_t handle, uint64_t timeMs, uint8_t report) {
  const IZAV_DASH_MPD_T* mpd = zavdash::presentation_of(handle);
  if (mpd == nullptr) {
    DASH_LOG_ERROR("current mpd is NULL, maybe the table had been destroied!\n");
    return 1;
  }
  IZAV_DASH_PERIOD_T* const first = mpd->ptPeriods;
  if (first == nullptr) return 0;
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  if (track.last_period == nullptr) {
    zavdash::record_period(track, first);
    return 0;
  }
  IZAV_DASH_PERIOD_T* found = first;
  while (found != nullptr &&
         !(found->u8StartTimeMs <= timeMs && timeMs <= zavdash::period_end_ms(*found)))
    found = found->ptNext;
  if (found == nullptr || found == track.last_period) return 0;
  if (dash_url_table[handle]->is_dynamic < report) {
    zavdash::record_period(track, found);
    track.audio_codec_cursor = 0;
    DASH_LOG_MAIN("static period changed\n");
    return 1;
  }
  if ((report & zavdash::kReportDynamicChange) == 0 || zavdash::same_period_identity(track, *found))
    return 0;
  zavdash::record_period(track, found);
  track.audio_codec_cursor = 0;
  DASH_LOG_MAIN("dynamic period changed\n");
  return 1;
}

uint64_t IZavDashPb_Table_getT0Tm(uint32_t handle) {
  DASH_LOG_INFO("index = %d \n", handle);
  if (handle >= zavdash::kHandleCount) {
    DASH_LOG_ERROR("invalid param\n");
    return 0;
  }
  const IZAV_DASH_MPD_T* mpd = zavdash::presentation_of(handle);
  if (mpd == nullptr) {
    DASH_LOG_ERROR("current mpd is not available ... \n");
    return 0;
  }
  const IZAV_DASH_PERIOD_T* first = mpd->ptPeriods;
  if (first == nullptr) {
    DASH_LOG_ERROR("first Period is not available ... \n");
    return 0;
  }
  if (zavdash::table_facts(handle).segment_timeline) {
    const uint64_t first_segment_ms = zavdash::first_timeline_segment_ms(*first);
    if (first_segment_ms > first->u8StartTimeMs) return first_segment_ms;
  }
  const uint8_t dynamic = dash_url_table[handle]->is_dynamic;
  DASH_LOG_INFO("AvailableStartTime=%llu, is_dynamic=%d \n",
                static_cast<unsigned long long>(mpd->u8AvailabilityStartTime), dynamic);
  if (dynamic == 0) return first->u8StartTimeMs;
  return zavdash::saturating_add(zavdash::timescale_to_ms(mpd->u8AvailabilityStartTime, 1),
                                 first->u8StartTimeMs);
}
}
