// The allowance of start times that one MPD parse may expand its SegmentTimelines to. The repeat
// counts of an MPD are network input: without a bound, a few S elements could ask for more start
// times than the television has memory. The allowance is shared by all timelines of a parse and
// is taken before any room is reserved.
#pragma once

#include <cstdint>

namespace zavdash {

// Bounds the start times, and so the media segments, that the SegmentTimelines of one MPD give
// (Representations that inherit a timeline share it and take nothing more); and, as each S element
// gives at least one start time, the S entries read. A day of live content in two-second segments
// is 43,200 start times per timeline, so dozens of such timelines fit. A start time takes 8 bytes
// within its entry's list; an entry takes some 100 bytes besides on x86-64 (its record and its
// list's allocation), so the start times of one parse take at most 16 MB when the S elements
// repeat, and about 200 MB when each start time has an S element of its own.
inline constexpr uint64_t kMaxStartTimesPerParse = 2'000'000;

// The allowance of one parse. Used by one thread at a time, like the parse itself.
class ParseBudget {
 public:
  explicit ParseBudget(uint64_t start_times = kMaxStartTimesPerParse) : remaining_(start_times) {}

  // Takes `count` start times; false, taking nothing, when fewer remain.
  bool take_start_times(uint64_t count);
  uint64_t remaining_start_times() const { return remaining_; }

 private:
  uint64_t remaining_;
};

// Makes `budget` the allowance that timelines expanded on this thread draw from, until the scope
// ends. The parser facade opens one scope per parse; scopes nest and restore the outer one.
class ParseBudgetScope {
 public:
  explicit ParseBudgetScope(ParseBudget& budget);
  ~ParseBudgetScope();
  ParseBudgetScope(const ParseBudgetScope&) = delete;
  ParseBudgetScope& operator=(const ParseBudgetScope&) = delete;

 private:
  ParseBudget* outer_;
};

// Takes `count` start times from the allowance of the parse running on this thread. Outside any
// scope (a timeline built on its own) `count` is held against a whole allowance of its own.
// Throws MPDSchema::all_exceptions when the allowance cannot cover it.
void take_parse_start_times(uint64_t count);
// Throws as take_parse_start_times does, but takes nothing, when fewer than `count` start times
// remain: for refusing what could only exhaust the allowance before room is reserved for it.
void require_parse_start_times(uint64_t count);

}  // namespace zavdash
