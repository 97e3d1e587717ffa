/*
 * Holds the record allowance of a table build and gives the segment builders their common steps:
 * appending to a list, converting Period times and reading byte ranges. A SegmentBudgetScope
 * publishes its budget through a thread-local pointer, which current_segment_budget reads. Its
 * destructor puts back the pointer it saved, so scopes must end in the reverse order of their
 * start, and a budget must outlive its scope.
 */
#include "mpd_builder/segments.h"

#include "dash_table/record_memory.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/dash_handle.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

thread_local SegmentBudget* t_current_budget = nullptr;

}  // namespace

bool SegmentBudget::take(uint64_t count) {
  if (count > remaining_) return false;
  remaining_ -= count;
  return true;
}

SegmentBudgetScope::SegmentBudgetScope(SegmentBudget& budget) : outer_(t_current_budget) {
  t_current_budget = &budget;
}

SegmentBudgetScope::~SegmentBudgetScope() { t_current_budget = outer_; }

SegmentBudget& current_segment_budget(SegmentBudget& own) {
  return t_current_budget != nullptr ? *t_current_budget : own;
}

SegmentAppender::SegmentAppender(IZAV_DASH_SEGMENT_T** head) : tail_(head) {
  while (*tail_ != nullptr) tail_ = &(*tail_)->ptNext;
}

IZAV_DASH_SEGMENT_T* SegmentAppender::append(const std::string& url) {
  IZAV_DASH_SEGMENT_T* segment = allocate_segment_with_url(url.data(), url.size());
  // The tail moves only after a successful allocation, so a failed append leaves the list as it
  // was.
  if (segment == nullptr) return nullptr;
  *tail_ = segment;
  tail_ = &segment->ptNext;
  return segment;
}

PeriodUnits period_units(double period_start, double period_duration, uint32_t timescale) {
  return PeriodUnits{seconds_to_timescale(period_start, timescale),
                     seconds_to_timescale_rounded(period_duration, timescale)};
}

bool read_byte_range(const std::string& range, IZAV_DASH_SEGMENT_T& segment, const char* function) {
  try {
    unsigned int last = 0;
    segment.u4RangeStart = dash_static::dash_handle::handle_byte_range(range, last);
    segment.u4RangeEnd = last;
    return true;
  } catch (const MPDSchema::all_exceptions& error) {
    MPD_LOG_ERROR_AS(function, "error %s\n", error.message.c_str());
    return false;
  }
}

}  // namespace zavdash
