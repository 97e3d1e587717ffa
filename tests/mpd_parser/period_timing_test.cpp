#include "mpd_parser/period_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mpd_parser/parsed_mpd.h"
#include "runtime/console_capture.h"

namespace {

using zavdash::test::kVideoSet;
using zavdash::test::mpd_text;

using Timing = std::pair<double, double>;  // start and duration in seconds

const std::string kLive = std::string("profiles=\"") + zavdash::test::kLiveProfile + "\" ";
const std::string kStatic600 = kLive + "type=\"static\" mediaPresentationDuration=\"PT600S\"";
const std::string kDynamic = kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\"";

// Period elements with the given attributes, each with content.
std::string periods(const std::vector<std::string>& attributes) {
  std::string text;
  for (const std::string& a : attributes) text += "<Period " + a + ">" + kVideoSet + "</Period>";
  return text;
}

class PeriodTimingTest : public zavdash::test::ParserTest {
 protected:
  std::vector<Timing> timings() const {
    std::vector<Timing> result;
    for (const auto& period : tree().periods) {
      EXPECT_TRUE(period.start_present() && period.duration_present());
      result.emplace_back(period.start_time, period.duration_time);
    }
    return result;
  }
};

TEST_F(PeriodTimingTest, DerivesWhatTheMpdLeavesOut) {
  const struct {
    const char* name;
    std::string mpd_attributes;
    std::vector<std::string> periods;
    std::vector<Timing> timings;
  } cases[] = {
      {"only Period, start 0", kStatic600, {"start=\"PT0S\""}, {{0, 600}}},
      {"only Period ends with the presentation", kStatic600, {"start=\"PT100S\""}, {{100, 500}}},
      {"only Period after the end has no media", kStatic600, {"start=\"PT700S\""}, {{700, 0}}},
      {"live only Period keeps the total", kDynamic, {"start=\"PT100S\""}, {{100, 310}}},
      {"only Period without times", kStatic600, {""}, {{0, 600}}},
      {"next start ends the Period",
       kStatic600,
       {"start=\"PT0S\"", "start=\"PT300S\""},
       {{0, 300}, {300, 300}}},
      {"durations chain the starts",
       kStatic600,
       {"duration=\"PT10S\"", "duration=\"PT20S\"", ""},
       {{0, 10}, {10, 20}, {30, 570}}},
      {"next Period is the last and has a duration",
       kStatic600,
       {"start=\"PT0S\"", "duration=\"PT100S\""},
       {{0, 500}, {500, 100}}},
      {"last Period after the end has no media",
       kStatic600,
       {"start=\"PT0S\" duration=\"PT700S\"", "start=\"PT700S\""},
       {{0, 700}, {700, 0}}},
      {"look-ahead to a later start",
       kStatic600,
       {"start=\"PT0S\"", "duration=\"PT10S\"", "duration=\"PT20S\"", "start=\"PT100S\""},
       {{0, 70}, {70, 10}, {80, 20}, {100, 500}}},
      {"look-ahead to the total",
       kStatic600,
       {"start=\"PT0S\"", "duration=\"PT10S\"", "duration=\"PT20S\""},
       {{0, 570}, {570, 10}, {580, 20}}},
      {"decimal durations join",
       kStatic600,
       {"start=\"PT0S\" duration=\"PT10.1S\"", "duration=\"PT20.2S\"",
        "start=\"PT30.3S\" duration=\"PT1S\""},
       {{0, 10.1}, {10.1, 20.2}, {30.3, 1}}},
      {"live last Period lasts beyond the total",
       kDynamic,
       {"start=\"PT0S\" duration=\"PT10.5S\"", "duration=\"PT20.7S\"", "start=\"PT31.2S\""},
       {{0, 10.5}, {10.5, 20.7}, {31.2, 325}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(mpd_text(c.mpd_attributes, periods(c.periods))), zavdash::kParsed) << c.name;
    const std::vector<Timing> got = timings();
    ASSERT_EQ(got.size(), c.timings.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.timings[i].first, 1e-9) << c.name << " start " << i;
      EXPECT_NEAR(got[i].second, c.timings[i].second, 1e-9) << c.name << " duration " << i;
    }
  }
}

TEST_F(PeriodTimingTest, RefusesWhatCannotBeResolved) {
  const std::string no_total = kLive + "type=\"dynamic\" mediaPresentationDuration=\"PT0S\"";
  const struct {
    const char* name;
    std::string mpd_attributes;
    std::vector<std::string> periods;
  } cases[] = {
      {"gap",
       kStatic600,
       {"start=\"PT0S\" duration=\"PT10S\"", "start=\"PT12S\" duration=\"PT5S\""}},
      {"gap of a millisecond",
       kStatic600,
       {"start=\"PT0S\" duration=\"PT10S\"", "start=\"PT10.001S\" duration=\"PT5S\""}},
      {"overlap",
       kStatic600,
       {"start=\"PT0S\" duration=\"PT10S\"", "start=\"PT9S\" duration=\"PT5S\""}},
      {"next Period has no times", kStatic600, {"start=\"PT0S\"", ""}},
      {"later Period in the look-ahead has no times",
       kStatic600,
       {"start=\"PT0S\"", "duration=\"PT10S\"", ""}},
      {"only Period without total", no_total, {"start=\"PT0S\" "}},
      {"last Period without total",
       no_total,
       {"start=\"PT0S\" duration=\"PT5S\"", "start=\"PT5S\""}},
      {"next is last without total", no_total, {"start=\"PT0S\"", "duration=\"PT5S\""}},
      {"look-ahead without total",
       no_total,
       {"start=\"PT0S\"", "duration=\"PT5S\"", "duration=\"PT5S\""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse(mpd_text(c.mpd_attributes, periods(c.periods))), zavdash::kParseFailed)
        << c.name;
}

// A static presentation has no time-shift buffer: a SegmentBase that asks for one is refused on
// each level, a live presentation keeps it.
TEST_F(PeriodTimingTest, AStaticMpdRefusesATimeShiftBufferOnASegmentBase) {
  const std::string base = "<SegmentBase timeShiftBufferDepth=\"PT30S\"/>";
  const std::string set_start = "<AdaptationSet mimeType=\"video/mp4\">";
  const std::string rep = "<Representation id=\"v\" bandwidth=\"1\"/>";
  const struct {
    const char* level;
    std::string period;
    const char* refusal;
  } cases[] = {
      {"Period", "<Period>" + base + set_start + rep + "</AdaptationSet></Period>",
       "MPD format is error -- <-1> --"},
      {"AdaptationSet", "<Period>" + set_start + base + rep + "</AdaptationSet></Period>",
       "MPD format is error -- <-2> --"},
      {"Representation",
       "<Period>" + set_start + "<Representation id=\"v\" bandwidth=\"1\">" + base +
           "</Representation></AdaptationSet></Period>",
       "MPD format is error -- <-3> --"},
  };
  for (const auto& c : cases) {
    uint32_t result = zavdash::kParsed;
    const std::string log =
        zavdash::test::console_output_of([&] { result = parse(mpd_text(kStatic600, c.period)); });
    EXPECT_EQ(result, zavdash::kParseFailed) << c.level;
    EXPECT_NE(log.find(std::string("] Fail: all_exceptions: Error:") + c.refusal),
              std::string::npos)
        << c.level;
    EXPECT_EQ(parse(mpd_text(kDynamic, c.period)), zavdash::kParsed) << c.level;
  }
}

TEST_F(PeriodTimingTest, AnXlinkPeriodFollowsThePreviousOne) {
  ASSERT_EQ(parse(mpd_text(kStatic600, periods({"start=\"PT0S\" duration=\"PT10S\""}) +
                                           "<Period xlink:href=\"http://example.com/p.xml\" "
                                           "start=\"PT50S\" duration=\"PT5S\"/>")),
            zavdash::kParsed);
  EXPECT_EQ(timings(), (std::vector<Timing>{{0, 10}, {10, 5}}));
}

TEST_F(PeriodTimingTest, MarksADurationTakenFromTheUpdatePeriod) {
  ASSERT_EQ(parse(mpd_text(kDynamic, periods({"start=\"PT0S\""}))), zavdash::kParsed);
  EXPECT_EQ(timings(), (std::vector<Timing>{{0, 310}}));
  EXPECT_EQ(tree().periods[0].duration_from_total, 1u);

  ASSERT_EQ(parse(mpd_text(kStatic600, periods({"start=\"PT0S\""}))), zavdash::kParsed);
  EXPECT_EQ(tree().periods[0].duration_from_total, 0u);
}

TEST_F(PeriodTimingTest, BoundsTheNumberOfPeriods) {
  const auto mpd = [](size_t count) {
    std::string text = periods({"start=\"PT0S\" duration=\"PT1S\""});
    for (size_t i = 1; i < count; ++i) text += "<Period xlink:href=\"r\" duration=\"PT1S\"/>";
    return mpd_text(kStatic600, text);
  };
  ASSERT_EQ(parse(mpd(zavdash::kMaxPeriodsPerMpd)), zavdash::kParsed);
  EXPECT_EQ(tree().periods.size(), zavdash::kMaxPeriodsPerMpd);
  EXPECT_EQ(parse(mpd(zavdash::kMaxPeriodsPerMpd + 1)), zavdash::kParseFailed);
}

}  // namespace
