#include "dash_table/stream_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/format_queries.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 1;

struct Rep {
  uint64_t bandwidth;
  uint32_t width;
  uint32_t height;
};

using SetShape = std::vector<Rep>;

// The sets of one kind, each with the representations of its shape.
void add_sets(uint32_t& count, IZAV_DASH_ADAPTATIONSET_T*& sets,
              const std::vector<SetShape>& shapes) {
  if (shapes.empty()) return;
  count = static_cast<uint32_t>(shapes.size());
  sets = IZavDashPb_Table_calloc_AdaptationSet(count);
  for (uint32_t s = 0; s < count; s++) {
    const SetShape& shape = shapes[s];
    sets[s].u4RepresentationSize = static_cast<uint32_t>(shape.size());
    if (shape.empty()) continue;
    sets[s].ptRepresentations =
        IZavDashPb_Table_calloc_Representation(sets[s].u4RepresentationSize);
    for (uint32_t r = 0; r < shape.size(); r++) {
      sets[s].ptRepresentations[r].u8Bandwidth = shape[r].bandwidth;
      sets[s].ptRepresentations[r].u4Width = shape[r].width;
      sets[s].ptRepresentations[r].u4Height = shape[r].height;
    }
  }
}

struct PeriodShape {
  std::vector<SetShape> video;
  std::vector<SetShape> audio;
  std::vector<SetShape> subtitle;
  std::vector<SetShape> thumbnail;
};

const PeriodShape kEmpty{};
const SetShape kOneRep{{100, 0, 0}};

class StreamQueriesTest : public ::testing::Test {
 protected:
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  // Installs a table whose presentation has the given periods.
  IZAV_DASH_MPD_T& install(const std::vector<PeriodShape>& shapes) {
    IZavDashPb_Table_destroy(kHandle);
    auto* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    IZAV_DASH_PERIOD_T** tail = &table->ptMpd->ptPeriods;
    for (const PeriodShape& shape : shapes) {
      IZAV_DASH_PERIOD_T* const p = IZavDashPb_Table_calloc_Period();
      add_sets(p->u4VideoAdaptationSetSize, p->ptVideoAdaptationSets, shape.video);
      add_sets(p->u4AudioAdaptationSetSize, p->ptAudioAdaptationSets, shape.audio);
      add_sets(p->u4SubtitleAdaptationSetSize, p->ptSubtitleAdaptationSets, shape.subtitle);
      add_sets(p->u4ThumbnailAdaptationSetSize, p->ptThumbnailAdaptationSets, shape.thumbnail);
      *tail = p;
      tail = &p->ptNext;
    }
    dash_url_table[kHandle] = table;
    return *table->ptMpd;
  }

  static IZAV_DASH_PERIOD_T& period(uint32_t index) {
    IZAV_DASH_PERIOD_T* p = dash_url_table[kHandle]->ptMpd->ptPeriods;
    while (index-- > 0) p = p->ptNext;
    return *p;
  }

  // An empty first period, then video sets of 3 and 2 representations with two audio sets of one
  // and one subtitle set of two.
  void install_two_periods() {
    install({kEmpty,
             {{{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{4, 0, 0}, {5, 0, 0}}},
              {kOneRep, kOneRep},
              {{{0, 0, 0}, {0, 0, 0}}},
              {}}});
  }
};

TEST_F(StreamQueriesTest, StreamCountsPerKindSkipEmptyPeriods) {
  install_two_periods();
  const struct {
    int32_t period;
    uint32_t video, audio, subtitle;
  } cases[] = {{0, 5, 2, 2}, {1, 5, 2, 2}, {7, 5, 2, 2}, {-1, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    uint32_t video = 9, audio = 9, subtitle = 9;
    EXPECT_EQ(IZavDashPb_Table_getVideoStreamNum(kHandle, c.period, &video), 0u);
    EXPECT_EQ(IZavDashPb_Table_getAudioStreamNum(kHandle, c.period, &audio), 0u);
    EXPECT_EQ(IZavDashPb_Table_getSubtitleStreamNum(kHandle, c.period, &subtitle), 0u);
    EXPECT_EQ(video, c.video);
    EXPECT_EQ(audio, c.audio);
    EXPECT_EQ(subtitle, c.subtitle);
  }

  // Thumbnails alone make a period empty, and a list of empty periods has no streams.
  install({{{}, {}, {}, {kOneRep}}, kEmpty});
  uint32_t video = 9;
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamNum(kHandle, 0, &video), 0u);
  EXPECT_EQ(video, 0u);
}

TEST_F(StreamQueriesTest, CurrentStreamNumberAndItsBandwidth) {
  install_two_periods();
  const struct {
    uint32_t set, rep;
    uint32_t result, number;
  } cases[] = {{0, 0, 0, 0}, {0, 2, 0, 2}, {1, 0, 0, 3}, {1, 1, 0, 4}, {1, 2, 1, 0}, {2, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set << "/" << c.rep);
    uint32_t number = 9;
    EXPECT_EQ(IZavDashPb_Table_getCurrentVideoStream(kHandle, 0, c.set, c.rep, &number), c.result);
    EXPECT_EQ(number, c.number);
  }
  // The audio query does not move over the empty first period.
  uint32_t number = 9;
  EXPECT_EQ(IZavDashPb_Table_getCurrentAudioStream(kHandle, 0, 1, 0, &number), 1u);
  EXPECT_EQ(IZavDashPb_Table_getCurrentAudioStream(kHandle, 1, 1, 0, &number), 0u);
  EXPECT_EQ(number, 1u);

  uint64_t bandwidth = 9;
  EXPECT_EQ(IZavDashPb_Table_getStreamQuality(kHandle, 0, 4, &bandwidth), 0u);
  EXPECT_EQ(bandwidth, 5u) << "set 1's second representation";
  EXPECT_EQ(IZavDashPb_Table_getStreamQuality(kHandle, 0, 5, &bandwidth), 4u);
  EXPECT_EQ(bandwidth, 0u);
  EXPECT_EQ(IZavDashPb_Table_getStreamQuality(kHandle, -1, 0, &bandwidth), 1u);
}

TEST_F(StreamQueriesTest, VideoStreamResolutionDoesNotSkipEmptyPeriods) {
  install({kEmpty, {{{{1, 640, 360}, {2, 1280, 720}}}, {}, {}, {}}});
  uint32_t width = 9, height = 9;
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamResolution(kHandle, 0, 0, &width, &height), 1u);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamResolution(kHandle, 1, 1, &width, &height), 0u);
  EXPECT_EQ(width, 1280u);
  EXPECT_EQ(height, 720u);
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamResolution(kHandle, 1, 2, &width, &height), 4u);
}

TEST_F(StreamQueriesTest, MaxVideoResolutionNeedsBothSidesLarger) {
  const struct {
    const char* name;
    std::vector<PeriodShape> periods;
    uint32_t result, width, height;
  } cases[] = {
      {"wider only", {{{{{1, 1280, 720}, {1, 1920, 720}}}, {}, {}, {}}}, 0, 1280, 720},
      {"both larger", {{{{{1, 1280, 720}, {1, 1920, 1080}}}, {}, {}, {}}}, 0, 1920, 1080},
      {"over periods, empty skipped",
       {{{{{1, 1280, 720}}}, {}, {}, {}}, kEmpty, {{{{1, 3840, 2160}}}, {}, {}, {}}},
       0,
       3840,
       2160},
      {"audio only first", {{{}, {kOneRep}, {}, {}}}, 1, 0, 0},
      {"audio period stops the walk",
       {{{{{1, 1280, 720}}}, {}, {}, {}},
        {{}, {kOneRep}, {}, {}},
        {{{{1, 3840, 2160}}}, {}, {}, {}}},
       1,
       1280,
       720},
      {"no periods", {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.periods);
    uint32_t width = 9, height = 9;
    EXPECT_EQ(IZavDashPb_Table_getMaxVideoStreamResolution(kHandle, &width, &height), c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(StreamQueriesTest, FormatTextsAndTheirLengthRule) {
  install({{{kOneRep}, {kOneRep}, {}, {}}});
  IZAV_DASH_ADAPTATIONSET_T& video = period(0).ptVideoAdaptationSets[0];
  IZAV_DASH_ADAPTATIONSET_T& audio = period(0).ptAudioAdaptationSets[0];
  video.pu1MimeType = owned("video/mp4");
  video.pulCodecs = owned("avc1.64001f");
  video.pulframeRate = owned("25");
  audio.pu1MimeType = owned("audio/mp4");
  audio.pulCodecs = owned("mp4a.40.2");
  audio.pulaudioSamplingRate = owned("48000");
  using Query = uint32_t (*)(uint32_t, int32_t, uint32_t, uint32_t, char*, uint32_t*);
  const struct {
    Query query;
    const char* expected;
  } cases[] = {
      {IZavDashPb_Table_getVideoFormat, "video/mp4"},
      {IZavDashPb_Table_getAudioFormat, "audio/mp4"},
      {IZavDashPb_Table_getVideoCodecs, "avc1.64001f"},
      {IZavDashPb_Table_getCurAudioCodec, "mp4a.40.2"},
      {IZavDashPb_Table_getAudioSampleRate, "48000"},
      {IZavDashPb_Table_getVideoFrameRate, "25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    char text[IZAV_DASH_TABLE_FORMAT_INFO_LEN] = {};
    uint32_t length = 0;
    EXPECT_EQ(c.query(kHandle, 0, 0, 0, text, &length), 0u);
    EXPECT_STREQ(text, c.expected);
    EXPECT_EQ(length, std::strlen(c.expected));
    EXPECT_EQ(c.query(kHandle, 0, 0, 1, text, &length), 1u) << "representation out of range";
    EXPECT_EQ(c.query(kHandle, 0, 1, 0, text, &length), 1u) << "set out of range";
    EXPECT_EQ(c.query(kHandle, 0, 0, 0, nullptr, nullptr), 4u);
  }

  // 127 characters pass with their terminator; 128 are refused and leave the buffer alone.
  char text[IZAV_DASH_TABLE_FORMAT_INFO_LEN];
  uint32_t length = 0;
  IZavDashPb_free(video.pu1MimeType);
  video.pu1MimeType = owned(std::string(127, 'm'));
  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(IZavDashPb_Table_getVideoFormat(kHandle, 0, 0, 0, text, &length), 0u);
  EXPECT_EQ(std::string(text), std::string(127, 'm'));
  EXPECT_EQ(length, 127u);
  IZavDashPb_free(video.pu1MimeType);
  video.pu1MimeType = owned(std::string(128, 'm'));
  std::memset(text, 'z', sizeof text);
  EXPECT_EQ(IZavDashPb_Table_getVideoFormat(kHandle, 0, 0, 0, text, &length), 1u);
  EXPECT_EQ(text[0], 'z');

  // Only the length asked for; a missing text answers 1; the current audio codec needs both.
  EXPECT_EQ(IZavDashPb_Table_getVideoCodecs(kHandle, 0, 0, 0, nullptr, &length), 0u);
  EXPECT_EQ(length, 11u);
  EXPECT_EQ(IZavDashPb_Table_getAudioFormat(kHandle, 0, 0, 0, text, nullptr), 0u);
  EXPECT_EQ(IZavDashPb_Table_getCurAudioCodec(kHandle, 0, 0, 0, nullptr, &length), 4u);
  IZavDashPb_free(video.pulframeRate);
  video.pulframeRate = nullptr;
  EXPECT_EQ(IZavDashPb_Table_getVideoFrameRate(kHandle, 0, 0, 0, text, &length), 1u);
}

TEST_F(StreamQueriesTest, FormatTextsDoNotSkipEmptyPeriods) {
  install_two_periods();
  period(1).ptVideoAdaptationSets[0].pu1MimeType = owned("video/mp4");
  char text[IZAV_DASH_TABLE_FORMAT_INFO_LEN] = {};
  uint32_t length = 0;
  EXPECT_EQ(IZavDashPb_Table_getVideoFormat(kHandle, 0, 0, 0, text, &length), 1u);
  EXPECT_EQ(IZavDashPb_Table_getVideoFormat(kHandle, 1, 0, 0, text, &length), 0u);
}

TEST_F(StreamQueriesTest, AudioCodecEnumerationWrapsAndStallsOnAMissingText) {
  install({{{}, {kOneRep, kOneRep}, {}, {}}});
  IZavDashPb_Table_init_TrackIndex(kHandle);
  period(0).ptAudioAdaptationSets[0].pulCodecs = owned("mp4a.40.2");
  period(0).ptAudioAdaptationSets[1].pulCodecs = owned("ec-3");
  char text[16] = {};
  for (const char* expected : {"mp4a.40.2", "ec-3", "mp4a.40.2"}) {
    EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, sizeof text), 0u);
    EXPECT_STREQ(text, expected);
  }
  // A small buffer gets a cut text.
  EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, 3), 0u);
  EXPECT_STREQ(text, "ec");

  IZavDashPb_free(period(0).ptAudioAdaptationSets[1].pulCodecs);
  period(0).ptAudioAdaptationSets[1].pulCodecs = nullptr;
  EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, sizeof text), 0u);
  for (int call = 0; call < 2; call++) {
    EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, sizeof text), 1u);
  }
  IZavDashPb_Table_init_TrackIndex(kHandle);
  EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, sizeof text), 0u);
  EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, 0, text, 0), 4u);
  EXPECT_EQ(IZavDashPb_Table_getAudioCodec(kHandle, -1, text, sizeof text), 1u);
}

TEST_F(StreamQueriesTest, BitrateListOfTheFirstVideoSet) {
  install({{{{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}}, {}, {}, {}}});
  const struct {
    uint32_t capacity;
    std::vector<uint64_t> expected;
  } cases[] = {{2, {1, 2}}, {0, {}}, {9, {1, 2, 3, 4, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    uint64_t list[9] = {};
    uint32_t count = 99;
    EXPECT_EQ(IZavDashPb_Table_GetBitrateList(kHandle, list, &count, c.capacity), 0u);
    EXPECT_EQ(std::vector<uint64_t>(list, list + count), c.expected);
  }
  uint64_t list[2] = {};
  uint32_t count = 99;
  install({{{}, {kOneRep}, {}, {}}});
  EXPECT_EQ(IZavDashPb_Table_GetBitrateList(kHandle, list, &count, 2), 0u);
  EXPECT_EQ(count, 0u);
  install({});
  EXPECT_EQ(IZavDashPb_Table_GetBitrateList(kHandle, list, &count, 2), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetBitrateList(kHandle, nullptr, &count, 2), 4u);
}

TEST_F(StreamQueriesTest, AdaptationSetNumberOverAllPeriods) {
  install({{{kOneRep}, {kOneRep, kOneRep}, {}, {kOneRep}},
           {{}, {kOneRep}, {kOneRep}, {}},
           {{kOneRep}, {}, {}, {}}});
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 0), 2u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 1), 3u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 2), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 3), 0u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 4), 0u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandleCount, 1), 0u);
}

TEST_F(StreamQueriesTest, AudioSetIndexInUseIsNeverNegative) {
  IZavDashPb_Table_init_TrackIndex(kHandle);
  EXPECT_EQ(IZavDashPb_Ctrl_GetAudioSetIndex(kHandle), 0u);
  dash_track_index[kHandle].audio_seted_idx = 2;
  EXPECT_EQ(IZavDashPb_Ctrl_GetAudioSetIndex(kHandle), 2u);
  IZavDashPb_Table_init_TrackIndex(kHandle);
  uint8_t rate = 7;
  EXPECT_EQ(IZavDashPb_Table_getCurrentLineRate(kHandle, &rate), 0u);
  EXPECT_EQ(rate, 7);
}

TEST_F(StreamQueriesTest, MissingTableOrPresentationOrOutput) {
  uint32_t count = 9, number = 9, width = 9, height = 9;
  uint64_t bandwidth = 9;
  char text[IZAV_DASH_TABLE_FORMAT_INFO_LEN] = {};
  // No table: counts keep their value, the others clear theirs first.
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamNum(kHandle, 0, &count), 4u);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(IZavDashPb_Table_getCurrentVideoStream(kHandle, 0, 0, 0, &number), 4u);
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(IZavDashPb_Table_getMaxVideoStreamResolution(kHandle, &width, &height), 4u);
  EXPECT_EQ(IZavDashPb_Table_getVideoFormat(kHandle, 0, 0, 0, text, &count), 4u);

  install({kEmpty});
  IZAV_DASH_MPD_T* const presentation = dash_url_table[kHandle]->ptMpd;
  dash_url_table[kHandle]->ptMpd = nullptr;
  number = 9;
  EXPECT_EQ(IZavDashPb_Table_getCurrentAudioStream(kHandle, 0, 0, 0, &number), 4u);
  EXPECT_EQ(number, 9u) << "cleared only once the presentation is there";
  EXPECT_EQ(IZavDashPb_Table_getAudioStreamNum(kHandle, 0, &count), 4u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(IZavDashPb_Table_getStreamQuality(kHandle, 0, 0, &bandwidth), 4u);
  uint64_t list[1];
  EXPECT_EQ(IZavDashPb_Table_GetBitrateList(kHandle, list, &count, 1), 0u);
  EXPECT_EQ(IZavDashPb_Table_GetAdaptationSetNumber(kHandle, 0), 0u);
  dash_url_table[kHandle]->ptMpd = presentation;

  EXPECT_EQ(IZavDashPb_Table_getSubtitleStreamNum(kHandleCount, 0, &count), 4u);
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamNum(kHandle, 0, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_getVideoStreamResolution(kHandle, 0, 0, &width, nullptr), 4u);
}

}  // namespace
}  // namespace zavdash::test
