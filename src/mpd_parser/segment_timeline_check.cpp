// Whether the parsed presentation addresses any of its segments through a SegmentTimeline. Each
// level decides its own timeline_flag from its SegmentTemplate while it is read.
#include <cstdint>

#include "mpd_parser/mpd.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kHasSegmentTimeline;

bool adaptation_set_has_timeline(const CAdaptationSetType_ex& set) {
  if (set.timeline_flag != 0) {
    MPD_LOG_INFO_AS(kHasSegmentTimeline, "adaptation has timeline segment\n");
    return true;
  }
  for (const CRepresentationType_ex& representation : set.representations) {
    if (representation.timeline_flag == 0) continue;
    MPD_LOG_INFO_AS(kHasSegmentTimeline, "representation has timeline segment\n");
    return true;
  }
  return false;
}

bool period_has_timeline(const CPeriodType_ex& period) {
  if (period.timeline_flag != 0) {
    MPD_LOG_INFO_AS(kHasSegmentTimeline, "period has timeline segment\n");
    return true;
  }
  for (const CAdaptationSetType_ex& set : period.adaptation_sets)
    if (adaptation_set_has_timeline(set)) return true;
  return false;
}

}  // namespace

int32_t CMPDtype_ex::has_segmentTimeline() const {
  for (const CPeriodType_ex& period : periods)
    if (period_has_timeline(period)) return 1;
  return 0;
}

}  // namespace MPDSchema
