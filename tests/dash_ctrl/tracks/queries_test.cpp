// The queries on the period being played, before and after a period change, and the position.
#include <cstring>
#include <thread>

#include "runtime/allocator.h"
#include "support/queued_messages.h"
#include "tracks_fixture.h"

namespace zavdash::test {
namespace {

std::string text_of(uint32_t (*operation)(uint32_t, char*, uint32_t*)) {
  char text[128] = {};
  uint32_t length = 0;
  EXPECT_EQ(operation(kPlaybackHandle, text, &length), 0u);
  EXPECT_EQ(length, std::strlen(text));
  return text;
}

int32_t index_of(uint32_t (*operation)(uint32_t, int32_t*)) {
  // -1 is the answer for no track, so -2 shows an output that was not written.
  int32_t index = -2;
  EXPECT_EQ(operation(kPlaybackHandle, &index), 0u);
  return index;
}

struct PeriodView {
  // A key reads period-set-representation: "0-1-0" is the first representation of the second set
  // in the first period.
  const char* video_key;
  const char* audio_key;
  const char* subtitle_key;
  uint32_t video_tracks, audio_tracks, subtitle_tracks;
  // Tracks are counted as sets, streams as representations across the sets of one type in the
  // period.
  uint32_t video_streams, audio_streams, subtitle_streams;
  // Counted across the sets as well: the first row plays audio "0-1-0" and expects 2, since the
  // two representations of set 0 come before it. The second row plays "1-1-0" and expects 1.
  uint32_t current_video_stream, current_audio_stream;
  const char* video_codecs;
  const char* audio_codecs;
  int32_t video_index, audio_index;
  uint32_t preselections;
  const char* period_id;
};

// The second period has no subtitles, so its subtitle key names a set that does not exist; the
// counts still have to be 0.
const PeriodView kViews[] = {
    {"0-0-1", "0-1-0", "0-2-0", 2, 3, 3, 3, 4, 3, 1, 2, "avc1.4d401f", "ac-4.02.01.00", 0, 1, 2,
     "p0"},
    {"1-0-0", "1-1-0", "1-0-0", 1, 2, 0, 1, 2, 0, 0, 1, "avc1.640028", "mp4a.40.5", 0, 1, 0, "p1"},
};

TEST_F(TracksTest, DescribesThePeriodBeingPlayed) {
  build(two_period_mpd());
  for (const PeriodView& view : kViews) {
    SCOPED_TRACE(view.period_id);
    // The keys change between the rows while the manifest stays built, so an answer kept from the
    // first row would fail in the second.
    play(view.video_key, view.audio_key, view.subtitle_key);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetVideoTrackNumber), view.video_tracks);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetAudioTrackNumber), view.audio_tracks);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetSubtitleTrackNumber), view.subtitle_tracks);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetVideoStreamNum), view.video_streams);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetAudioStreamNum), view.audio_streams);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetSubtitleStreamNum), view.subtitle_streams);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetCurrentVideoStream), view.current_video_stream);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetCurrentAudioStream), view.current_audio_stream);
    EXPECT_EQ(text_of(IZavDashPb_Ctrl_GetVideoCodecs), view.video_codecs);
    EXPECT_EQ(text_of(IZavDashPb_Ctrl_GetCurAudioCodec), view.audio_codecs);
    EXPECT_EQ(text_of(IZavDashPb_Ctrl_GetVideoFormat), "video/mp4");
    EXPECT_EQ(index_of(IZavDashPb_Ctrl_GetVideoCurIndex), view.video_index);
    EXPECT_EQ(index_of(IZavDashPb_Ctrl_GetAudioCurIndex), view.audio_index);
    EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetPreSelectTrackNumber), view.preselections);
    char id[1024] = {};
    EXPECT_EQ(IZavDashPb_Ctrl_GetPeriodID(kPlaybackHandle, id), 0u);
    EXPECT_STREQ(id, view.period_id);
  }
}

TEST_F(TracksTest, DescribesStreamsAndTracksByIndex) {
  build(two_period_mpd());
  play("0-0-0", "0-0-1", "0-0-0");
  uint64_t bandwidth = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetStreamQuality(kPlaybackHandle, 2, &bandwidth), 0u);
  EXPECT_EQ(bandwidth, 3000000u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetStreamQuality(kPlaybackHandle, 3, &bandwidth), 1u);
  uint32_t width = 0, height = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetVideoStreamResolution(kPlaybackHandle, 1, &width, &height), 0u);
  EXPECT_EQ(width, 1280u);
  EXPECT_EQ(height, 720u);
  EXPECT_EQ(text_of(IZavDashPb_Ctrl_GetAudioSampleRate), "48000");
  EXPECT_EQ(text_of(IZavDashPb_Ctrl_GetVideoFrameRate), "25");

  IZAV_DASH_PB_LANG_INFO_T info{};
  EXPECT_EQ(IZavDashPb_Ctrl_GetAudioInfoIdx(kPlaybackHandle, 1, &info), 0u);
  EXPECT_STREQ(info.au1Language, "de");
  // The set id is separate from the index: audio track 1 has id 4 and subtitle track 2 has id 8.
  EXPECT_EQ(info.u4AdaptationSetId, 4u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetSubtitleInfoIdx(kPlaybackHandle, 2, &info), 0u);
  EXPECT_STREQ(info.au1Language, "fr");
  EXPECT_EQ(info.u4AdaptationSetId, 8u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetAudioInfoIdx(kPlaybackHandle, 3, &info), 1u);
}

// The label of a set without its own is the channel configuration of the representation being
// played; the size covers the longest of them, and the copy never goes past it.
TEST_F(TracksTest, LabelsFitTheReportedSize) {
  build(two_period_mpd());
  play("0-0-0", "0-0-1", "0-0-0");
  uint32_t size = 0;
  ASSERT_EQ(IZavDashPb_Ctrl_GetAudioLabelSizeByIdx(kPlaybackHandle, 0, &size), 0u);
  // The length of "F801" without its terminator, so a buffer needs size + 1 bytes.
  EXPECT_EQ(size, 4u);
  char label[16];
  std::memset(label, '#', sizeof(label));
  ASSERT_EQ(IZavDashPb_Ctrl_GetAudioLabelByIdx(kPlaybackHandle, 0, label), 0u);
  EXPECT_STREQ(label, "F801");
  // Index 5 lies just past the four characters and the terminator, so the fill byte there must
  // survive.
  EXPECT_EQ(label[size + 1], '#');
  ASSERT_EQ(IZavDashPb_Ctrl_GetAudioLabelByIdx(kPlaybackHandle, 1, label), 0u);
  EXPECT_STREQ(label, "6");
  // A refresh lengthens the label after its size was reported: the copy keeps to the room that
  // the application made from that size.
  ASSERT_EQ(IZavDashPb_Ctrl_GetAudioLabelSizeByIdx(kPlaybackHandle, 1, &size), 0u);
  ASSERT_EQ(size, 1u);
  char*& text = dash_url_table[kPlaybackHandle]
                    ->ptMpd->ptPeriods->ptAudioAdaptationSets[1]
                    .pu1AudioChannelConfiguration;
  IZavDashPb_free(text);
  // Taken from the module's allocator because the string it replaces was released to it, and the
  // manifest holds this one in its place.
  text = static_cast<char*>(IZavDashPb_malloc(sizeof("5.1.4")));
  std::memcpy(text, "5.1.4", sizeof("5.1.4"));
  std::memset(label, '#', sizeof(label));
  ASSERT_EQ(IZavDashPb_Ctrl_GetAudioLabelByIdx(kPlaybackHandle, 1, label), 0u);
  // The last reported size was 1, so "5.1.4" is cut to one character and the terminator lands at
  // index 1.
  EXPECT_STREQ(label, "5");
  EXPECT_EQ(label[size + 1], '#');
}

// The walk over the audio codecs steps past a track without codecs instead of stopping there.
TEST_F(TracksTest, CodecWalkStepsPastATrackWithoutCodecs) {
  build(two_period_mpd());
  auto next = [] {
    char codecs[128] = {};
    return IZavDashPb_Ctrl_GetAudioCodec(kPlaybackHandle, codecs, sizeof(codecs)) == 0
               ? std::string(codecs)
               : std::string("(none)");
  };
  EXPECT_EQ(next(), "mp4a.40.2");
  EXPECT_EQ(next(), "ac-4.02.01.00");
  EXPECT_EQ(next(), "mhm1.0x0D");
  // The first period has three audio tracks, so the fourth call starts over.
  EXPECT_EQ(next(), "mp4a.40.2");
  play("1-0-0", "1-0-0", "1-0-0");
  // The walk keeps its place here between calls; at 0 it starts with the first track of the second
  // period, the one without codecs.
  track_index().audio_codec_cursor = 0;
  EXPECT_EQ(next(), "(none)");
  EXPECT_EQ(next(), "mp4a.40.5");
  EXPECT_EQ(next(), "(none)");
}

// Without audio the period id comes from the video being played.
TEST_F(TracksTest, PeriodIdFallsBackToAStreamThatExists) {
  build(
      "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
      "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
      "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">"
      "<Period id=\"first\" duration=\"PT4S\"><AdaptationSet mimeType=\"video/mp4\">" +
      segments("v") +
      "<Representation id=\"v\" bandwidth=\"1000\"/></AdaptationSet></Period>"
      "<Period id=\"second\" duration=\"PT4S\"><AdaptationSet mimeType=\"video/mp4\">" +
      segments("w") +
      "<Representation id=\"w\" bandwidth=\"1000\"/></AdaptationSet></Period>"
      "</MPD>");
  play("1-0-0", "", "");
  char id[1024] = {};
  EXPECT_EQ(IZavDashPb_Ctrl_GetPeriodID(kPlaybackHandle, id), 0u);
  EXPECT_STREQ(id, "second");
}

TEST_F(TracksTest, EncryptionReportsTheModeHandedOver) {
  // As a hand-over leaves the record: the encrypt information itself has gone to the back-end.
  playback().drm_param.is_EncryptSet = 1;
  // Two different modes are stored, so that reading the wrong field would show.
  playback().drm_param.lorq_drm.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_NONE;
  playback().drm_param.handed_encrypt_mode = IZAV_PB_CTRL_ENCRYPT_MODE_CENC;
  uint32_t encrypted = 0, mode = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetEncryptInfo(kPlaybackHandle, &encrypted, &mode), 0u);
  EXPECT_EQ(encrypted, 1u);
  EXPECT_EQ(mode, IZAV_PB_CTRL_ENCRYPT_MODE_CENC);
  playback().hanle_status = kStatusOpening;
  EXPECT_EQ(IZavDashPb_Ctrl_GetEncryptInfo(kPlaybackHandle, &encrypted, &mode), 3u);
  // mode still held the value of the call before, so the refused call has to clear it.
  EXPECT_EQ(mode, 0u);
}

TEST_F(TracksTest, PositionAddsTheOffsetsAndAskedForTheSeekRangeOnce) {
  build(two_period_mpd());
  uint64_t position = 0, second = 0;
  uint32_t jiffies[4] = {};
  playback().position_offset = 500;
  ASSERT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, &second, jiffies), 0u);
  EXPECT_EQ(position, 500u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, nullptr, nullptr), 0u)
      << "the optional outputs may be left out";

  playback().is_dynamic = 1;
  // With the 500 of position_offset the position becomes 1500, while Tx is expected to hold 1000,
  // without that offset.
  playback().base_time = 1000;
  playback().seek_range_count = 0;
  for (int query = 0; query < 15; ++query)
    ASSERT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, &second, jiffies), 0u);
  EXPECT_EQ(position, 1500u);
  EXPECT_EQ(playback().Tx, 1000u);
  EXPECT_TRUE(queued_messages().empty());
  ASSERT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, &second, jiffies), 0u);
  for (int query = 0; query < 15; ++query)
    ASSERT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, &second, jiffies), 0u);
  // The second is due while the first still waits for the control thread: it is not queued again.
  EXPECT_EQ(queued_messages(), std::vector<int32_t>{DASH_CTRL_SEEK_RANGE_MSG});

  zavpb::test::refuse_call("GetCurrentPosWithJiffies64", 1, false);
  // A position that could not be read must not move the count towards the next seek range request.
  const uint32_t count = playback().seek_range_count;
  EXPECT_EQ(IZavDashPb_Ctrl_GetCurTime(kPlaybackHandle, &position, &second, jiffies), 1u);
  EXPECT_EQ(playback().seek_range_count, count);
}

TEST_F(TracksTest, TotalDurationAndContainer) {
  build(two_period_mpd());
  uint64_t duration = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetTotalDuration(kPlaybackHandle, &duration), 0u);
  EXPECT_EQ(duration, 20000u);
  uint32_t type = 9;
  EXPECT_EQ(IZavDashPb_Ctrl_GetMediaStreamType(kPlaybackHandle, &type), 0u);
  EXPECT_EQ(type, 1u);
  uint8_t rate = 42;
  EXPECT_EQ(IZavDashPb_Ctrl_GetCurrentLineRate(kPlaybackHandle, &rate), 0u);
  // The call answers 0 and leaves the caller's value as it was.
  EXPECT_EQ(rate, 42u);
}

TEST_F(TracksTest, VideoInfoRefusesAPlaybackStoppedWhileTheIdsWereTaken) {
  build(two_period_mpd());
  play("", "0-0-0", "0-0-0");  // the entry key read reaches the stand-in, and its gate
  // Closed before the thread starts, or the query could run through without stopping.
  zavpb::test::close_gate("Get");
  uint32_t result = 0;
  std::thread query([&result] {
    IZAV_DASH_PB_VIDEO_INFO_T info{};
    result = IZavDashPb_Ctrl_GetVideoInfo(kPlaybackHandle, 0, &info);
  });
  // Waits until the query is inside Get, so that the status below changes in the middle of it.
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("Get") == 1; }));
  {
    // Taking the lock here works only if the query does not hold it while it waits in Get. The
    // scope frees it before the gate opens, as the query may need it to finish.
    ControllerLock lock("test");
    playback().hanle_status = kStatusStopped;
  }
  zavpb::test::open_gate("Get");
  query.join();
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(zavpb::test::held_count("Get"), 0);
}

}  // namespace
}  // namespace zavdash::test
