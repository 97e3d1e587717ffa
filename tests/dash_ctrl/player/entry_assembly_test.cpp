/*
 * Checks how lookup answers become sub-entries of a player entry: URLs are first made absolute
 * against the MPD URL, then each answer is appended with its range, timing and key. Appending also
 * updates the playback record, such as the delivered end and the last media URL. The tests share
 * one entry, and an answer's URL is written straight into that entry's next free slot, so an
 * answer has to be built after the previous one was appended.
 */
#include "dash_ctrl/player/entry_assembly.h"

#include <cstring>

#include "dash_table/lookup.h"
#include "entry_playback_fixture.h"

namespace zavdash::test {
namespace {

class EntryAssemblyTest : public PlaybackFixture {
 protected:
  // A lookup answer whose URL sits in the next free sub-entry, as the provider arranges it.
  IZAV_DASH_TABLE_LOOKUP_T answer(uint32_t track, uint32_t url_kind, const char* url) {
    IZAV_DASH_TABLE_LOOKUP_T lookup{};
    lookup.tType = track;
    lookup.eType = url_kind;
    // The URL is not a separate buffer: the copy below writes into entry_ itself, at the index
    // u4EntryNum has now. Resetting entry_ after this call would wipe the URL.
    lookup.pu1Url = entry_.atSubEntry[entry_.u4EntryNum].url;
    lookup.u4UrlSize = IZAV_PB_CTRL_DASH_URL_SIZE;
    std::strcpy(lookup.pu1Url, url);
    return lookup;
  }
  IZAV_PB_CTRL_DASH_ENTRY_T entry_{};
};

TEST_F(EntryAssemblyTest, SegmentUrlsBecomeAbsoluteAgainstTheMpdUrl) {
  struct Case {
    const char* mpd_url;
    const char* url;
    uint32_t result;
    const char* after;
  };
  // The expected results put the MPD in /a/b/, so "../seg/1.m4s" climbs to /a/seg/1.m4s. An MPD
  // URL that is empty or has no scheme gives result 1 and leaves the segment URL as it was.
  const Case cases[] = {
      {kMpdUrl, "http://cdn.test/v_1.m4s", 0, "http://cdn.test/v_1.m4s"},
      {kMpdUrl, "https://cdn.test/v_1.m4s", 0, "https://cdn.test/v_1.m4s"},
      {kMpdUrl, "../seg/1.m4s", 0, "http://origin.test/a/seg/1.m4s"},
      // Only the two schemes count as absolute; a path that starts with the letters is relative.
      {kMpdUrl, "httpdocs/1.m4s", 0, "http://origin.test/a/b/httpdocs/1.m4s"},
      {"", "../seg/1.m4s", 1, "../seg/1.m4s"},
      {"manifest.mpd", "../seg/1.m4s", 1, "../seg/1.m4s"},
  };
  for (const Case& c : cases) {
    std::strcpy(playback().mpd_url, c.mpd_url);
    IZAV_DASH_TABLE_LOOKUP_T lookup = answer(kTrackVideo, kLookupMediaUrl, c.url);
    EXPECT_EQ(DashPb_Handle_BaseUrl(&lookup, kPlaybackHandle), c.result) << c.url;
    EXPECT_STREQ(lookup.pu1Url, c.after) << c.url;
  }
}

TEST_F(EntryAssemblyTest, RelativeLocationResolvesAgainstTheMpdUrl) {
  char out[1024];
  // A leading slash replaces the whole path and keeps only scheme and host.
  ASSERT_TRUE(resolve_against(kMpdUrl, "/live/next.mpd", out, sizeof(out)));
  EXPECT_STREQ(out, "http://origin.test/live/next.mpd");
  // On failure the output is emptied, unlike DashPb_Handle_BaseUrl, which keeps its input.
  EXPECT_FALSE(resolve_against("file.mpd", "next.mpd", out, sizeof(out)));
  EXPECT_STREQ(out, "");
}

TEST_F(EntryAssemblyTest, AnswersAreAppendedInOrderWithRangeTimingAndKey) {
  entry_.u4StreamType = IZAV_PB_CTRL_STREAM_VIDEO;
  IZAV_DASH_TABLE_LOOKUP_T lookup = answer(kTrackVideo, kLookupMediaUrl, "http://o/v_3.m4s");
  lookup.u8Time = 4000;
  lookup.u8DurationMs = 2000;
  lookup.u4RangeStart = 100;
  // The largest 32-bit value has to reach the 64-bit u8RangeLast unchanged.
  lookup.u4RangeEnd = 4294967295u;
  // Any value other than 0 or 1 shows that fgAligned is reduced to a flag: 7 comes out as 1.
  lookup.u4SubsegmentAlignment = 7;
  lookup.u8AvailableEndTime = ~uint64_t{0};
  DashPb_Table_assembleEntryKey(lookup.au1Key, 0, 1, 2);
  // Raised beforehand so that the check below can see appending clear it.
  playback().stream_ids_stale[IZAV_PB_CTRL_STREAM_VIDEO] = 1;
  DashPb_Copy_Data_To_Entry(kPlaybackHandle, &lookup, &entry_);
  lookup = answer(kTrackVideo, kLookupInitUrl, "http://o/v_init.mp4");
  DashPb_Copy_Data_To_Entry(kPlaybackHandle, &lookup, &entry_);
  lookup = answer(kTrackVideo, kLookupInitUrl, "");  // an empty URL adds nothing
  DashPb_Copy_Data_To_Entry(kPlaybackHandle, &lookup, &entry_);

  ASSERT_EQ(entry_.u4EntryNum, 2u);
  const IZAV_PB_CTRL_DASH_SUBENTRY_T& media = entry_.atSubEntry[0];
  EXPECT_EQ(media.u4Kind, IZAV_PB_CTRL_STREAM_VIDEO);
  EXPECT_EQ(media.u8StartTime, 4000u);
  EXPECT_EQ(media.u8Duration, 2000u);
  EXPECT_EQ(media.u8RangeFirst, 100u);
  EXPECT_EQ(media.u8RangeLast, 4294967295u);
  EXPECT_EQ(media.u4UrlLen, std::strlen("http://o/v_3.m4s"));
  EXPECT_EQ(media.fgAligned, 1);
  EXPECT_STREQ(media.entryKey, "0-1-2");
  EXPECT_EQ(entry_.atSubEntry[1].u4Kind, IZAV_PB_CTRL_DASH_KIND_INIT);
  // The init answer has an available end time of 0, which must not replace the one from the media
  // answer.
  EXPECT_EQ(entry_.u8AvailEndTime, ~uint64_t{0});
  EXPECT_EQ(playback().stream_ids_stale[IZAV_PB_CTRL_STREAM_VIDEO], 0);
  EXPECT_STREQ(playback().last_media_url, "http://o/v_3.m4s");
  EXPECT_STREQ(playback().init_urls[kTrackVideo], "http://o/v_init.mp4");
  // 4000 + 2000 from the media answer; the init answer, with zero times, does not pull it back.
  EXPECT_EQ(playback().delivered_end, 6000u);
}

// The rows build on each other through the playback, so their order matters. Video sets 8000 +
// 2000 = 10000; audio ending at 4000 does not lower it; the subtitle ending at 22000 is ignored;
// during a seek, video ending at 4000 replaces the larger value.
TEST_F(EntryAssemblyTest, DeliveredEndGrowsOutsideASeekAndIgnoresSubtitles) {
  struct Case {
    uint32_t track;
    uint64_t start_ms;
    bool seeking;
    uint64_t delivered_end;
  };
  const Case cases[] = {
      {kTrackVideo, 8000, false, 10000},
      {kTrackAudio, 2000, false, 10000},
      {kTrackSubtitle, 20000, false, 10000},
      {kTrackVideo, 2000, true, 4000},
  };
  for (const Case& c : cases) {
    IZAV_PB_CTRL_DASH_ENTRY_T entry{};
    entry.u4StreamType = IZAV_PB_CTRL_STREAM_VIDEO + c.track;
    // Cleared before answer() is called, which takes its URL pointer from entry_ and expects the
    // count to be back at 0.
    entry_ = entry;
    IZAV_DASH_TABLE_LOOKUP_T lookup = answer(c.track, kLookupMediaUrl, "http://o/s.m4s");
    lookup.u8Time = c.start_ms;
    lookup.u8DurationMs = 2000;
    playback().is_seeking = c.seeking;
    DashPb_Copy_Data_To_Entry(kPlaybackHandle, &lookup, &entry_);
    EXPECT_EQ(playback().delivered_end, c.delivered_end) << c.start_ms;
  }
}

TEST(EntryCodes, ProfileAndSubtitleTypeMaps) {
  // Pairs of input and expected code. The unlisted 99 gives 3, as 1 and 6 do, while 7 gives 0.
  const uint32_t profiles[][2] = {{1, 3}, {2, 1}, {3, 2}, {4, 4}, {5, 5}, {6, 3}, {7, 0}, {99, 3}};
  for (const auto& profile : profiles) EXPECT_EQ(DashPb_mapProfile(profile[0]), profile[1]);
  EXPECT_EQ(DashPb_mapSubType(1), 1u);
  EXPECT_EQ(DashPb_mapSubType(2), 2u);
  EXPECT_EQ(DashPb_mapSubType(3), 0u);
}

}  // namespace
}  // namespace zavdash::test
