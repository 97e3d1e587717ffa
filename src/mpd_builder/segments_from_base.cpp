// Segments of a Representation kept in one file: at most an initialisation and an index segment,
// and one media segment that spans the Period and has no URL of its own, so that its request URL
// is the Representation's composed BaseURL.
#include <string>

#include "dash_table/records.h"
#include "mpd_builder/segments.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/segment_base.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;
// SegmentBase times are in milliseconds unless the MPD gives a timescale.
constexpr uint32_t kDefaultBaseTimescale = 1000;
constexpr char kFunction[] = "mpeg_dash_create_segment_url_from_base";

// Holds references to the caller's table and base, so it must not outlive the call that makes it.
// The period is already in timescale units.
struct BaseBuild {
  IZAV_DASH_REPRESENTATION_T& table;
  const MPDSchema::CSegmentBaseType_ex& base;
  zavdash::PeriodUnits period;
};

// The flag tells a stated offset of 0 from a missing one, since both store 0. The offset is copied
// as given, in timescale units.
void copy_offsets(BaseBuild& build) {
  const MPDSchema::CSegmentBaseType_ex& base = build.base;
  build.table.u8presentTmOffest =
      base.presentationTimeOffset_exists ? base.presentationTimeOffset_ex : 0;
  build.table.fgPresentTmOffset = base.presentationTimeOffset_exists ? 1 : 0;
  if (base.presentationTimeOffset_exists) {
    MPD_LOG_INFO_AS(kFunction,
                    "base -- presentationTimeOffset_exists table->u8presentTmOffest == %llu... \n",
                    static_cast<unsigned long long>(build.table.u8presentTmOffest));
  }
  build.table.u8TimeShift = 0;
  if (base.timeShiftBufferDepth_exists) {
    // A timescale of 1 keeps the depth in whole seconds, whatever the timescale of the segments:
    // 30.7 s is stored as 30.
    build.table.u8TimeShift = zavdash::seconds_to_timescale(base.timeShiftBufferDepth_ex, 1);
    MPD_LOG_INFO_AS(kFunction,
                    "base -- timeShiftBufferDepth_exists table->u8TimeShift == %llu... \n",
                    static_cast<unsigned long long>(build.table.u8TimeShift));
  }
}

// A record spanning the Period with an optional URL and range, in the single-record list `slot`.
bool add_period_record(BaseBuild& build, IZAV_DASH_SEGMENT_T** slot, const std::string& url,
                       const std::string& range, const char* memory_error) {
  IZAV_DASH_SEGMENT_T* segment = zavdash::SegmentAppender(slot).append(url);
  if (segment == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "%s\n", memory_error);
    return false;
  }
  segment->u8StartTime = build.period.start;
  segment->u8Duration = build.period.duration;
  // Without a range the record keeps the zeroes it was made with. When the range cannot be read,
  // the record is already linked into the slot and stays there although the result is false.
  return range.empty() || zavdash::read_byte_range(range, *segment, kFunction);
}

// The initialisation range covers the index too, so that one request fetches both.
bool add_initialisation(BaseBuild& build) {
  const MPDSchema::CSegmentBaseType_ex& base = build.base;
  if (!base.Initialisation_exists) return true;
  const std::string range = dash_static::dash_handle::handle_init_range(
      base.Initialisation_byteRange_exists ? base.Initialisation_byteRange_ex : std::string(),
      base.indexRange_exists ? base.indexRange_ex : std::string());
  return add_period_record(build, &build.table.ptInitUrl, base.Initialisation_ex, range,
                           "no enough memory");
}

// An index element with neither URL nor range makes no record and still succeeds, whereas an
// initialisation element makes one whenever it exists. The condition must stay in step with
// records_needed, which has already charged the budget for these records.
bool add_index(BaseBuild& build) {
  const MPDSchema::CSegmentBaseType_ex& base = build.base;
  if (!base.RepresentationIndex_exists) return true;
  const std::string range = base.RepresentationIndex_byteRange_exists
                                ? base.RepresentationIndex_byteRange_ex
                                : std::string();
  if (base.RepresentationIndex_ex.empty() && range.empty()) return true;
  if (!add_period_record(build, &build.table.ptIndexUrls, base.RepresentationIndex_ex, range,
                         "not enough momery")) {
    return false;
  }
  build.table.ptCurIndexUrl = build.table.ptIndexUrls;
  return true;
}

// Gives the media record its times. A stated presentation time offset replaces the Period start
// rather than being added to it: with timescale 1000, a Period start of 10 s and an offset of
// 5000, the record starts at 5000, not 10000. The duration is the Period's in both cases.
bool add_media(BaseBuild& build, double period_duration) {
  IZAV_DASH_SEGMENT_T* segment = zavdash::SegmentAppender(&build.table.ptMediaUrls).append();
  if (segment == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "no enough memory\n");
    return false;
  }
  build.table.ptCurMediaUrl = build.table.ptMediaUrls;
  segment->u8StartTime = build.base.presentationTimeOffset_exists
                             ? build.base.presentationTimeOffset_ex
                             : build.period.start;
  segment->u8Duration = build.period.duration;
  MPD_LOG_ERROR_AS(kFunction, "duration is %f, base url duration is %llu\n", period_duration,
                   static_cast<unsigned long long>(segment->u8Duration));
  return true;
}

// The records that add_initialisation, add_index and add_media will make.
uint64_t records_needed(const MPDSchema::CSegmentBaseType_ex& base) {
  // An index range counts only when its attribute exists and is not empty, as in add_index. An
  // initialisation, an index with only a range and the media record need 1 + 1 + 1 = 3; if the
  // index is empty too, 2.
  const bool has_index =
      base.RepresentationIndex_exists &&
      (!base.RepresentationIndex_ex.empty() || (base.RepresentationIndex_byteRange_exists &&
                                                !base.RepresentationIndex_byteRange_ex.empty()));
  return (base.Initialisation_exists ? 1 : 0) + (has_index ? 1 : 0) + 1;
}

}  // namespace

uint32_t mpeg_dash_create_segment_url_from_base(IZAV_DASH_REPRESENTATION_T* table,
                                                const MPDSchema::CSegmentBaseType_ex* base,
                                                double period_start, double period_duration) {
  if (table == nullptr || base == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  const uint32_t timescale = base->timescale_exists ? base->timescale_ex : kDefaultBaseTimescale;
  // Only a missing timescale gets the default; an explicit 0 is refused here, before any time is
  // converted with it or the table is touched.
  if (timescale == 0) {
    MPD_LOG_ERROR("segment base timescale is 0\n");
    return kFailed;
  }
  // Declared in this scope because the reference chosen below may be to it. The whole need is
  // taken in one step, so a refusal charges nothing and leaves the table unchanged.
  zavdash::SegmentBudget own_budget;
  if (!zavdash::current_segment_budget(own_budget).take(records_needed(*base))) {
    MPD_LOG_ERROR("segment records beyond the allowance of the build\n");
    return kFailed;
  }
  BaseBuild build{*table, *base, zavdash::period_units(period_start, period_duration, timescale)};
  copy_offsets(build);
  // The first step that fails stops the rest, and the offsets copied above remain in the table.
  if (!add_initialisation(build) || !add_index(build) || !add_media(build, period_duration)) {
    return kFailed;
  }
  // Written last, so after a failure the table keeps the timescale it had before the call.
  table->u4TimeScale = timescale;
  return kDone;
}
