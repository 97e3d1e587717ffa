/*
 * Checks how the S elements of a SegmentTimeline become lists of start times, and how a budget
 * limits the number of starts. Tests describe a timeline as rows of optional @t, @d and @r, which
 * are turned into parser entries and expanded in place by expand_start_times. Each entry then
 * holds its own starts. A ParseBudgetScope makes a budget apply to the expansions made while it
 * lives; tests without one run under the default allowance.
 */
#include "mpd_parser/segment_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "mpd_parser/model_error.h"
#include "mpd_parser/parse_budget.h"

namespace {

using MPDSchema::CSType_ex;
using zavdash::test::model_error;

// The largest 64-bit start time; the overflow cases begin just below it.
constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();

// One S element as written; an empty value is an absent attribute.
struct S {
  std::optional<uint64_t> t;
  std::optional<uint64_t> d;
  // Signed, because a negative count has a meaning of its own: repeat until the @t of the next S.
  std::optional<int64_t> r;
};

// An absent attribute becomes 0 with its exists flag off. The flag is what tells an S without @t,
// which follows on from the one before, from an S with @t 0.
std::vector<CSType_ex> entries_of(const std::vector<S>& elements) {
  std::vector<CSType_ex> entries;
  entries.reserve(elements.size());
  for (const S& element : elements) {
    CSType_ex entry;
    entry.t = element.t.value_or(0);
    entry.t_exists = element.t.has_value();
    entry.d = element.d.value_or(0);
    entry.d_exists = element.d.has_value();
    entry.r = element.r.value_or(0);
    entry.r_exists = element.r.has_value();
    entries.push_back(entry);
  }
  return entries;
}

// Gives one inner list for each S, in the order written. An error from the expansion passes
// through to the caller.
std::vector<std::vector<uint64_t>> expanded(const std::vector<S>& elements) {
  std::vector<CSType_ex> entries = entries_of(elements);
  zavdash::expand_start_times(entries);
  std::vector<std::vector<uint64_t>> starts;
  starts.reserve(entries.size());
  for (const CSType_ex& entry : entries) starts.push_back(entry.start_times);
  return starts;
}

// Keeps the tables short: {_, 5, _} is an S with only @d.
const std::nullopt_t _ = std::nullopt;

// In the worked example the first S gives 0, 10 and 20, and the second, without @t, goes on at 20
// + 10 = 30. The third starts at 50 and repeats while it stays below the next @t of 80, so it ends
// at 70. With @d 4 and a next @t of 10 the starts are 0, 4 and 8, as 12 would lie beyond it.
TEST(TimelineExpansion, GivesEveryRepetitionItsStart) {
  const struct {
    const char* name;
    std::vector<S> timeline;
    std::vector<std::vector<uint64_t>> starts;
  } cases[] = {
      {"worked example",
       {{0, 10, 2}, {_, 5, _}, {50, 10, -1}, {80, 10, _}},
       {{0, 10, 20}, {30}, {50, 60, 70}, {80}}},
      {"first without t starts at 0", {{_, 7, 1}}, {{0, 7}}},
      {"no t after a repeat of 3 starts after the fourth",
       {{100, 10, 3}, {_, 10, _}},
       {{100, 110, 120, 130}, {140}}},
      {"r 0 and r absent give one start", {{0, 10, 0}, {10, 10, _}}, {{0}, {10}}},
      {"negative r stops one d before an exact next t",
       {{0, 10, -1}, {30, 10, _}},
       {{0, 10, 20}, {30}}},
      {"negative r stops at the last start below the next t",
       {{0, 4, -1}, {10, 4, _}},
       {{0, 4, 8}, {10}}},
      {"negative r before an S without t gives one start", {{40, 5, -1}, {_, 5, _}}, {{40}, {45}}},
      {"negative r before an earlier t gives one start", {{40, 5, -1}, {20, 5, _}}, {{40}, {20}}},
      {"negative r on the last S gives one start", {{100, 10, -1}}, {{100}}},
      {"gaps and overlaps are kept as written",
       {{0, 10, 1}, {5, 10, _}, {100, 10, _}},
       {{0, 10}, {5}, {100}}},
      {"starts beyond 32 bits keep their value",
       {{5000000000, 3000000000, 1}},
       {{5000000000, 8000000000}}},
  };
  for (const auto& c : cases) EXPECT_EQ(expanded(c.timeline), c.starts) << c.name;
}

// A count of kMaxStartTimesPerParse is already one too many, because the first start comes on top
// of the repeats. That case uses @d 0, so overflow can't be what stops it.
TEST(TimelineExpansion, RefusesWhatCannotBeExpanded) {
  const struct {
    const char* name;
    std::vector<S> timeline;
    const char* error;
  } cases[] = {
      {"S without d", {{0, 10, _}, {_, _, _}}, "set_s_t_value error, d value begin\n"},
      {"repeats beyond 64 bits", {{kTop - 5, 10, 1}}, "set_s_t_value error, start time overflow\n"},
      {"a start beyond 64 bits",
       {{kTop - 5, 10, _}, {_, 10, _}},
       "set_s_t_value error, start time overflow\n"},
      {"negative r with d 0 never reaches the next t",
       {{0, 0, -1}, {10, 1, _}},
       "set_s_t_value error, endless repeat\n"},
      {"a repeat count beyond the allowance",
       {{0, 1, std::numeric_limits<int64_t>::max()}},
       "SegmentTimeline start time budget exhausted\n"},
      {"a repeat count one beyond the allowance",
       {{0, 0, static_cast<int64_t>(zavdash::kMaxStartTimesPerParse)}},
       "SegmentTimeline start time budget exhausted\n"},
  };
  for (const auto& c : cases) {
    std::vector<CSType_ex> entries = entries_of(c.timeline);
    EXPECT_EQ(model_error([&] { zavdash::expand_start_times(entries); }), c.error) << c.name;
  }
}

// Entries are expanded in order and a failure undoes nothing: the first two keep their starts, and
// the one without @d has none.
TEST(TimelineExpansion, EntriesBeforeAFailureStayExpanded) {
  std::vector<CSType_ex> entries = entries_of({{0, 10, 1}, {_, 10, _}, {_, _, _}});
  EXPECT_EQ(model_error([&] { zavdash::expand_start_times(entries); }),
            "set_s_t_value error, d value begin\n");
  EXPECT_EQ(entries[0].start_times, (std::vector<uint64_t>{0, 10}));
  EXPECT_EQ(entries[1].start_times, (std::vector<uint64_t>{20}));
  EXPECT_TRUE(entries[2].start_times.empty());
}

TEST(TimelineBudget, IsSharedByTheTimelinesOfOneParse) {
  // The first timeline takes 4 starts and leaves 3. In the second, the first S uses up those 3, so
  // the single start of its last S is refused.
  zavdash::ParseBudget budget(7);
  const zavdash::ParseBudgetScope scope(budget);
  std::vector<CSType_ex> first = entries_of({{0, 2, 3}});
  zavdash::expand_start_times(first);
  EXPECT_EQ(budget.remaining_start_times(), 3u);
  std::vector<CSType_ex> second = entries_of({{0, 2, 2}, {_, 2, _}});
  EXPECT_EQ(model_error([&] { zavdash::expand_start_times(second); }),
            "SegmentTimeline start time budget exhausted\n");
  EXPECT_EQ(second[0].start_times.size(), 3u);
  EXPECT_TRUE(second[1].start_times.empty());
}

TEST(TimelineBudget, EndsWithItsScope) {
  zavdash::ParseBudget spent(0);
  {
    // With nothing left to spend even one start fails. The budget applies only up to the closing
    // brace, so the expansion after it succeeds though this budget is still empty.
    const zavdash::ParseBudgetScope scope(spent);
    std::vector<CSType_ex> entries = entries_of({{0, 2, _}});
    EXPECT_NE(model_error([&] { zavdash::expand_start_times(entries); }), "(nothing thrown)");
  }
  std::vector<CSType_ex> entries = entries_of({{0, 2, 4}});
  zavdash::expand_start_times(entries);
  EXPECT_EQ(entries[0].start_times.size(), 5u);
}

TEST(TimelineEntry, ReadsItsRepetitionsAndCopiesIndependently) {
  std::vector<CSType_ex> entries = entries_of({{10, 5, 2}});
  zavdash::expand_start_times(entries);
  MPDSchema::CSegmentTimelineType_ex timeline;
  timeline.s_list = entries;
  MPDSchema::CSegmentTimelineType_ex copy = timeline;
  // Changes the original after it was copied. The copy must still give 15 for the first repeat,
  // which fails if the two share their start times.
  timeline.s_list[0].start_times[1] = 99;
  const CSType_ex& entry = copy.s_list[0];
  EXPECT_EQ(entry.get_start_time_for_r(0), 10u);
  EXPECT_EQ(entry.get_start_time_for_r(2), 20u);
  EXPECT_EQ(entry.get_start_time_for_r(1), 15u);
  // An index past the last repeat gives 0 instead of throwing, and 0 can also be a real start
  // time, so a caller has to check the range itself. A negative index does throw.
  EXPECT_EQ(entry.get_start_time_for_r(3), 0u);
  EXPECT_THROW(entry.get_start_time_for_r(-1), std::out_of_range);
}

}  // namespace
