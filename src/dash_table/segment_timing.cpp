/*
 * Works out the times that live playback needs from the head of a handle's first segment list and
 * from the availability fields of its presentation. The duration and start queries share one frame
 * that walks from the table down to that segment, and the later functions build on their results.
 * The delay goes into `g_ntp_offset`, a slot per handle, and the window query adds that slot to
 * its start. The delay should therefore be computed before the window is asked for; until then the
 * slot counts as zero. Output parameters are written only on success.
 */
#include "dash_table/segment_timing.h"

#include <algorithm>

#include "dash_table/resolution_table.h"
#include "dash_table/table.h"
#include "dash_table/track_queries.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

// It stands outside the extern "C" block below but keeps C linkage, because the header has already
// declared it so.
uint64_t g_ntp_offset[zavdash::kHandleCount];

using zavdash::kMsPerSecond;

namespace {

constexpr uint32_t kTimingDone = 0;
constexpr uint32_t kTimingMissing = 1;
constexpr uint32_t kTimingInvalidHandle = 10001;
constexpr uint32_t kWindowInvalid = 4;

// A suggested delay is never shorter than this; a delay made of segments never longer.
constexpr uint64_t kLiveDelayBoundS = 45;
constexpr uint64_t kDelaySegmentCount = 3;
// The largest value, so that any comparison of a time with the end finds the window still open.
constexpr uint64_t kNoEnd = UINT64_MAX;

// Both halves must hold: a count without an array is treated like an absent kind, which keeps the
// callers from indexing null.
bool has_kind(uint32_t size, const IZAV_DASH_ADAPTATIONSET_T* sets) {
  return size != 0 && sets != nullptr;
}

// The first existing adaptation set of `period` in the order video, audio, subtitle, or null.
const IZAV_DASH_ADAPTATIONSET_T* first_set(const IZAV_DASH_PERIOD_T& period) {
  // Presence alone decides here. A video set without representations still wins over a good audio
  // set, and first_segment then fails instead of trying the next kind.
  if (has_kind(period.u4VideoAdaptationSetSize, period.ptVideoAdaptationSets)) {
    return period.ptVideoAdaptationSets;
  }
  if (has_kind(period.u4AudioAdaptationSetSize, period.ptAudioAdaptationSets)) {
    return period.ptAudioAdaptationSets;
  }
  if (has_kind(period.u4SubtitleAdaptationSetSize, period.ptSubtitleAdaptationSets)) {
    return period.ptSubtitleAdaptationSets;
  }
  return nullptr;
}

// The head of the first track's media segments, or null after logging what is missing.
const IZAV_DASH_SEGMENT_T* first_segment(uint32_t handle, const char* function) {
  IZAV_DASH_PERIOD_T* const first = zavdash::tracks::first_period_of(handle, function);
  if (first == nullptr) return nullptr;
  const IZAV_DASH_PERIOD_T* const period = zavdash::first_period_with_tracks(first, function);
  const IZAV_DASH_ADAPTATIONSET_T* const set = period == nullptr ? nullptr : first_set(*period);
  if (set == nullptr) {
    DASH_LOG_ERROR_AS(function, "no track! \n");
    return nullptr;
  }
  if (set->ptRepresentations == nullptr || set->u4RepresentationSize == 0) {
    DASH_LOG_ERROR_AS(function, "NULL representation.\n");
    return nullptr;
  }
  if (set->ptRepresentations[0].ptMediaUrls == nullptr) {
    DASH_LOG_ERROR_AS(function, "NULL segment.\n");
    return nullptr;
  }
  // The pointer leads into the table itself, so it is good only while that table stays in place.
  return set->ptRepresentations[0].ptMediaUrls;
}

// The frame of the first-segment queries: `*out` <- `value(first segment)`.
template <typename Value>
uint32_t first_segment_query(const char* function, uint32_t handle, uint64_t* out, Value value) {
  // This comes before any use of the table array, since the handle is an index into it.
  if (handle >= zavdash::kHandleCount || out == nullptr) {
    DASH_LOG_ERROR_AS(function, "invalid param\n");
    return kTimingInvalidHandle;
  }
  const IZAV_DASH_SEGMENT_T* const segment = first_segment(handle, function);
  if (segment == nullptr) return kTimingMissing;
  *out = value(*segment);
  return kTimingDone;
}

// The delay made of first segments when the presentation suggests none: three of them, at most
// the bound, or 0 while the first segment has not been available that long at `now_s`.
uint64_t delay_from_segments(uint64_t segment_s, uint64_t available_since_s, int64_t now_s) {
  // The segment is capped before the multiplication, so a huge duration cannot overflow. A 10 s
  // segment gives 30 s; a 20 s one gives 60 s, which the outer minimum brings down to 45 s.
  const uint64_t delay_s =
      std::min(std::min(segment_s, kLiveDelayBoundS) * kDelaySegmentCount, kLiveDelayBoundS);
  // A negative clock value would turn into a huge one in the cast below and make the segment look
  // long available.
  if (now_s < 0) return 0;
  const uint64_t now = static_cast<uint64_t>(now_s);
  // The first test protects the unsigned subtraction from wrapping. With a segment available since
  // 1000 and a delay of 30, a clock of 1020 gives 0 and a clock of 1030 gives 30.
  if (now < available_since_s || now - available_since_s < delay_s) return 0;
  return delay_s;
}

// A delay that reached past the time-shift window would ask only for segments that are gone: it
// keeps at most half the window's depth behind the live point.
uint64_t delay_inside_window(uint64_t delay_s, uint32_t handle) {
  const double depth_s = zavdash::table_facts(handle).time_shift_buffer_depth_s;
  // Written as a negated comparison so that NaN also leaves the delay alone. The upper limit keeps
  // the cast to an integer in range. Depths under one second count as no window.
  if (!(depth_s >= 1.0) || depth_s >= 1e12) return delay_s;
  // The depth loses its fraction before it is halved: a depth of 61.5 s allows 30 s, so a delay of
  // 45 s becomes 30 s.
  return std::min(delay_s, static_cast<uint64_t>(depth_s) / 2);
}

// The presentation of the availability window, with a first period; null after logging on
// behalf of `function` what is missing.
const IZAV_DASH_MPD_T* window_presentation(uint32_t handle, const char* function) {
  constexpr zavdash::tracks::MissingPeriodLines kLines{"NULL == table\n", "NULL == mpd\n",
                                                       "peroid is null\n"};
  // Called for its checks and its log lines; the period itself is not needed. Its success is what
  // allows the unchecked dereference on the next line.
  if (zavdash::tracks::first_period_of(handle, function, kLines) == nullptr) return nullptr;
  return dash_url_table[handle]->ptMpd;
}

// The window's end: the availability end, else its start and the presentation's duration, else
// none.
uint64_t window_end_s(const IZAV_DASH_MPD_T& presentation, uint64_t start_s) {
  // Zero stands for an absent field in both tests. With no end time, a start of 1050 and a
  // duration of 600000 ms, the end is 1650.
  if (presentation.u8AvailabilityEndTime != 0) return presentation.u8AvailabilityEndTime;
  if (presentation.u8PresentationDurationMs == 0) return kNoEnd;
  return zavdash::saturating_add(start_s, presentation.u8PresentationDurationMs / kMsPerSecond);
}

}  // namespace

extern "C" {

uint32_t IZavDashPb_Table_GetSegmentDuration(uint32_t handle, uint64_t* duration) {
  return first_segment_query(__func__, handle, duration, [](const IZAV_DASH_SEGMENT_T& segment) {
    return segment.u8DurationMs;
  });
}

uint32_t IZavDashPb_Table_GetSegmentStartTime(uint32_t handle, uint64_t* start) {
  return first_segment_query(__func__, handle, start, [](const IZAV_DASH_SEGMENT_T& segment) {
    // The division drops the fraction: a start of 12900 ms is reported as 12 s.
    return segment.u8StartTimeMs / kMsPerSecond;
  });
}

uint32_t IZavDashPb_Table_GetNtpOffsetTime(uint32_t handle) {
  uint64_t duration_ms = 0;
  // This call also rejects a handle out of range, so the table and `g_ntp_offset` may be indexed
  // further down without another check.
  if (IZavDashPb_Table_GetSegmentDuration(handle, &duration_ms) != kTimingDone) {
    DASH_LOG_ERROR("get segment duration error \n");
    return kTimingMissing;
  }
  uint64_t start_s = 0;
  if (IZavDashPb_Table_GetSegmentStartTime(handle, &start_s) != kTimingDone) {
    DASH_LOG_ERROR("get segment startTime error \n");
    return kTimingMissing;
  }
  const IZAV_DASH_MPD_T& presentation = *dash_url_table[handle]->ptMpd;
  const uint64_t suggested_s = presentation.u8SuggestedPresentationDelay;
  if (suggested_s != 0) {
    // The bound is a floor here, while delay_from_segments uses it as a ceiling: a suggestion of
    // 10 s becomes 45 s, and one of 60 s stays.
    g_ntp_offset[handle] = std::max(suggested_s, kLiveDelayBoundS);
  } else {
    int64_t now_s = 0;
    IZavDashPb_time_update(handle, &now_s);
    const uint64_t available_since_s =
        zavdash::saturating_add(presentation.u8AvailabilityStartTime, start_s);
    // The duration is cut to whole seconds before it is multiplied, so segments of 9600 ms count
    // as 9 s and give a delay of 27 s.
    g_ntp_offset[handle] =
        delay_from_segments(duration_ms / kMsPerSecond, available_since_s, now_s);
  }
  // Applied last and to both branches, so the window wins over the 45 s floor: a suggested 10 s is
  // raised to 45 s, and a window 40 s deep then lowers it to 20 s.
  g_ntp_offset[handle] = delay_inside_window(g_ntp_offset[handle], handle);
  DASH_LOG_MAIN("The (%d)'s mpd suggest delay time is (%llu) \n", handle,
                static_cast<unsigned long long>(g_ntp_offset[handle]));
  return kTimingDone;
}

uint32_t IZavDashPb_Table_getAvaibleTime(uint32_t handle, uint64_t* start, uint64_t* end) {
  DASH_LOG_INFO("u1TableIdx = %d \n", handle);
  if (handle >= zavdash::kHandleCount || start == nullptr || end == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kWindowInvalid;
  }
  // Checked before the start time is read, so that a missing table, presentation or period is
  // logged under this function's name.
  const IZAV_DASH_MPD_T* const presentation = window_presentation(handle, __func__);
  if (presentation == nullptr) return kTimingMissing;
  uint64_t segment_start_s = 0;
  // The start is read into a local, so a failure leaves both outputs as they were.
  if (IZavDashPb_Table_GetSegmentStartTime(handle, &segment_start_s) != kTimingDone) {
    DASH_LOG_ERROR("get segment startTime error \n");
    return kTimingMissing;
  }
  *start = zavdash::saturating_add(
      zavdash::saturating_add(g_ntp_offset[handle], presentation->u8AvailabilityStartTime),
      segment_start_s);
  *end = window_end_s(*presentation, *start);
  return kTimingDone;
}

uint32_t IZavDashPb_Table_getOffsetTimeMs(uint32_t handle, uint64_t* offset) {
  if (handle >= zavdash::kHandleCount || offset == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kTimingInvalidHandle;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR("NULL table.\n");
    return kTimingMissing;
  }
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR("NULL mpd.\n");
    return kTimingMissing;
  }
  // The search is only a test that some period has a track; nothing is read from the period found.
  const IZAV_DASH_PERIOD_T* const period =
      zavdash::first_period_with_tracks(table->ptMpd->ptPeriods, __func__);
  if (period == nullptr) {
    DASH_LOG_ERROR("no track\n");
    return kTimingMissing;
  }
  *offset = 0;
  DASH_LOG_MAIN("presentTmOffset is %llu.\n", static_cast<unsigned long long>(*offset));
  return kTimingDone;
}
}

namespace zavdash {

// Takes back the segment start that the window query added: 1050 with a first segment at 20 s
// gives 1030. A start not above the segment's gives 0 instead of wrapping round.
uint64_t without_first_segment_start(uint32_t handle, uint64_t available_start_s) {
  uint64_t first_start_s = 0;
  if (IZavDashPb_Table_GetSegmentStartTime(handle, &first_start_s) != kTimingDone)
    return available_start_s;
  return available_start_s > first_start_s ? available_start_s - first_start_s : 0;
}

}  // namespace zavdash
