// Audio, video and subtitle track changes, preselections and the stream choices, with what each
// hands to the back-end.
#include <cstring>
#include <string>
#include <thread>

#include "dash_table/lookup.h"
#include "dash_table/lookup_record.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/track_index.h"
#include "tracks_fixture.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kVideoChanged = 1, kAudioChanged = 2, kSubtitleChanged = 3;
constexpr int64_t kAudioPreselection = 3;

BackendCall dash_set(uint32_t code) { return {"DASH_Set", {code}, ""}; }
BackendCall font_of(const std::string& url) {
  return {
      "Set", {IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT, sizeof(IZAV_PB_CTRL_SUBTITLE_FONT_T)}, url};
}
// The recorder notes three index slots and the unused ones hold -1, so audio_sets(1, 2) stands for
// count 1 and indices 2, -1, -1.
BackendCall audio_sets(int64_t count, int64_t first, int64_t second = -1) {
  return {"SetMultiStreamInfo", {kAudioPreselection, count, first, second, -1}, ""};
}

TEST_F(TracksTest, AudioChangeWaitsForTheSwitchPoint) {
  build(two_period_mpd());
  playback().is_stream_inactive = 1;
  uint8_t direct = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 1, &direct), 0u);
  // 0 says that the change waits; switching off further down goes straight to the back-end and
  // sets 1.
  EXPECT_EQ(direct, 0);
  EXPECT_EQ(g_dash_live_update[kPlaybackHandle].req_audio_index, 1u);
  EXPECT_EQ(playback().audio_choice_pending, 1);
  EXPECT_EQ(playback().is_stream_inactive, 0);
  EXPECT_EQ(changes(),
            (std::vector<BackendCall>{dash_set(kAudioChanged), dash_set(kSubtitleChanged)}));

  // A Stop before the switch point drops the request, so that no later switch applies track 0.
  playback().hanle_status = kStatusPlaying;
  EXPECT_EQ(IZavDashPb_Ctrl_Stop(kPlaybackHandle), 0u);
  EXPECT_EQ(g_dash_live_update[kPlaybackHandle].req_audio_index, 0u);
  EXPECT_EQ(playback().audio_choice_pending, 0);
  // SetAudioTrack answers 3 on a stopped playback, so the status is put back after Stop.
  playback().hanle_status = kStatusPlaying;
  // Drops what Stop sent, so that the next comparison sees the audio change alone.
  changes();

  // Off goes to the back-end's switch with the four audio streams of the period.
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 255, &direct), 0u);
  EXPECT_EQ(direct, 1);
  // The stream count sits above the low byte: 4 * 256 + 255 is 0x4FF.
  EXPECT_EQ(changes(), (std::vector<BackendCall>{{"SetAudTrack", {0x4FF}, ""}}));
  uint32_t active = 0;
  IZavDashPb_Table_GetPreselect_ActiveIndex(kPlaybackHandle, &active);
  // UINT32_MAX marks that no preselection is active; switching the audio off has to leave it so.
  EXPECT_EQ(active, UINT32_MAX);

  // An audio chosen at opening by preselection is changed by handing the track over as one.
  playback().preselect_audio = 1;
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 2, nullptr), 0u);
  EXPECT_EQ(changes(), (std::vector<BackendCall>{audio_sets(1, 2), dash_set(kSubtitleChanged)}));

  playback().preselect_audio = 0;
  // The audio change is the first DASH_Set of the call below, so it is the one refused.
  zavpb::test::refuse_call("DASH_Set", 1, false);
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 0, nullptr), 1u);
  // A refused audio change still renews the subtitles.
  EXPECT_EQ(changes(),
            (std::vector<BackendCall>{dash_set(kAudioChanged), dash_set(kSubtitleChanged)}));
  playback().hanle_status = kStatusStopped;
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 0, nullptr), 3u);
}

TEST_F(TracksTest, VideoChangeRecordsOnlyATrackOfThePeriod) {
  build(two_period_mpd());
  // Video set 0 is playing, so track 1 is a real change and track 0 a repeat.
  play("0-0-1", "0-0-0", "0-0-0");
  uint8_t direct = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_SetVideoTrack(kPlaybackHandle, 1, &direct), 0u);
  EXPECT_EQ(track_index().user_video_idx, 1);
  EXPECT_EQ(direct, 0);
  EXPECT_EQ(changes(), std::vector<BackendCall>{dash_set(kVideoChanged)});

  // The track already playing goes to the back-end's switch with the three video streams.
  EXPECT_EQ(IZavDashPb_Ctrl_SetVideoTrack(kPlaybackHandle, 0, &direct), 0u);
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(track_index().user_video_idx, 1);
  // Three streams and track 0: 3 * 256 + 0 is 0x300.
  EXPECT_EQ(changes(), (std::vector<BackendCall>{{"SetVidTrack", {0x300}, ""}}));

  EXPECT_EQ(IZavDashPb_Ctrl_SetVideoTrack(kPlaybackHandle, 2, &direct), 1u) << "beyond the sets";
  EXPECT_EQ(track_index().user_video_idx, 1);
  zavpb::test::refuse_call("DASH_Set", 1, false);
  playback().hanle_status = kStatusStopped;
  EXPECT_EQ(IZavDashPb_Ctrl_SetVideoTrack(kPlaybackHandle, 1, nullptr), 1u);
}

// Fonts are compared whole: a url that begins another one is still another font.
TEST_F(TracksTest, SubtitleChangeHandsEachFontOnce) {
  build(two_period_mpd());
  // The longer url has to go first: a comparison of beginnings would then take a.woff for the font
  // handed before and skip it.
  EXPECT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 2), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 0), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 1), 0u);
  EXPECT_EQ(changes(), (std::vector<BackendCall>{
                           font_of("http://fonts.test/a.woff2"), dash_set(kSubtitleChanged),
                           font_of("http://fonts.test/a.woff"), dash_set(kSubtitleChanged)}))
      << "track 0 plays already: no change is signalled for it";
  EXPECT_EQ(track_index().user_sub_idx, 1);

  // A refused font is not offered again; the second attempt changes the track.
  zavpb::test::refuse_call("Set", 1, false);
  // a.woff was handed last, so a.woff2 is offered again although it went out earlier: the
  // comparison is with the last font offered. That includes a refused one, which is why the next
  // attempt sends the track change alone.
  EXPECT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 2), 1u);
  EXPECT_EQ(track_index().user_sub_idx, 1);
  EXPECT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 2), 0u);
  EXPECT_EQ(track_index().user_sub_idx, 2);
  EXPECT_EQ(changes(), (std::vector<BackendCall>{font_of("http://fonts.test/a.woff2"),
                                                 dash_set(kSubtitleChanged)}));
}

TEST_F(TracksTest, ShowingSubtitlesAgainReturnsToTheChosenTrack) {
  build(two_period_mpd());
  ASSERT_EQ(IZavDashPb_Ctrl_SetSubtitleTrack(kPlaybackHandle, 2), 0u);
  track_index().fg_user_sub = 0;  // as the lookup leaves it once it took the track
  track_index().sub_seted_idx = 2;
  EXPECT_EQ(IZavDashPb_Ctrl_ShowHideSubtitle(kPlaybackHandle, 0), 0u);
  int32_t shown = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetSubtitleCurIndex(kPlaybackHandle, &shown), 0u);
  EXPECT_EQ(shown, -1);
  EXPECT_EQ(track_index().sub_seted_idx, -1);
  EXPECT_EQ(IZavDashPb_Ctrl_ShowHideSubtitle(kPlaybackHandle, 1), 0u);
  EXPECT_EQ(track_index().user_sub_idx, 2);
  EXPECT_EQ(track_index().fg_user_sub, 1u) << "the lookup takes the chosen track again";

  zavpb::test::refuse_call("SetSubtitleShowHide", 1, false);
  EXPECT_EQ(IZavDashPb_Ctrl_ShowHideSubtitle(kPlaybackHandle, 0), 1u);
  // The hide was refused, so the playback still counts as showing subtitles.
  EXPECT_EQ(playback().subtitle_shown, 1);
}

// The text expected for the second preselection, whose tag 20 stands in paramInt. sizeof counts
// the terminator, and so does the size handed to the back-end.
constexpr char kMpeghAction[] =
    "<ActionEvent uuid=\"00000000-0000-0000-0000-000000000000\" version=\"9.0\" "
    "actionType=\"30\" paramInt=\"20\" />";

TEST_F(TracksTest, PreselectionReachesTheDecoderAndTheAudio) {
  build(two_period_mpd());
  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0), 4u) << "before the count";
  EXPECT_EQ(count_of(IZavDashPb_Ctrl_GetPreSelectTrackNumber), 2u);
  forget_calls();

  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0), 0u);
  EXPECT_EQ(changes(),
            (std::vector<BackendCall>{{"SetAc4Attr", {1, 10, 0}, ""}, audio_sets(1, 1)}));
  int32_t active = -2;
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselectCurIndex(kPlaybackHandle, &active), 0u);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0), 0u);
  EXPECT_TRUE(changes().empty()) << "the active one is not handed again";

  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 1), 0u);
  EXPECT_EQ(changes(),
            (std::vector<BackendCall>{{"SetMpeghAction", {sizeof(kMpeghAction)}, kMpeghAction},
                                      audio_sets(1, 2)}));
  IZAV_DASH_PRESELECTION_INFO_T description{};
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselection(kPlaybackHandle, 1, &description), 0u);
  EXPECT_EQ(description.u4Tag, 20u);
  EXPECT_STREQ(description.au1Codec, "mhm1.0x0D");
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselection(kPlaybackHandle, 2, &description), 1u);
  // 65536 has 16 zero low bits, so an index cut to 16 bits would become 0 and be accepted.
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselection(kPlaybackHandle, 65536, &description), 1u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetAudioTrack(kPlaybackHandle, 255, nullptr), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselectCurIndex(kPlaybackHandle, &active), 0u);
  EXPECT_EQ(active, -1);
}

// The audio sets, tag and codecs that the table holds as the applied preselection.
std::string applied_audio() {
  uint32_t count = 0, tag = 0;
  uint32_t indices[zavdash::kPreselectionComponentCount] = {};
  char codecs[zavdash::kPreselectionCodecsSize] = {};
  IZavDashPb_Table_GetAudioPreSelectInfo(kPlaybackHandle, &count, indices, &tag, codecs);
  return std::to_string(count) + " set(s) from " + std::to_string(indices[0]) + ", tag " +
         std::to_string(tag) + ", " + codecs;
}
constexpr char kMpeghAudio[] = "1 set(s) from 2, tag 20, mhm1.0x0D";

// A refused choice leaves the former preselection applied, its audio, tag and codecs too.
TEST_F(TracksTest, RefusedPreselectionCanBeTriedAgain) {
  build(two_period_mpd());
  ASSERT_EQ(count_of(IZavDashPb_Ctrl_GetPreSelectTrackNumber), 2u);
  ASSERT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 1), 0u);
  zavpb::test::refuse_call("SetAc4Attr", 1, false);
  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0), 1u);
  int32_t active = -2;
  IZavDashPb_Ctrl_GetPreselectCurIndex(kPlaybackHandle, &active);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(applied_audio(), kMpeghAudio);
  forget_calls();
  // The calls show that the refused choice was not left marked as active, since an active one is
  // answered without them.
  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0), 0u);
  EXPECT_EQ(changes(),
            (std::vector<BackendCall>{{"SetAc4Attr", {1, 10, 0}, ""}, audio_sets(1, 1)}));
}

// A choice that takes over while the decoder is told of a refused one is kept whole.
TEST_F(TracksTest, RefusalKeepsAChoiceMadeMeanwhile) {
  build(two_period_mpd());
  ASSERT_EQ(count_of(IZavDashPb_Ctrl_GetPreSelectTrackNumber), 2u);
  // Refusal and gate are in place before the thread starts, so its call is first held and then
  // refused when the gate opens.
  zavpb::test::refuse_call("SetAc4Attr", 1, false);
  zavpb::test::close_gate("SetAc4Attr");
  uint32_t refused = 0;
  std::thread first(
      [&refused] { refused = IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 0); });
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("SetAc4Attr") == 1; }));
  // The second choice tells the decoder through SetMpeghAction, so the closed gate does not hold
  // it and it finishes while the first one waits.
  EXPECT_EQ(IZavDashPb_Ctrl_SetPreSelectTrack(kPlaybackHandle, 1), 0u);
  zavpb::test::open_gate("SetAc4Attr");
  first.join();
  EXPECT_EQ(refused, 1u);
  int32_t active = -2;
  IZavDashPb_Ctrl_GetPreselectCurIndex(kPlaybackHandle, &active);
  // When the first thread learns of its refusal, undoing its choice must not bring back the state
  // from before the second one.
  EXPECT_EQ(active, 1);
  EXPECT_EQ(applied_audio(), kMpeghAudio);
}

// Before play the position is not yet known: the period of the preset ids is described.
TEST_F(TracksTest, PreselectionBeforePlayUsesThePresetPeriod) {
  build(two_period_mpd());
  playback().hanle_status = kStatusOpenDone;
  playback().Tx = 15000;  // a stale position in the second period, which has none
  IZAV_DASH_PRESELECTION_INFO_T description{};
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreselection(kPlaybackHandle, 0, &description), 0u);
  // Tag 10 is the first preselection of the first period, so the position in Tx was not followed.
  EXPECT_EQ(description.u4Tag, 10u);

  // Set to 5 so that the 0 expected below must have been stored by the failing query.
  playback().preselect_count = 5;
  {
    ControllerLock lock("test");
    IZavDashPb_Table_destroy(kPlaybackHandle);
  }
  uint32_t count = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetPreSelectTrackNumber(kPlaybackHandle, &count), 1u);
  EXPECT_EQ(playback().preselect_count, 0u) << "a failed count stores 0";
}

// The video representation of a media request at `bitrate`, by its id in the URL.
std::string video_request(uint64_t bitrate, uint64_t time_ms) {
  char url[1024] = {};
  IZAV_DASH_TABLE_LOOKUP_T lookup{};
  lookup.tType = 0;
  lookup.eType = kLookupMediaUrl;
  lookup.u8Time = time_ms;
  lookup.u8Bitrate = bitrate;
  lookup.u4DashType = 2;
  lookup.pu1Url = url;
  lookup.u4UrlSize = sizeof(url);
  IZAV_DASH_XLINK_ENTRY_T xlink{};
  ControllerLock lock("test");
  IZavDashPb_Table_lookup(kPlaybackHandle, &lookup, 0, &xlink);
  return url;
}

TEST_F(TracksTest, InitialStreamIsUsedOnceAndFixedQualityStays) {
  build(two_period_mpd());
  EXPECT_EQ(IZavDashPb_Ctrl_SetInitialVideoStream(kPlaybackHandle, 2), 0u);
  EXPECT_EQ(IZavDashPb_Ctrl_SetFixedVideoMediaQuality(kPlaybackHandle, 1), 0u);
  // Each of the two choices clears the other to -1, tried here in both orders.
  EXPECT_EQ(track_index().init_rep_ind, -1);
  EXPECT_EQ(track_index().fixed_rep_ind, 1);
  EXPECT_EQ(IZavDashPb_Ctrl_SetInitialVideoStream(kPlaybackHandle, 0), 0u);
  EXPECT_EQ(track_index().fixed_rep_ind, -1);
  EXPECT_EQ(track_index().init_rep_ind, 0);

  // This bitrate is far above the 3000000 that queries_test.cpp reads for stream 2, so the rate
  // alone would not pick v1a, as the next request shows.
  EXPECT_NE(video_request(100000000, 0).find("v1a"), std::string::npos);
  EXPECT_EQ(video_request(100000000, 2000).find("v1a"), std::string::npos) << "used once";

  EXPECT_EQ(IZavDashPb_Ctrl_SetFixedVideoMediaQuality(kPlaybackHandle, 0), 0u);
  // The low bitrate in the middle and the high ones around it must give the same representation,
  // on repeated requests for one time.
  for (const uint64_t bitrate : {100000000u, 100000u, 100000000u})
    EXPECT_NE(video_request(bitrate, 4000).find("v1a"), std::string::npos) << bitrate;

  EXPECT_EQ(IZavDashPb_Ctrl_SetFixedAudioMediaQuality(kPlaybackHandle, -1), 0u);
  EXPECT_EQ(track_index().fixed_audio_ind, -1);
  EXPECT_EQ(track_index().init_audio_ind, -1);
}

}  // namespace
}  // namespace zavdash::test
