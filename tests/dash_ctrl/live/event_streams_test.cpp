// The event streams of a playback as the application sees them: text tracks announced once and
// withdrawn, MPD events delivered once, and the DVB parental rating of a period decided against
// the age and region given at Open.
#include "dash_ctrl/live/event_streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/control_messages.h"
#include "dash_ctrl/player/entry_playback_fixture.h"
#include "zavdash/app_events.h"

namespace zavdash::test {
namespace {

// The segment duration carries no timescale, so it counts in seconds: a period of 4 s with this
// set holds two segments of 2 s.
constexpr char kVideoSet[] =
    "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate media=\"v_$Number$.m4s\" "
    "initialization=\"v_init.mp4\" duration=\"2\" startNumber=\"1\"/>"
    "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet>";

// The two periods of 4 s add up to the 8 s in mediaPresentationDuration, so a change to one
// duration needs the others to follow. Both arguments go in as raw XML, and callers put an
// EventStream ahead of the adaptation sets, the order the DASH schema asks for.
std::string presentation(const std::string& first_period, const std::string& second_period) {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">"
         "<Period id=\"p0\" duration=\"PT4S\">" +
         first_period +
         "</Period>"
         "<Period id=\"p1\" duration=\"PT4S\">" +
         second_period + "</Period></MPD>";
}

// An EventStream whose one event lasts from 1 s to 3 s.
std::string example_events(const std::string& value_attribute) {
  // The argument is the whole attribute, such as value="1", and not just its text, so an empty
  // string gives a stream with no value attribute at all.
  return "<EventStream schemeIdUri=\"urn:example:events\" " + value_attribute +
         " timescale=\"1\"><Event presentationTime=\"1\" duration=\"2\" id=\"5\">hello</Event>"
         "</EventStream>";
}

// A DVB rating stream with the given age and, when not empty, region.
std::string rating_events(int age, const std::string& region) {
  // The rating is XML carried as the text of the Event. Its angle brackets are escaped so that the
  // MPD parser hands it over as characters instead of child elements. The age ends the href: 15
  // gives urn:dvb:iptv:rating:2014:15.
  std::string guidance =
      "&lt;ParentalGuidance&gt;&lt;mpeg7:ParentalRating "
      "href=\"urn:dvb:iptv:rating:2014:" +
      std::to_string(age) + "\"/&gt;";
  // An empty region leaves the element out, which makes a rating without a region rather than one
  // with a blank region.
  if (!region.empty()) guidance += "&lt;mpeg7:Region&gt;" + region + "&lt;/mpeg7:Region&gt;";
  guidance += "&lt;/ParentalGuidance&gt;";
  return "<EventStream schemeIdUri=\"urn:dvb:iptv:cpm:2014\"><Event>" + guidance +
         "</Event></EventStream>";
}

// Before play the current ids are the table's preset ones, of the first period.
class EventStreamsTest : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    playback().hanle_status = kStatusOpenDone;
  }

  // Holds the controller mutex for just this call, so a test can read the playback record or build
  // another table afterwards without still holding it.
  static uint32_t mpd_events() {
    ControllerLock lock("test");
    return DashPb_Handle_EventStream(kPlaybackHandle);
  }
  // Takes a zero-based period index, so 1 means p1. It lets a test move on to the second period
  // without playing through the first.
  static uint32_t mpd_events_of_period(uint32_t period) {
    ControllerLock lock("test");
    return handle_mpd_event_stream_of_period(kPlaybackHandle, period);
  }
  // Events carry their record as a 64-bit datum. Going through uintptr_t keeps the conversion well
  // defined where pointers are narrower than that.
  static uint64_t address(const void* record) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
  }
};

TEST_F(EventStreamsTest, AnnouncesTheMpdEventStreamOnceAndWithdrawsItWithThePeriod) {
  build(presentation(example_events("value=\"1\"") + kVideoSet, kVideoSet));
  EXPECT_EQ(mpd_events(), kEventStreamsAllowed);
  // A repeated call for the same period must still be allowed but add no second announcement,
  // which the single event expected below shows.
  EXPECT_EQ(mpd_events(), kEventStreamsAllowed);
  ASSERT_EQ(heard_events(), std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD});
  EXPECT_EQ(heard()[0].second, address(&playback().mpd_texttrack));
  EXPECT_STREQ(playback().mpd_texttrack.DispatchType, "urn:example:events 1");
  EXPECT_EQ(playback().mpd_texttrack.kind, kEventTextTrackKind);
  EXPECT_EQ(playback().mpd_texttrack.Mode, kEventTextTrackMode);

  // The second period has no EventStream, so entering it withdraws the track. The removal names
  // the same record as the announcement did, and that record is blank afterwards.
  EXPECT_EQ(mpd_events_of_period(1), kEventStreamsAllowed);
  ASSERT_EQ(heard_events(), (std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD,
                                                   IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_REMOVE}));
  EXPECT_EQ(heard()[1].second, address(&playback().mpd_texttrack));
  EXPECT_EQ(playback().mpd_event_flag, 0);
  EXPECT_STREQ(playback().mpd_texttrack.DispatchType, "");
}

// The scheme has 18 characters and the space makes 19, so a value of 108 gives 127 characters, or
// 128 bytes with the terminator, and fits. A value of 109 is one too long, and the result is then
// an empty string, not a shortened one.
TEST_F(EventStreamsTest, DispatchTypeLeavesOutAMissingValueAndATextThatDoesNotFit) {
  const struct {
    std::string value_attribute;
    std::string expected;
  } cases[] = {
      {"", "urn:example:events"},
      {"value=\"" + std::string(108, 'x') + "\"", "urn:example:events " + std::string(108, 'x')},
      {"value=\"" + std::string(109, 'x') + "\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value_attribute);
    // All cases share one handle, so the earlier table goes before the next is built. The track
    // record is zeroed too, or the last case, which expects an empty text, could read what the
    // case before it left.
    IZavDashPb_Table_destroy(kPlaybackHandle);
    std::memset(&playback().mpd_texttrack, 0, sizeof(playback().mpd_texttrack));
    build(presentation(example_events(c.value_attribute) + kVideoSet, kVideoSet));
    mpd_events();
    EXPECT_EQ(std::string(playback().mpd_texttrack.DispatchType), c.expected);
  }
}

TEST_F(EventStreamsTest, DeliversADueMpdEventOnce) {
  build(presentation(example_events("value=\"1\"") + kVideoSet, kVideoSet));
  mpd_events();
  // Tx is in milliseconds, so 1500 lies inside the event's span of 1000 to 3000. The second check
  // runs at the same position and must not deliver the event again.
  playback().Tx = 1500;
  handle_stream_event_check_message(kPlaybackHandle);
  handle_stream_event_check_message(kPlaybackHandle);
  EXPECT_EQ(heard_events(), (std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD,
                                                   IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT}));
}

TEST_F(EventStreamsTest, OneInbandTextTrackStandsForTheSameStreamInVideoAndAudio) {
  const std::string inband = "<InbandEventStream schemeIdUri=\"urn:example:emsg\" value=\"7\"/>";
  build(presentation("<AdaptationSet mimeType=\"video/mp4\">" + inband +
                         "<SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\"/>"
                         "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet>"
                         "<AdaptationSet mimeType=\"audio/mp4\">" +
                         inband +
                         "<SegmentTemplate media=\"a_$Number$.m4s\" duration=\"2\"/>"
                         "<Representation id=\"a\" bandwidth=\"128000\"/></AdaptationSet>",
                     kVideoSet));
  {
    ControllerLock lock("test");
    EXPECT_EQ(DashPb_Handle_inbandEventStream(kPlaybackHandle), kEventStreamsAllowed);
    EXPECT_EQ(DashPb_Handle_inbandEventStream(kPlaybackHandle), kEventStreamsAllowed);
  }
  EXPECT_EQ(heard_events(), std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD});
  EXPECT_STREQ(playback().inband_texttracks[0].DispatchType, "urn:example:emsg 7");
  // The audio set repeats the scheme and value of the video set, so it shares slot 0 and the
  // second slot stays unused.
  EXPECT_EQ(playback().inband_texttrack[1], 0);
  EXPECT_STREQ(playback().inband_texttracks[1].DispatchType, "");
}

// In these cases the age given at Open must be above the rating's: 18 against 18 is refused, 18
// against 15 passes, and 0 is refused. Regions count only when both sides name one, so FR against
// GB is refused despite a sufficient age, while a region on one side alone leaves the decision to
// the age.
TEST_F(EventStreamsTest, ParentalRatingIsDecidedByAgeAndRegionAndFailsClosed) {
  const struct {
    uint32_t open_age;
    const char* open_region;
    int rating_age;
    const char* rating_region;
    bool allowed;
  } cases[] = {
      {18, "", 18, "", false},    {18, "", 15, "", true},      {0, "", 15, "", false},
      {18, "GB", 15, "GB", true}, {18, "FR", 15, "GB", false}, {18, "", 15, "GB", true},
      {18, "FR", 15, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.open_age) + c.open_region + " against " +
                 std::to_string(c.rating_age) + c.rating_region);
    IZavDashPb_Table_destroy(kPlaybackHandle);
    build(presentation(rating_events(c.rating_age, c.rating_region) + kVideoSet, kVideoSet));
    playback().parental_age = c.open_age;
    // Clearing first and copying at most one byte less than the field keeps the region terminated,
    // with nothing left of a longer one from an earlier case.
    std::memset(playback().parental_region, 0, sizeof(playback().parental_region));
    std::memcpy(playback().parental_region, c.open_region,
                strnlen(c.open_region, sizeof(playback().parental_region) - 1));
    EXPECT_EQ(mpd_events(), c.allowed ? kEventStreamsAllowed : kMpdEventRatingRefused);
    const IZAV_DASH_PB_PARENTAL_INFO_T& info = playback().parental_rating_info;
    // The rating is recorded whether or not it is allowed; the two outcomes differ in
    // parental_denied.
    EXPECT_EQ(info.parental_rating_present, 1u);
    EXPECT_EQ(info.parental_denied, c.allowed ? 0 : 1);
    EXPECT_EQ(info.rating.rating_age, static_cast<uint32_t>(c.rating_age));
  }
  EXPECT_TRUE(heard().empty()) << "a rating stream is no text track";
}

TEST_F(EventStreamsTest, ARatingDoesNotSurviveIntoAnUnratedPeriod) {
  build(presentation(rating_events(18, "") + kVideoSet, example_events("value=\"1\"") + kVideoSet));
  playback().parental_age = 12;
  // The refusal has to be in place first, since the zeros expected after the period change would
  // prove nothing about a record that was never filled.
  ASSERT_EQ(mpd_events(), kMpdEventRatingRefused);
  ASSERT_EQ(playback().parental_rating_info.parental_denied, 1);
  EXPECT_EQ(mpd_events_of_period(1), kEventStreamsAllowed);
  EXPECT_EQ(playback().parental_rating_info.parental_rating_present, 0u);
  EXPECT_EQ(playback().parental_rating_info.parental_denied, 0);
}

}  // namespace
}  // namespace zavdash::test
