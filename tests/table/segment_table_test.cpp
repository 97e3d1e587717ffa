// The segment table end to end: MPD text in a file, the builder's table from it, and the segment
// lookup's answers: the URLs, byte ranges and times that a player fetches.
#include <string>

#include "dash_table/base_url_list.h"
#include "table_test_fixture.h"

namespace zavdash::test {
namespace {

// Declares the prefix of the dvb: attributes below. The trailing space parts it from the attribute
// that follows.
constexpr char kDvbNamespace[] = "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\" ";

// Base URLs a and b at the MPD level, a preferred.
std::string two_priority_mpd() {
  // The smaller dvb:priority value is preferred. Each priority has a single URL, so the weights
  // have nothing to choose between and the order is fixed: a, then b.
  return mpd_text(std::string(kDvbNamespace) + "profiles=\"" + kLiveProfile +
                      "\" type=\"static\" mediaPresentationDuration=\"PT600S\"",
                  "<BaseURL serviceLocation=\"a\" dvb:priority=\"1\" dvb:weight=\"1\">"
                  "http://a.example/</BaseURL><BaseURL serviceLocation=\"b\" "
                  "dvb:priority=\"2\" dvb:weight=\"1\">http://b.example/</BaseURL>" +
                      period_with("", video_set(kNumberTemplate + representation())));
}

using SegmentTableTest = TableTest;

// Each scheme is asked for a time inside a segment, not on its edge, so start_ms shows that the
// lookup goes back to the segment's start. With format tags, 180000 / 90000 gives 2 s segments;
// 4500 ms lies in the one at index 2, so the number is 7 + 2 = 9, padded to 00009. In the
// timeline, r="2" means three segments, up to 6000 ms, and the S without t goes on from there, so
// 6500 ms gets the 1 s segment t_6000.
TEST_F(SegmentTableTest, AddressingSchemesServeTheSegmentThatHoldsTheTime) {
  const struct {
    const char* name;
    std::string set_content;
    uint64_t time_ms;
    uint64_t start_ms;
    uint64_t duration_ms;
    // A range of 0 to 0 stands for a fetch without a byte range.
    Fetch media;
    Fetch init;
  } cases[] = {
      {"template by number",
       kNumberTemplate + representation(),
       4500,
       4000,
       2000,
       {"http://cdn.example/v_3.m4s", 0, 0},
       {"http://cdn.example/v_init.mp4", 0, 0}},
      {"template with format tags",
       "<SegmentTemplate media=\"$RepresentationID$/$Bandwidth$_$Number%05d$.m4s\" "
       "initialization=\"$RepresentationID$/init.mp4\" timescale=\"90000\" "
       "duration=\"180000\" startNumber=\"7\"/>" +
           representation(),
       4500,
       4000,
       2000,
       {"http://cdn.example/v/1000000_00009.m4s", 0, 0},
       {"http://cdn.example/v/init.mp4", 0, 0}},
      {"template with timeline",
       "<SegmentTemplate media=\"t_$Time$.m4s\" initialization=\"t_init.mp4\" "
       "timescale=\"1000\"><SegmentTimeline><S t=\"0\" d=\"2000\" r=\"2\"/><S d=\"1000\"/>"
       "</SegmentTimeline></SegmentTemplate>" +
           representation(),
       6500,
       6000,
       1000,
       {"http://cdn.example/t_6000.m4s", 0, 0},
       {"http://cdn.example/t_init.mp4", 0, 0}},
      // The last SegmentURL of a list lasts to the end of the period, so the middle one is asked.
      {"list with byte ranges",
       representation("<SegmentList timescale=\"1\" duration=\"2\"><Initialization "
                      "sourceURL=\"list.mp4\" range=\"0-99\"/><SegmentURL media=\"list.mp4\" "
                      "mediaRange=\"100-199\"/><SegmentURL media=\"list.mp4\" "
                      "mediaRange=\"200-299\"/><SegmentURL media=\"list.mp4\" "
                      "mediaRange=\"300-399\"/></SegmentList>"),
       2500,
       2000,
       2000,
       {"http://cdn.example/list.mp4", 200, 299},
       {"http://cdn.example/list.mp4", 0, 99}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(build(static_mpd("<BaseURL>http://cdn.example/</BaseURL>" +
                               period_with("", video_set(c.set_content)))),
              0u);
    ASSERT_EQ(media(c.time_ms), kLookupOk);
    EXPECT_EQ(lookup_.u4FindUrl, 1u);
    EXPECT_EQ(lookup_.u8Time, c.start_ms);
    EXPECT_EQ(lookup_.u8DurationMs, c.duration_ms);
    expect_fetch(fetch(), c.media.url.c_str(), c.media.range_start, c.media.range_end);
    // The follow-up names no time or track: it asks for the initialisation that belongs to the
    // media lookup just made, so the order of the two matters.
    ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
    expect_fetch(fetch(), c.init.url.c_str(), c.init.range_start, c.init.range_end);
    // The table is destroyed after each case, so that the next build starts without one.
    EXPECT_EQ(IZavDashPb_Table_destroy(kHandle), 0);
  }
}

// The two ranges adjoin, 0-799 and 800-1999, so one fetch of 0-1999 brings both. The media itself
// is a single file, so even a time of 300 s gets the plain URL without a range.
TEST_F(SegmentTableTest, SegmentBaseFetchesTheInitialisationAndIndexTogetherFromTheBaseUrl) {
  ASSERT_EQ(build(static_mpd(
                "<BaseURL>http://cdn.example/</BaseURL>" +
                period_with("", video_set(representation(
                                    "<BaseURL>video.mp4</BaseURL><SegmentBase "
                                    "indexRange=\"800-1999\"><Initialization range=\"0-799\"/>"
                                    "</SegmentBase>"))))),
            0u);
  ASSERT_EQ(media(300000), kLookupOk);
  expect_fetch(fetch(), "http://cdn.example/video.mp4", 0, 0);
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  expect_fetch(fetch(), "http://cdn.example/video.mp4", 0, 1999);
  // The index travels in the initialisation range: there is no fetch of its own.
  ASSERT_EQ(follow_up(kLookupIndexUrl), kLookupOk);
  // The lookup succeeds and yet finds no URL, so a caller has to read u4FindUrl as well as the
  // result.
  EXPECT_EQ(lookup_.u4FindUrl, 0u);
}

// The MPD gives root/, the period p1/ and the adaptation set video/, and the template's name comes
// last. The initialisation URL must go through the same levels as the media URL.
TEST_F(SegmentTableTest, BaseUrlsOfEachLevelJoinEndToEnd) {
  ASSERT_EQ(build(static_mpd("<BaseURL>http://cdn.example/root/</BaseURL>" +
                             period_with("", "<BaseURL>p1/</BaseURL>" +
                                                 video_set("<BaseURL>video/</BaseURL>" +
                                                           kNumberTemplate + representation())))),
            0u);
  ASSERT_EQ(media(0), kLookupOk);
  expect_fetch(fetch(), "http://cdn.example/root/p1/video/v_1.m4s", 0, 0);
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  expect_fetch(fetch(), "http://cdn.example/root/p1/video/v_init.mp4", 0, 0);
}

TEST_F(SegmentTableTest, TwoPeriodsAndATimePastTheFirstPeriodsLastSegment) {
  // The first period's timeline covers 6 s of its 10 s.
  const std::string first =
      period_with("id=\"one\" start=\"PT0S\" duration=\"PT10S\"",
                  "<BaseURL>one/</BaseURL>" +
                      video_set("<SegmentTemplate media=\"one_$Time$.m4s\" timescale=\"1000\">"
                                "<SegmentTimeline><S t=\"0\" d=\"2000\" r=\"2\"/></SegmentTimeline>"
                                "</SegmentTemplate>" +
                                representation()));
  // This period starts at 10 s and numbers its own segments from 1, so 15000 ms is 5 s into it and
  // gets v_3, which starts at 14000 ms.
  const std::string second =
      period_with("id=\"two\" start=\"PT10S\"",
                  "<BaseURL>two/</BaseURL>" + video_set(kNumberTemplate + representation()));
  ASSERT_EQ(build(static_mpd("<BaseURL>http://cdn.example/</BaseURL>" + first + second)), 0u);
  // 5999 ms is the last millisecond that the first timeline covers. From 6000 ms on no segment of
  // that period holds the time, so the request moves to the start of the second period, 10000 ms,
  // though the first lasts until then.
  const struct {
    uint64_t time_ms;
    uint64_t start_ms;
    const char* key;
    const char* url;
  } cases[] = {
      {5999, 4000, "0-0-0", "http://cdn.example/one/one_4000.m4s"},
      {6000, 10000, "1-0-0", "http://cdn.example/two/v_1.m4s"},
      {15000, 14000, "1-0-0", "http://cdn.example/two/v_3.m4s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time_ms);
    ASSERT_EQ(media(c.time_ms), kLookupOk);
    EXPECT_EQ(lookup_.u8Time, c.start_ms);
    EXPECT_STREQ(lookup_.au1Key, c.key);
    expect_fetch(fetch(), c.url, 0, 0);
  }
}

// A failure is reported with the full URL of the segment, and the table finds the base URL that it
// came from. The result is 0 while another base URL is left to take over and 1 when none is.
TEST_F(SegmentTableTest, FailoverMovesTheFollowingRequestsToTheNextPriority) {
  ASSERT_EQ(build(two_priority_mpd()), 0u);
  ASSERT_EQ(media(2000), kLookupOk);
  expect_fetch(fetch(), "http://a.example/v_2.m4s", 0, 0);

  EXPECT_EQ(IZavDashPb_Table_handleBaseUrl(kHandle, "http://a.example/v_2.m4s"), 0u);
  EXPECT_STREQ(IZavDashPb_Table_GetHeadBaseUrl(kHandle), "http://b.example/");
  // The same time is asked again: the segment stays v_2 and only the host changes. The
  // initialisation URL moves with it.
  ASSERT_EQ(media(2000), kLookupOk);
  expect_fetch(fetch(), "http://b.example/v_2.m4s", 0, 0);
  ASSERT_EQ(follow_up(kLookupInitUrl), kLookupOk);
  expect_fetch(fetch(), "http://b.example/v_init.mp4", 0, 0);

  // The last one failing leaves nothing to fail over to.
  EXPECT_EQ(IZavDashPb_Table_handleBaseUrl(kHandle, "http://b.example/v_2.m4s"), 1u);
}

// The update carries the very same document, with a still preferred in it, so only the remembered
// failure can make b the answer.
TEST_F(SegmentTableTest, FailedBaseUrlsStayFailedAcrossAnUpdate) {
  ASSERT_EQ(build(two_priority_mpd()), 0u);
  ASSERT_EQ(IZavDashPb_Table_handleBaseUrl(kHandle, "http://a.example/v_1.m4s"), 0u);
  ASSERT_EQ(update(two_priority_mpd()), 0u);
  ASSERT_EQ(media(0), kLookupOk);
  expect_fetch(fetch(), "http://b.example/v_1.m4s", 0, 0);

  // An update that offers only failed URLs is refused; the old table stays, still without a URL
  // to compose segments from.
  ASSERT_EQ(IZavDashPb_Table_handleBaseUrl(kHandle, "http://b.example/v_1.m4s"), 1u);
  EXPECT_EQ(update(two_priority_mpd()), 1u);
  // Without a head base URL the period is still found but no segment can be composed, hence
  // kLookupNoSegment here and not kLookupNoPeriod.
  EXPECT_EQ(IZavDashPb_Table_GetHeadBaseUrl(kHandle), nullptr);
  EXPECT_EQ(media(2000), kLookupNoSegment);
}

// The first text breaks off inside a tag; the second is complete and is refused for its profile
// alone. Both leave nothing to look up, so the lookup answers kLookupNoPeriod, and destroying the
// handle still returns 0.
TEST_F(SegmentTableTest, BadDocumentsGiveTheGlueResult) {
  const struct {
    const char* name;
    std::string text;
    uint32_t result;
  } cases[] = {
      {"not XML", "<MPD profiles=", PARSER_GLUE_PARSE_FAILED},
      {"unknown profile",
       mpd_text("profiles=\"urn:example:other\" mediaPresentationDuration=\"PT60S\"",
                period_with("", kVideoSet)),
       PARSER_GLUE_PROFILE_REFUSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(build(c.text), c.result);
    EXPECT_EQ(media(0), kLookupNoPeriod);
    EXPECT_EQ(IZavDashPb_Table_destroy(kHandle), 0);
  }
}

// A refresh that cannot be parsed must not interrupt playback: the lookup goes on answering from
// the table built before, with the same segment and start time.
TEST_F(SegmentTableTest, FailedUpdateLeavesTheOldTablePlaying) {
  ASSERT_EQ(build(static_mpd("<BaseURL>http://cdn.example/</BaseURL>" +
                             period_with("", video_set(kNumberTemplate + representation())))),
            0u);
  EXPECT_EQ(update("<MPD profiles="), PARSER_GLUE_PARSE_FAILED);
  ASSERT_EQ(media(4500), kLookupOk);
  EXPECT_EQ(lookup_.u8Time, 4000u);
  expect_fetch(fetch(), "http://cdn.example/v_3.m4s", 0, 0);

  // A good update afterwards replaces it.
  ASSERT_EQ(update(static_mpd("<BaseURL>http://new.example/</BaseURL>" +
                              period_with("", video_set(kNumberTemplate + representation())))),
            0u);
  // The same time now gives the new host, which shows that the failed update did not block the
  // later one.
  ASSERT_EQ(media(4500), kLookupOk);
  expect_fetch(fetch(), "http://new.example/v_3.m4s", 0, 0);
}

}  // namespace
}  // namespace zavdash::test
