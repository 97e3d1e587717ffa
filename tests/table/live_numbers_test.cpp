// The $Number$ that live SegmentTemplate requests are given: at the first request of a playback,
// after an MPD update, and when the playback crosses or seeks across periods.
#include <string>

#include "table_test_fixture.h"

namespace zavdash::test {
namespace {

using LiveNumbersTest = TableTest;

// 2024-01-01T00:00:00Z, the availability start of every live MPD here.
constexpr uint64_t kAvailableS = 1704067200;

std::string numbered_video(const std::string& prefix, int start_number) {
  return video_set("<SegmentTemplate media=\"" + prefix + "_$Number$.m4s\" duration=\"2\" " +
                   "startNumber=\"" + std::to_string(start_number) + "\"/>" + representation());
}

// A live MPD with `attributes` beside its availability start; one period of segments from 5
// unless `periods` are given.
std::string live_mpd(const std::string& attributes,
                     const std::string& periods = period_with("id=\"a\" start=\"PT0S\"",
                                                              numbered_video("v", 5))) {
  return mpd_text(std::string("profiles=\"") + kLiveProfile +
                      "\" type=\"dynamic\" availabilityStartTime=\"2024-01-01T00:00:00Z\" "
                      "minimumUpdatePeriod=\"PT10S\" " +
                      attributes,
                  "<BaseURL>http://cdn.example/</BaseURL>" + periods);
}

const std::string kDepth30s = "timeShiftBufferDepth=\"PT30S\"";

TEST_F(LiveNumbersTest, TheFirstRequestIsNeverNumberedBelowTheStartNumber) {
  const struct {
    uint64_t since_available_s;
    uint64_t time_ms;
    const char* url;
  } cases[] = {
      {0, 0, "http://cdn.example/v_5.m4s"},
      {10, 10000, "http://cdn.example/v_10.m4s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time_ms);
    ASSERT_EQ(build(live_mpd(kDepth30s)), 0u);
    ASSERT_EQ(media(c.time_ms, Play{kAvailableS + c.since_available_s, true}), kLookupOk);
    EXPECT_EQ(url(), c.url);
    reopen();
  }
}

TEST_F(LiveNumbersTest, AfterAnUpdateTheNumberFollowsTheRequestUnlessItFellOutOfTheWindow) {
  const struct {
    const char* name;
    std::string depth;
    uint64_t since_available_s;  // at the request after the update
    uint64_t time_ms;
    const char* url;
  } cases[] = {
      {"the same time keeps its number", kDepth30s, 12, 12000, "http://cdn.example/v_11.m4s"},
      {"near the live point the time counts", kDepth30s, 20, 14000, "http://cdn.example/v_12.m4s"},
      // At 90 s the segment from 90 s is still being made: the live edge is the one before
      // the lead of the clock.
      {"behind the window the live edge counts", kDepth30s, 90, 14000,
       "http://cdn.example/v_48.m4s"},
      {"the same time behind the window moves on too", kDepth30s, 90, 12000,
       "http://cdn.example/v_48.m4s"},
      {"without a window the time counts", "", 90, 14000, "http://cdn.example/v_12.m4s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(build(live_mpd(c.depth)), 0u);
    ASSERT_EQ(media(10000, Play{kAvailableS + 10, true}), kLookupOk);
    EXPECT_EQ(url(), "http://cdn.example/v_10.m4s");
    ASSERT_EQ(media(12000, Play{kAvailableS + 12}), kLookupOk);
    EXPECT_EQ(url(), "http://cdn.example/v_11.m4s");

    ASSERT_EQ(update(live_mpd(c.depth)), 0u);
    ASSERT_EQ(media(c.time_ms, Play{kAvailableS + c.since_available_s}), kLookupOk);
    EXPECT_EQ(url(), c.url);
    reopen();
  }
}

TEST_F(LiveNumbersTest, ThePeriodChangeStartsAtTheLivePointAndASeekBackAtItsTime) {
  ASSERT_EQ(build(live_mpd("timeShiftBufferDepth=\"PT100S\"",
                           period_with("id=\"a\" start=\"PT0S\"", numbered_video("v", 5)) +
                               period_with("id=\"b\" start=\"PT200S\"", numbered_video("w", 1)))),
            0u);
  const struct {
    const char* name;
    uint64_t time_ms;
    Play play;
    const char* key;
    const char* url;
  } requests[] = {
      {"first request", 196000, {kAvailableS + 198, true}, "0-0-0", "http://cdn.example/v_103.m4s"},
      {"next request", 198000, {kAvailableS + 199}, "0-0-0", "http://cdn.example/v_104.m4s"},
      {"into the next period", 200000, {kAvailableS + 201}, "1-0-0", "http://cdn.example/w_1.m4s"},
      {"seek back",
       60000,
       {kAvailableS + 201, false, true},
       "0-0-0",
       "http://cdn.example/v_35.m4s"},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(media(r.time_ms, r.play), kLookupOk);
    EXPECT_STREQ(lookup_.au1Key, r.key);
    EXPECT_EQ(url(), r.url);
  }
}

// Into a new period the numbers go on from its first segment while that is in the window; the
// live point would skip what was made since the period began.
TEST_F(LiveNumbersTest, APeriodChangeGoesOnFromTheNewPeriodsFirstSegment) {
  const struct {
    const char* depth;
    const char* url;
  } cases[] = {
      {"timeShiftBufferDepth=\"PT100S\"", "http://cdn.example/w_1.m4s"},
      // It has left it: the newest segment made whole, not the one that holds 207 s.
      {"timeShiftBufferDepth=\"PT4S\"", "http://cdn.example/w_2.m4s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    reopen();
    ASSERT_EQ(build(live_mpd(c.depth,
                             period_with("id=\"a\" start=\"PT0S\"", numbered_video("v", 5)) +
                                 period_with("id=\"b\" start=\"PT200S\"", numbered_video("w", 1)))),
              0u);
    ASSERT_EQ(media(198000, {kAvailableS + 199, true}), kLookupOk);
    ASSERT_EQ(media(200000, {kAvailableS + 207}), kLookupOk);
    EXPECT_STREQ(lookup_.au1Key, "1-0-0");
    EXPECT_EQ(url(), c.url);
  }
}

// A numbered timeline starts at its newest segment, and past its end waits for the next MPD
// rather than handing out its last segment again.
TEST_F(LiveNumbersTest, ANumberedTimelineEndsWithItsNewestSegment) {
  const std::string timeline =
      "<SegmentTemplate media=\"v_$Number$.m4s\" timescale=\"1\" startNumber=\"5\">"
      "<SegmentTimeline><S t=\"100\" d=\"2\" r=\"2\"/></SegmentTimeline></SegmentTemplate>";
  ASSERT_EQ(build(live_mpd(kDepth30s, period_with("id=\"a\" start=\"PT0S\"",
                                                  video_set(timeline + representation())))),
            0u);
  ASSERT_EQ(media(0, {kAvailableS + 107, true}), kLookupOk);
  EXPECT_EQ(url(), "http://cdn.example/v_7.m4s");
  EXPECT_NE(media(106000, {kAvailableS + 108}), kLookupOk);
}

}  // namespace
}  // namespace zavdash::test
