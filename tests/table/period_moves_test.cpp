// Where the lookup moves a request before it serves it: to the begin time, into the first
// period, past periods without the request's tracks, and across periods when the player seeks.
#include <string>

#include "table_test_fixture.h"

namespace zavdash::test {
namespace {

using PeriodMovesTest = TableTest;

// No startNumber is given, so each period numbers its segments from 1. With 2 s segments, number n
// starts (n - 1) * 2 s after its period does.
std::string numbered_video(const std::string& prefix) {
  return video_set("<SegmentTemplate media=\"" + prefix + "_$Number$.m4s\" duration=\"2\"/>" +
                   representation());
}

// A period of thumbnails only has no track that a player request can ask for.
std::string thumbnails_only() {
  return "<AdaptationSet contentType=\"image\" mimeType=\"image/jpeg\"><SegmentTemplate "
         "media=\"t_$Number$.jpg\" duration=\"10\"/><Representation id=\"t\" "
         "bandwidth=\"10000\"/></AdaptationSet>";
}

// This period does have a track for the player, only not the video that the requests here look
// for.
std::string audio_only() {
  return "<AdaptationSet mimeType=\"audio/mp4\" lang=\"en\"><SegmentTemplate "
         "media=\"a_$Number$.m4s\" duration=\"2\"/><Representation id=\"a\" "
         "bandwidth=\"128000\"/></AdaptationSet>";
}

// In the first case the 100 ms asked for becomes the begin time, 5000 ms. That falls in the third
// segment, 4000 to 6000 ms, so the lookup reports 4000 and not 5000. In the other cases the
// request lands on the start of a period and gets that period's segment 1.
TEST_F(PeriodMovesTest, RequestsMoveToWherePlaybackCanStart) {
  const std::string base = "<BaseURL>http://cdn.example/</BaseURL>";
  const struct {
    const char* name;
    std::string periods;
    uint64_t begin_ms;
    uint64_t time_ms;
    uint64_t start_ms;
    // The key's first number is the index of the period that serves the request: "1-0-0" means
    // that the first period was passed over.
    const char* key;
    const char* url;
  } cases[] = {
      {"not before the begin time", period_with("", numbered_video("v")), 5000, 100, 4000, "0-0-0",
       "http://cdn.example/v_3.m4s"},
      {"not before the first period", period_with("start=\"PT30S\"", numbered_video("v")), 0, 0,
       30000, "0-0-0", "http://cdn.example/v_1.m4s"},
      {"past an empty period",
       period_with("start=\"PT0S\" duration=\"PT60S\"", thumbnails_only()) +
           period_with("start=\"PT60S\"", numbered_video("v")),
       0, 30000, 60000, "1-0-0", "http://cdn.example/v_1.m4s"},
      {"past a period without the track type",
       period_with("start=\"PT0S\" duration=\"PT60S\"", audio_only()) +
           period_with("start=\"PT60S\"", numbered_video("v")),
       0, 30000, 60000, "1-0-0", "http://cdn.example/v_1.m4s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(build(static_mpd(base + c.periods)), 0u);
    // The begin time has to be in place before the lookup that it moves.
    IZavDashPb_Table_set_Time(kHandle, c.begin_ms, 1);
    ASSERT_EQ(media(c.time_ms), kLookupOk);
    EXPECT_EQ(lookup_.u8Time, c.start_ms);
    EXPECT_STREQ(lookup_.au1Key, c.key);
    EXPECT_EQ(url(), c.url);
    reopen();
  }
}

TEST_F(PeriodMovesTest, SeeksAcrossPeriodsServeTheSegmentOfEachPeriod) {
  // Periods a and b have no duration, so each one ends where the next starts. Period c states its
  // own, which puts the end of the stream at 30 s.
  ASSERT_EQ(build(static_mpd(
                "<BaseURL>http://cdn.example/</BaseURL>" +
                period_with("id=\"a\" start=\"PT0S\"", numbered_video("a")) +
                period_with("id=\"b\" start=\"PT10S\"", numbered_video("b")) +
                period_with("id=\"c\" start=\"PT20S\" duration=\"PT10S\"", numbered_video("c")))),
            0u);
  // Times are on the presentation's clock, numbers count within the period: 25000 ms is 5 s into
  // c, so c_3 serves it, from 20000 + 4000 ms. 9999 ms is the last millisecond of a, and still
  // belongs to a_5.
  const struct {
    uint64_t time_ms;
    uint64_t start_ms;
    const char* key;
    const char* url;
  } seeks[] = {
      {1000, 0, "0-0-0", "http://cdn.example/a_1.m4s"},
      {25000, 24000, "2-0-0", "http://cdn.example/c_3.m4s"},
      {5000, 4000, "0-0-0", "http://cdn.example/a_3.m4s"},
      {15000, 14000, "1-0-0", "http://cdn.example/b_3.m4s"},
      {9999, 8000, "0-0-0", "http://cdn.example/a_5.m4s"},
  };
  // All seeks run on one table without a reopen, so each starts from the period where the one
  // before it ended, forwards as well as backwards.
  for (const auto& seek : seeks) {
    SCOPED_TRACE(seek.time_ms);
    ASSERT_EQ(media(seek.time_ms), kLookupOk);
    EXPECT_EQ(lookup_.u8Time, seek.start_ms);
    EXPECT_STREQ(lookup_.au1Key, seek.key);
    EXPECT_EQ(url(), seek.url);
  }
  // The end of the last period ends the stream.
  EXPECT_EQ(media(30001), kLookupNoPeriod);
}

}  // namespace
}  // namespace zavdash::test
