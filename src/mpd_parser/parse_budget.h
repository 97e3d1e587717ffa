// The allowance of start times that one MPD parse may expand its SegmentTimelines to. The repeat
// counts of an MPD are network input: without a bound, a few S elements could ask for more start
// times than the television has memory. The allowance is shared by all timelines of a parse and
// is taken before any room is reserved.
#pragma once

#include <cstdint>

namespace zavdash {

// A day of live content in two-second segments is 43,200 start times per timeline; this leaves
// room for dozens of such timelines in one MPD (8 bytes each, 16 MB in all).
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

}  // namespace zavdash
