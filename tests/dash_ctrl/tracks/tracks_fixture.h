// A playing playback as the track operations find it: the controller state of one handle filled
// as the open flow leaves it, a player of the stand-in behind it, and its table built by the real
// builder from MPD text. The recorder in front of the stand-in says which entries play.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backend_recorder.h"
#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/message_queue.h"
#include "zavpb_test.h"

namespace zavdash::test {

inline constexpr uint32_t kPlaybackHandle = 1;

inline std::string segments(const std::string& name) {
  return "<SegmentTemplate media=\"" + name +
         "_$RepresentationID$_$Number$.m4s\" initialization=\"" + name +
         "_init.mp4\" duration=\"2\" startNumber=\"1\"/>";
}

inline std::string font(const std::string& url) {
  return "<SupplementalProperty schemeIdUri=\"urn:dvb:dash:fontdownload:2014\" value=\"1\" "
         "dvb:url=\"" +
         url + "\" dvb:fontFamily=\"Tiresias\" dvb:mimeType=\"application/font-woff\"/>";
}

inline std::string channels(const std::string& value) {
  return "<AudioChannelConfiguration "
         "schemeIdUri=\"urn:mpeg:dash:23003:3:audio_channel_configuration:2011\" value=\"" +
         value + "\"/>";
}

inline std::string subtitle_set(const std::string& id, const std::string& lang,
                                const std::string& font_url) {
  return "<AdaptationSet id=\"" + id +
         "\" mimeType=\"application/mp4\" contentType=\"text\" codecs=\"stpp\" lang=\"" + lang +
         "\">" + font(font_url) + segments("s" + id) + "<Representation id=\"s" + id +
         "\" bandwidth=\"1000\"/></AdaptationSet>";
}

// Two periods of ten seconds. The first: two video sets, audio in English and German with an AC-4
// and an MPEG-H set, three subtitle sets (two share a font) and two preselections. The second:
// one video set and two audio sets, the first without codecs.
inline std::string two_period_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
         "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\" type=\"static\" "
         "mediaPresentationDuration=\"PT20S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">"
         "<Period id=\"p0\" start=\"PT0S\" duration=\"PT10S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\" frameRate=\"25\">" +
         segments("v1") +
         "<Representation id=\"v1a\" bandwidth=\"500000\" width=\"640\" height=\"360\"/>"
         "<Representation id=\"v1b\" bandwidth=\"1500000\" width=\"1280\" height=\"720\"/>"
         "</AdaptationSet>"
         "<AdaptationSet id=\"2\" mimeType=\"video/mp4\" codecs=\"hvc1.1.6.L93.B0\" "
         "frameRate=\"50\">" +
         segments("v2") +
         "<Representation id=\"v2a\" bandwidth=\"3000000\" width=\"1920\" height=\"1080\"/>"
         "</AdaptationSet>"
         "<AdaptationSet id=\"3\" mimeType=\"audio/mp4\" lang=\"en\" codecs=\"mp4a.40.2\" "
         "audioSamplingRate=\"48000\">" +
         segments("a3") + "<Representation id=\"a3a\" bandwidth=\"64000\">" + channels("2") +
         "</Representation><Representation id=\"a3b\" bandwidth=\"128000\">" + channels("F801") +
         "</Representation></AdaptationSet>"
         "<AdaptationSet id=\"4\" mimeType=\"audio/mp4\" lang=\"de\" codecs=\"ac-4.02.01.00\" "
         "audioSamplingRate=\"48000\">" +
         channels("6") + segments("a4") +
         "<Representation id=\"a4\" bandwidth=\"96000\"/></AdaptationSet>"
         "<AdaptationSet id=\"5\" mimeType=\"audio/mp4\" lang=\"en\" codecs=\"mhm1.0x0D\" "
         "audioSamplingRate=\"48000\">" +
         segments("a5") + "<Representation id=\"a5\" bandwidth=\"256000\"/></AdaptationSet>" +
         subtitle_set("6", "en", "http://fonts.test/a.woff") +
         subtitle_set("7", "de", "http://fonts.test/a.woff") +
         subtitle_set("8", "fr", "http://fonts.test/a.woff2") +
         "<Preselection id=\"10\" tag=\"10\" preselectionComponents=\"4\" "
         "codecs=\"ac-4.02.01.00\" lang=\"de\"/>"
         "<Preselection id=\"20\" tag=\"20\" preselectionComponents=\"5\" codecs=\"mhm1.0x0D\" "
         "lang=\"en\"/>"
         "</Period>"
         "<Period id=\"p1\" duration=\"PT10S\">"
         "<AdaptationSet id=\"11\" mimeType=\"video/mp4\" codecs=\"avc1.640028\">" +
         segments("v11") +
         "<Representation id=\"v11\" bandwidth=\"800000\" width=\"960\" height=\"540\"/>"
         "</AdaptationSet>"
         "<AdaptationSet id=\"12\" mimeType=\"audio/mp4\" lang=\"en\">" +
         segments("a12") +
         "<Representation id=\"a12\" bandwidth=\"64000\"/></AdaptationSet>"
         "<AdaptationSet id=\"13\" mimeType=\"audio/mp4\" lang=\"de\" codecs=\"mp4a.40.5\">" +
         segments("a13") +
         "<Representation id=\"a13\" bandwidth=\"64000\"/></AdaptationSet>"
         "</Period></MPD>";
}

class TracksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(IZavPb_Ctrl_Init(), 0); }

  void SetUp() override {
    zavpb::test::reset();
    zavpb::test::set_lock_probe(&controller_held_by_this_thread);
    ASSERT_EQ(IZavDashPb_MSG_Init(), 0);
    std::memset(&g_dash_ctrl.handles[kPlaybackHandle], 0, sizeof(dash_ctrl_handle));
    std::memset(&g_dash_live_update[kPlaybackHandle], 0, sizeof(IZAV_DASH_PB_LIVE_UPDATE_T));
    g_dash_ctrl.dash_ctrl_status = 1;
    dash_ctrl_handle& record = playback();
    record.hanle_used = 1;
    record.hanle_status = kStatusPlaying;
    record.generation = 1;
    record.subtitle_shown = 1;
    record.pb_tag = kPlaybackHandle;
    IZAV_PB_CTRL_OPEN_INFO_T info{};
    ASSERT_EQ(IZavPb_Ctrl_Open(&record.pbHandle, 5, 2, &info), 0);
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kPlaybackHandle), 0u);
    IZavDashPb_Table_init_TrackIndex(kPlaybackHandle);
    reset_template_numbers(kPlaybackHandle);
    play("0-0-0", "0-0-0", "0-0-0");
  }

  void TearDown() override {
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
    EXPECT_EQ(calls_under_lock(), 0);
    IZavPb_Ctrl_Close(playback().pbHandle);
    {
      ControllerLock lock("test");
      IZavDashPb_Table_destroy(kPlaybackHandle);
    }
    IZavDashPb_ParserGlue_DeleteResource(kPlaybackHandle);
    std::memset(&g_dash_ctrl.handles[kPlaybackHandle], 0, sizeof(dash_ctrl_handle));
    g_dash_ctrl.dash_ctrl_status = 0;
    IZavDashPb_MSG_Terminate();
    forget_calls();
  }

  static dash_ctrl_handle& playback() { return g_dash_ctrl.handles[kPlaybackHandle]; }
  static IZAV_DASH_TRACK_INDEX_T& track_index() { return dash_track_index[kPlaybackHandle]; }

  void build(const std::string& text) {
    std::string path = write_mpd_file(text);
    ControllerLock lock("test");
    ASSERT_EQ(IZavDashPb_Table_build(kPlaybackHandle, path.data()), 0u);
  }

  // The entry keys that the back-end reports for video, audio and subtitles.
  static void play(const std::string& video, const std::string& audio,
                   const std::string& subtitle) {
    play_entry_key(IZAV_PB_CTRL_STREAM_VIDEO, video);
    play_entry_key(IZAV_PB_CTRL_STREAM_AUDIO, audio);
    play_entry_key(IZAV_PB_CTRL_STREAM_SUBTITLE, subtitle);
  }

  // The calls of the kinds that change what plays, without the readings.
  static std::vector<BackendCall> changes() {
    std::vector<BackendCall> kept;
    for (const BackendCall& call : recorded_calls())
      if (call.name != "Get") kept.push_back(call);
    forget_calls();
    return kept;
  }

  static uint32_t count_of(uint32_t (*operation)(uint32_t, uint32_t*)) {
    uint32_t count = 0xDEAD;
    EXPECT_EQ(operation(kPlaybackHandle, &count), 0u);
    return count;
  }
};

}  // namespace zavdash::test
