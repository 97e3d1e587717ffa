/*
 * Start times are charged to the allowance that the innermost scope on the current thread has
 * installed. Each scope saves the pointer it replaces, so scopes must end in the reverse order of
 * their opening. Both free functions refuse by logging and then throwing.
 */
#include "mpd_parser/parse_budget.h"

#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

thread_local ParseBudget* t_active_budget = nullptr;

constexpr char kBudgetSpent[] = "SegmentTimeline start time budget exhausted\n";

[[noreturn]] void refuse_start_times(uint64_t count, uint64_t remaining) {
  MPD_LOG_ERROR_AS(kSetStartTimes, "start times %llu asked, %llu left\n",
                   static_cast<unsigned long long>(count),
                   static_cast<unsigned long long>(remaining));
  throw MPDSchema::all_exceptions(kBudgetSpent);
}

}  // namespace

bool ParseBudget::take_start_times(uint64_t count) {
  // Comparing before subtracting keeps the unsigned remainder from wrapping: with 5 left, a
  // request for 6 fails and leaves 5.
  if (count > remaining_) return false;
  remaining_ -= count;
  return true;
}

ParseBudgetScope::ParseBudgetScope(ParseBudget& budget) : outer_(t_active_budget) {
  t_active_budget = &budget;
}

ParseBudgetScope::~ParseBudgetScope() { t_active_budget = outer_; }

void take_parse_start_times(uint64_t count) {
  // Lives for this call only, so requests made outside a scope do not add up.
  ParseBudget own_budget;
  ParseBudget& budget = t_active_budget != nullptr ? *t_active_budget : own_budget;
  const uint64_t remaining = budget.remaining_start_times();
  if (!budget.take_start_times(count)) refuse_start_times(count, remaining);
}

void require_parse_start_times(uint64_t count) {
  const uint64_t remaining = t_active_budget != nullptr ? t_active_budget->remaining_start_times()
                                                        : kMaxStartTimesPerParse;
  if (count > remaining) refuse_start_times(count, remaining);
}

}  // namespace zavdash
