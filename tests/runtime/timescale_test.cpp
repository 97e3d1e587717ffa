#include "runtime/timescale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zavdash::test {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
// A 2026 epoch time at the finest common timescale: its product by 1000 overflows 64 bits.
constexpr uint32_t kFineTimescale = 10'000'000;
constexpr uint64_t kEpochUnits = 1'767'000'000ull * kFineTimescale + 1'234'567;

TEST(TimescaleTest, UnitsToMillisecondsIsExactAndClamps) {
  struct Case {
    uint64_t units;
    uint32_t timescale;
    uint64_t ms;
  } const cases[] = {
      {0, 1, 0},
      {4, 1, 4000},
      {1001, 1000, 1001},
      {89, 90, 988},  // truncates
      {kEpochUnits, kFineTimescale, 1'767'000'000'123ull},
      {kMax, 1, kMax},     // the result does not fit
      {kMax, 1000, kMax},  // fits exactly
      {kMax, 0xFFFFFFFFu, 4'294'967'297'000ull},
      {5, 0, 0},  // refused by the callers; never a division by zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timescale_to_ms(c.units, c.timescale), c.ms) << c.units << " / " << c.timescale;
  }
}

TEST(TimescaleTest, MillisecondsToUnitsIsTheInverse) {
  EXPECT_EQ(ms_to_timescale(1'767'000'000'123ull, kFineTimescale), 17'670'000'001'230'000ull);
  EXPECT_EQ(ms_to_timescale(999, 90), 89u);
  EXPECT_EQ(ms_to_timescale(kMax, kFineTimescale), kMax);
  EXPECT_EQ(ms_to_timescale(kMax, 1000), kMax);
  EXPECT_EQ(timescale_to_seconds(kEpochUnits, kFineTimescale), 1'767'000'000u);
  EXPECT_EQ(timescale_to_seconds(5, 0), 0u);
}

TEST(TimescaleTest, SecondsToUnitsTruncateOrRoundHalfUpAndClamp) {
  struct Case {
    double seconds;
    uint32_t timescale;
    uint64_t truncated;
    uint64_t rounded;
  } const cases[] = {
      {10.5, 1000, 10500, 10500},
      {2.5, 1, 2, 3},
      {2.4, 1, 2, 2},
      {-1.0, 1000, 0, 0},
      {0.0604, 1000, 60, 60},
      {1e30, 1, kMax, kMax},
      {std::nan(""), 1000, 0, 0},
      {1.767e9, kFineTimescale, 17'670'000'000'000'000ull, 17'670'000'000'000'000ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seconds_to_timescale(c.seconds, c.timescale), c.truncated) << c.seconds;
    EXPECT_EQ(seconds_to_timescale_rounded(c.seconds, c.timescale), c.rounded) << c.seconds;
  }
}

TEST(TimescaleTest, SaturatingAdd) {
  EXPECT_EQ(saturating_add(1, 2), 3u);
  EXPECT_EQ(saturating_add(kMax - 1, 1), kMax);
  EXPECT_EQ(saturating_add(kMax, 1), kMax);
}

}  // namespace
}  // namespace zavdash::test
