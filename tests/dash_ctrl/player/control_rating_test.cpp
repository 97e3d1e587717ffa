// The bit-rate change message when the new representation carries a DVB parental rating that the
// age given at Open refuses: the application hears the playback error before the playback is
// torn down.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/control_messages.h"
#include "dash_ctrl/player/entry_playback_fixture.h"
#include "zavdash/app_events.h"

namespace zavdash::test {
namespace {

// Builds an MPD whose Period carries the given age as a parental rating. The rating markup is
// entity-escaped, so an XML parser hands it over as the text of the Event, not as child elements.
// The age ends the href: 18 gives urn:dvb:iptv:rating:2014:18.
std::string rated_presentation(int rating_age) {
  const std::string rating =
      "<EventStream schemeIdUri=\"urn:dvb:iptv:cpm:2014\"><Event>&lt;ParentalGuidance&gt;"
      "&lt;mpeg7:ParentalRating href=\"urn:dvb:iptv:rating:2014:" +
      std::to_string(rating_age) + "\"/&gt;&lt;/ParentalGuidance&gt;</Event></EventStream>";
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">" +
         rating +
         "<AdaptationSet mimeType=\"video/mp4\">"
         "<InbandEventStream schemeIdUri=\"urn:dvb:iptv:cpm:2014\" value=\"1\"/>"
         "<SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" startNumber=\"1\"/>"
         "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet></Period></MPD>";
}

// One rating against one age given at Open. The heard pairs are an event code and its value, in
// order of arrival; used_after is the slot's hanle_used once the message is handled, 0 when the
// playback was released.
struct RatingCase {
  const char* name;
  int rating_age;
  uint32_t open_age;
  std::vector<std::pair<uint32_t, uint64_t>> heard;
  uint8_t used_after;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const RatingCase& c, std::ostream* out) { *out << c.name; }

class BitrateChangeRatingTest : public PlaybackFixture,
                                public ::testing::WithParamInterface<RatingCase> {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    // Before play the current ids are the table's preset ones; without a player the release
    // has no back-end to close.
    playback().hanle_status = kStatusOpenDone;
    playback().pbHandle = 0;
    // Messages for a slot are dropped until its open message is taken, so the playback starts past
    // that point.
    playback().open_message_taken = 1;
  }
};

TEST_P(BitrateChangeRatingTest, ARefusedRatingIsHeardBeforeThePlaybackIsReleased) {
  const RatingCase& c = GetParam();
  build(rated_presentation(c.rating_age));
  playback().parental_age = c.open_age;
  // Called directly on the test's thread, with no queue between, so the events are compared
  // without waiting. The comparison covers the whole sequence: an error heard before the bit-rate
  // change fails too.
  handle_bitrate_change_message(kPlaybackHandle);
  EXPECT_EQ(heard(), c.heard);
  const ControllerLock lock("test");
  EXPECT_EQ(playback().hanle_used, c.used_after);
}

// Rating 18 against age 12 is refused, 12 against 18 passes; equal ages are not covered.
INSTANTIATE_TEST_SUITE_P(
    Ratings, BitrateChangeRatingTest,
    ::testing::Values(RatingCase{"Refused",
                                 18,
                                 12,
                                 {{IZAV_DASH_PB_CTRL_EVENT_BITRATE_CHANGED, 0},
                                  {IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR,
                                   IZAV_DASH_PB_PLAYBACK_ERROR_TORN_DOWN}},
                                 0},
                      RatingCase{
                          "Allowed", 12, 18, {{IZAV_DASH_PB_CTRL_EVENT_BITRATE_CHANGED, 0}}, 1}),
    [](const ::testing::TestParamInfo<RatingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zavdash::test
