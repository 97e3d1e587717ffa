// The segment records of a Representation, built from the segment information that applies to
// it: SegmentBase, SegmentList or SegmentTemplate. Each builder fills the segment lists of one
// representation record, with its timescale, presentation time offset and time-shift depth, and
// answers 0, or 3 after one "[MPD_PARSER]" error line. Records made before a failure stay attached
// to the representation record and are released with it.
//
// The records of one table build share one budget, counted before any record is allocated, so
// that an MPD cannot ask for more records than the television has memory. A build opens a
// SegmentBudgetScope; a builder called outside any scope has a whole budget of its own.
//
// Run on the thread that builds the table; no lock.
#pragma once

#include <cstdint>
#include <string>

#include "dash_table/records.h"

namespace MPDSchema {
class CSegmentBaseType_ex;
class CSegmentListType;
class CSegmentListType_ex;
class CSegmentTemplateType;
class CSegmentTemplateType_ex;
class CRepresentationType_ex;
}  // namespace MPDSchema

// Period start and duration are in seconds, negative when the document model has none.
uint32_t mpeg_dash_create_segment_url_from_base(IZAV_DASH_REPRESENTATION_T* table,
                                                const MPDSchema::CSegmentBaseType_ex* base,
                                                double period_start, double period_duration);

// `duration_derived` is the Period's mark that its duration was only derived from the MPD's
// update period: the last segment then keeps its full duration, and a list beyond the budget is
// cut instead of failing the build.
uint32_t mpeg_dash_create_segment_url_from_list(IZAV_DASH_REPRESENTATION_T* table,
                                                const MPDSchema::CSegmentListType_ex* list,
                                                const MPDSchema::CSegmentListType* list_view,
                                                uint32_t duration_derived, double period_start,
                                                double period_duration);

// `template_view` is the SegmentTemplate element of the level that carries the template; the
// numbering is chosen on it. `duration_derived` as for the list: a media list beyond the budget
// is cut when it is set.
uint32_t mpeg_dash_create_segment_url_from_template(
    IZAV_DASH_REPRESENTATION_T* table, const MPDSchema::CSegmentTemplateType_ex* segment_template,
    const MPDSchema::CSegmentTemplateType* template_view,
    const MPDSchema::CRepresentationType_ex* representation, double period_start,
    double period_duration, uint32_t duration_derived = 0);

namespace zavdash {

// A day of live content in quarter-second segments is 345,600 records, a day in 2-second segments
// 43,200: a build holds nearly three of the first or twenty-three of the second. A record shares
// one block with its short URL, about 112 bytes on x86-64 and under 96 on the television, so the
// budget bounds a build's segments to about 110 MB and 95 MB; an update briefly holds two tables.
inline constexpr uint64_t kMaxSegmentRecordsPerBuild = 1'000'000;

// The record allowance of one table build. Used by one thread at a time, like the build.
class SegmentBudget {
 public:
  explicit SegmentBudget(uint64_t records = kMaxSegmentRecordsPerBuild) : remaining_(records) {}

  // Takes `count` records; false, taking nothing, when fewer remain.
  bool take(uint64_t count);
  uint64_t remaining() const { return remaining_; }

 private:
  uint64_t remaining_;
};

// Makes `budget` the allowance that the builders on this thread draw from until the scope ends.
// Scopes nest and restore the outer one.
class SegmentBudgetScope {
 public:
  explicit SegmentBudgetScope(SegmentBudget& budget);
  ~SegmentBudgetScope();
  SegmentBudgetScope(const SegmentBudgetScope&) = delete;
  SegmentBudgetScope& operator=(const SegmentBudgetScope&) = delete;

 private:
  SegmentBudget* outer_;
};

// The budget of the build running on this thread, or `own` outside any scope.
SegmentBudget& current_segment_budget(SegmentBudget& own);

// Appends records to a segment list through its tail, so that a list of any length is built in
// linear time. Each record is linked in as soon as it is made, so the list's owner releases it on
// any way out.
class SegmentAppender {
 public:
  // Appends after the last record of the list at `head`, which may be empty.
  explicit SegmentAppender(IZAV_DASH_SEGMENT_T** head);
  // A new zeroed record at the end of the list, or null when memory is short. A non-empty `url`
  // is copied into the record's own block (dash_table/record_memory.h), so that a segment costs
  // one allocation.
  IZAV_DASH_SEGMENT_T* append(const std::string& url = std::string());

 private:
  IZAV_DASH_SEGMENT_T** tail_;
};

// The Period's bounds in timescale units: the start truncated, the duration rounded half up.
struct PeriodUnits {
  uint64_t start = 0;
  uint64_t duration = 0;
};
PeriodUnits period_units(double period_start, double period_duration, uint32_t timescale);

// Reads `range` into the record's byte range; false, with the error line "error %s" under
// `function`, for a byte position beyond 32 bits.
bool read_byte_range(const std::string& range, IZAV_DASH_SEGMENT_T& segment, const char* function);

}  // namespace zavdash
