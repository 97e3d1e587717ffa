// An Open of an MPD without xlinks loads the downloaded document into the handle's parser instance
// once: the table is built from that one parse, and nothing on the way to the open-done event
// parses the file again.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/mpd_parser.h"
#include "support/heard_events.h"
#include "support/origin_server.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdrm_test.h"
#include "zavpb_test.h"

namespace {

constexpr uint32_t kTag = 5;
// The opening's outcome, or a playback error that ends it.
const std::set<uint32_t> kOutcomes = {IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE,
                                      IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED,
                                      IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR};

// Static, one video and one audio set, no xlink anywhere.
std::string plain_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"v-init.mp4\" media=\"v-$Number$.m4s\"/>"
         "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
         "</AdaptationSet>"
         "<AdaptationSet id=\"2\" mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\" lang=\"en\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"a-init.mp4\" media=\"a-$Number$.m4s\"/>"
         "<Representation id=\"a0\" bandwidth=\"128000\"/></AdaptationSet></Period></MPD>";
}

TEST(OpenParseCount, AnMpdWithoutXlinkIsParsedOnceUpToOpenDone) {
  zavpb::test::reset();
  zavdrm_test_reset();
  ASSERT_EQ(IZavDashPb_Ctrl_Init(), IZAV_DASH_PB_ERROR_CODE_OK);
  zavdash::test::OriginServer origin;
  zavdash::test::ScriptedAnswer answer;
  answer.body = plain_mpd();
  origin.serve("/manifest.mpd", answer);

  uint32_t handle = IZAV_DASH_PB_HANDLE_COUNT;
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  ASSERT_EQ(IZavDashPb_Ctrl_Open(&handle, zavdash::test::record_event,
                                 origin.url("/manifest.mpd").c_str(), kTag, &options,
                                 IZAV_DASH_PB_MPD_ANCHOR_T{}),
            IZAV_DASH_PB_ERROR_CODE_OK);
  ASSERT_LT(handle, static_cast<uint32_t>(IZAV_DASH_PB_HANDLE_COUNT));
  EXPECT_EQ(zavdash::test::wait_for_first_of(kOutcomes),
            static_cast<uint32_t>(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  {
    const zavdash::ControllerLock lock("test");
    const MPDParser* instance = g_parser_inst[handle];
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->document_loads, 1u);
  }
  EXPECT_EQ(origin.request_count("/manifest.mpd"), 1u);

  EXPECT_EQ(IZavDashPb_Ctrl_Close(handle), IZAV_DASH_PB_ERROR_CODE_OK);
  EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), IZAV_DASH_PB_ERROR_CODE_OK);
}

}  // namespace
