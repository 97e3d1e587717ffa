/*
 * Finds periods, adaptation sets and representations in a table's records, and converts between a
 * stream number and its set and representation indexes. The per-kind lookups go through sets_of(),
 * so the choice of count and array by track type is made in one place. The pointers handed out
 * lead into the table's own records, not to copies.
 */
#include "dash_table/track_queries.h"

#include "runtime/timescale.h"

namespace zavdash::tracks {

KindSets sets_of(const IZAV_DASH_PERIOD_T& period, uint32_t type) {
  switch (type) {
    case kTrackVideo:
      return {period.u4VideoAdaptationSetSize, period.ptVideoAdaptationSets};
    case kTrackAudio:
      return {period.u4AudioAdaptationSetSize, period.ptAudioAdaptationSets};
    case kTrackSubtitle:
      return {period.u4SubtitleAdaptationSetSize, period.ptSubtitleAdaptationSets};
    default:
      return {};
  }
}

uint64_t period_end_ms(const IZAV_DASH_PERIOD_T& period) {
  return saturating_add(period.u8StartTimeMs, period.u8DurationMs);
}

bool is_empty_period(const IZAV_DASH_PERIOD_T& period) {
  return !sets_of(period, kTrackVideo).present() && !sets_of(period, kTrackAudio).present() &&
         !sets_of(period, kTrackSubtitle).present();
}

IZAV_DASH_PERIOD_T* period_at(const IZAV_DASH_MPD_T& presentation, int32_t index, bool skipEmpty) {
  IZAV_DASH_PERIOD_T* period = DashPb_Table_getCurPeriod(presentation.ptPeriods, index);
  while (skipEmpty && period != nullptr && is_empty_period(*period)) {
    DASH_LOG_MAIN("period is empty \n");
    period = period->ptNext;
  }
  return period;
}

const IZAV_DASH_ADAPTATIONSET_T* indexed_set(const char* function, const IZAV_DASH_PERIOD_T& period,
                                             uint32_t type, uint32_t set) {
  const IZAV_DASH_ADAPTATIONSET_T* const found = sets_of(period, type).at(set);
  if (found == nullptr) DASH_LOG_ERROR_AS(function, "index is too large\n");
  return found;
}

IZAV_DASH_PERIOD_T* first_period_of(uint32_t handle, const char* function,
                                    const MissingPeriodLines& lines) {
  // The handle indexes the array unchecked here, so the caller must have tested it against
  // kHandleCount.
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(function, "%s", lines.no_table);
    return nullptr;
  }
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(function, "%s", lines.no_presentation);
    return nullptr;
  }
  // Only logs; the null itself goes out through the return below.
  if (table->ptMpd->ptPeriods == nullptr) DASH_LOG_ERROR_AS(function, "%s", lines.no_period);
  return table->ptMpd->ptPeriods;
}

IZAV_DASH_PERIOD_T* QueryFrame::period(int32_t index, const PeriodCheck& check) {
  IZAV_DASH_PERIOD_T* period = DashPb_Table_getCurPeriod(presentation_->ptPeriods, index);
  while (check.empty != EmptyPeriods::kTaken && period != nullptr && is_empty_period(*period)) {
    if (check.empty == EmptyPeriods::kSkippedWithLine)
      DASH_LOG_MAIN_AS(function_, "period is empty \n");
    period = period->ptNext;
  }
  // Success leaves result_ as it was, kQueryInvalid from the start, so callers must judge by the
  // pointer and read result() only after a null.
  if (period == nullptr) refuse(check.missing);
  return period;
}

const IZAV_DASH_REPRESENTATION_T* video_stream(const IZAV_DASH_PERIOD_T& period, uint32_t stream) {
  const KindSets video = sets_of(period, kTrackVideo);
  for (uint32_t set = 0; set < video.count; set++) {
    const IZAV_DASH_ADAPTATIONSET_T& candidate = video.sets[set];
    if (stream < candidate.u4RepresentationSize) {
      return candidate.ptRepresentations != nullptr ? &candidate.ptRepresentations[stream]
                                                    : nullptr;
    }
    // Cannot wrap, since the test above failed. With sets of 3 and 2 representations, stream 4
    // becomes 1 here and then names representation 1 of the second set.
    stream -= candidate.u4RepresentationSize;
  }
  return nullptr;
}

int64_t stream_number(const KindSets& kind, uint32_t set, uint32_t rep) {
  const IZAV_DASH_ADAPTATIONSET_T* const chosen = kind.at(set);
  if (chosen == nullptr || rep >= chosen->u4RepresentationSize) return -1;
  int64_t number = rep;
  // The inverse of video_stream(): for sizes 3 and 2, set 1 with rep 1 gives 1 + 3 = 4. A non-null
  // `chosen` proves that every earlier index is in range.
  for (uint32_t before = 0; before < set; before++)
    number += kind.sets[before].u4RepresentationSize;
  return number;
}

}  // namespace zavdash::tracks
