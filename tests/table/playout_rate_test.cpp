// The playout-rate answers of the segment lookup: the rate code from the chosen representation's
// maximum playout rate, and that rate itself.
#include <gtest/gtest.h>

#include <string>

#include "table_test_fixture.h"

namespace zavdash::test {
namespace {

std::string rate_attribute(const char* rate) {
  return rate == nullptr ? "" : std::string(" maxPlayoutRate=\"") + rate + "\"";
}

// One video set of one representation; either level may carry @maxPlayoutRate.
std::string rate_mpd(const char* setRate, const char* representationRate) {
  return static_mpd(
      "<BaseURL>http://cdn.example/</BaseURL>" +
      period_with("", "<AdaptationSet mimeType=\"video/mp4\"" + rate_attribute(setRate) +
                          "><SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" "
                          "startNumber=\"1\"/><Representation id=\"v\" bandwidth=\"1000000\"" +
                          rate_attribute(representationRate) + "/></AdaptationSet>"));
}

using PlayoutRateTest = TableTest;

TEST_F(PlayoutRateTest, TheRateCodeIsTheLargestPowerOfTwoNotAboveTheRate) {
  const struct {
    const char* set_rate;
    const char* representation_rate;
    uint32_t code;
    double rate;
  } cases[] = {
      {nullptr, nullptr, 100000, 1.0},  // neither level: 1
      {nullptr, "0.5", 100000, 0.5},    // below 1 the code stays at its least
      {nullptr, "1.99", 100000, 1.99},
      {nullptr, "2", 200000, 2.0},
      {nullptr, "3.9", 200000, 3.9},
      {nullptr, "4", 400000, 4.0},
      {nullptr, "31.5", 1600000, 31.5},
      {nullptr, "64", 6400000, 64.0},
      {nullptr, "1000", 6400000, 1000.0},  // 64 is the largest factor
      {"8", nullptr, 800000, 8.0},         // inherited from the adaptation set
      {"8", "2", 200000, 2.0},             // the representation's own wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set_rate ? c.set_rate : "-") + " / " +
                 (c.representation_rate ? c.representation_rate : "-"));
    ASSERT_EQ(build(rate_mpd(c.set_rate, c.representation_rate)), 0u);
    ASSERT_EQ(media(4500), kLookupOk);
    EXPECT_EQ(lookup_.u4RateCode, c.code);
    EXPECT_DOUBLE_EQ(lookup_.dMaxPlayoutRate, c.rate);
    reopen();
  }
}

}  // namespace
}  // namespace zavdash::test
