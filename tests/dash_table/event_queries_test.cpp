#include "dash_table/event_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/font_queries.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 0;
constexpr uint64_t kPresentationMs = 60000;

struct EventFields {
  uint64_t presentation_time;
  uint64_t duration;
  uint32_t id;
  std::string message;
};

class EventQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZAV_DASH_TABLE_T* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    table->ptMpd->ptPeriods = IZavDashPb_Table_calloc_Period();
    dash_url_table[kHandle] = table;
    period().u8DurationMs = kPresentationMs;
    period().u4SubtitleAdaptationSetSize = 1;
    period().ptSubtitleAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
    subtitle().u4RepresentationSize = 1;
    subtitle().ptRepresentations = IZavDashPb_Table_calloc_Representation(1);
  }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  static IZAV_DASH_PERIOD_T& period() { return *dash_url_table[kHandle]->ptMpd->ptPeriods; }
  static IZAV_DASH_ADAPTATIONSET_T& subtitle() { return period().ptSubtitleAdaptationSets[0]; }

  // Gives the period one stream per entry of `streams`; a null value text means no @value.
  static void set_streams(const std::vector<std::vector<EventFields>>& streams,
                          uint32_t timescale = 1000, const char* scheme = "urn:scheme",
                          const char* value = "v1") {
    const uint32_t count = static_cast<uint32_t>(streams.size());
    period().u4EventStreamSize = count;
    period().ptEventStreams = static_cast<IZAV_DASH_EVENTSTREAM_T*>(
        IZavDashPb_malloc(count * sizeof(IZAV_DASH_EVENTSTREAM_T)));
    for (uint32_t s = 0; s < count; ++s) {
      IZAV_DASH_EVENTSTREAM_T& stream = period().ptEventStreams[s];
      stream.pu1SchemeIdUri = owned(scheme);
      stream.pu1Value = value != nullptr ? owned(value) : nullptr;
      stream.u4TimeScale = timescale;
      stream.u4EventSize = static_cast<uint32_t>(streams[s].size());
      if (streams[s].empty()) continue;
      stream.ptEvents = static_cast<IZAV_DASH_EVENT_T*>(
          IZavDashPb_malloc(stream.u4EventSize * sizeof(IZAV_DASH_EVENT_T)));
      for (uint32_t e = 0; e < stream.u4EventSize; ++e) {
        const EventFields& fields = streams[s][e];
        stream.ptEvents[e].u8PresentationTime = fields.presentation_time;
        stream.ptEvents[e].u8Duration = fields.duration;
        stream.ptEvents[e].u4Id = fields.id;
        if (!fields.message.empty()) stream.ptEvents[e].pu1Message = owned(fields.message);
      }
    }
  }

  // A fresh cue, as the control thread clears it before each call.
  uint32_t due(uint64_t positionMs, uint8_t ntpLive = 0) {
    std::memset(&cue_, 0, sizeof cue_);
    return IZavDashPb_Ctrl_GetEventStream(kHandle, 0, positionMs, &cue_, ntpLive);
  }

  IZAV_DASH_EVENT_CUE_T cue_{};
};

TEST_F(EventQueriesTest, ACueCarriesTheEventAndItsStream) {
  set_streams({{{90000, 0, 42, "hello"}}}, 90000);
  ASSERT_EQ(due(1000), 0u);
  EXPECT_EQ(cue_.u4TrackKind, 11u);
  EXPECT_EQ(cue_.u4TrackMode, 1u);
  EXPECT_EQ(cue_.u4EventId, 42u);
  EXPECT_EQ(cue_.u8CueStartMs, 1000u);
  EXPECT_EQ(cue_.u8CueEndMs, kPresentationMs);  // no duration: to the end of the presentation
  EXPECT_STREQ(cue_.u1inBandMetadataTrackDispatchType, "urn:scheme v1");
  EXPECT_STREQ(cue_.au1MessageData, "hello");
  EXPECT_EQ(period().ptEventStreams[0].ptEvents[0].fgSend, 1);
}

TEST_F(EventQueriesTest, AnEventIsDueFromItsStartUntilBeforeItsEnd) {
  struct Case {
    uint64_t presentation_time;
    uint64_t duration;
    uint32_t timescale;
    uint64_t position_ms;
    uint32_t expected;
  };
  const Case cases[] = {
      {90000, 0, 90000, 999, 1},   {90000, 0, 90000, 1000, 0},
      {90000, 0, 90000, 60000, 1},                              // the presentation ends first
      {2000, 100, 1000, 2249, 0},  {2000, 100, 1000, 2250, 1},  // short events last 250 ms
      {2000, 500, 1000, 2499, 0},  {2000, 500, 1000, 2500, 1},
      {5, 0, 0, 5000, 0},          {5, 0, 0, 4999, 1},  // timescale 0 counts as 1
  };
  for (const Case& c : cases) {
    IZavDashPb_Table_free_EventStream(period().ptEventStreams);
    IZavDashPb_free(period().ptEventStreams);
    set_streams({{{c.presentation_time, c.duration, 1, ""}}}, c.timescale);
    EXPECT_EQ(due(c.position_ms), c.expected)
        << c.presentation_time << "/" << c.timescale << " at " << c.position_ms;
  }
}

TEST_F(EventQueriesTest, EachEventIsDeliveredOnce) {
  set_streams({{{0, 0, 1, "a"}}, {{0, 0, 2, "b"}}});
  EXPECT_EQ(due(0, 1), 1u);  // position 0 of an NTP-live playback: nothing is due
  ASSERT_EQ(due(500), 0u);
  EXPECT_EQ(cue_.u4EventId, 1u);
  ASSERT_EQ(due(500), 0u);
  EXPECT_EQ(cue_.u4EventId, 2u);
  EXPECT_EQ(due(500), 1u);
  EXPECT_EQ(due(30000), 1u);
}

TEST_F(EventQueriesTest, DispatchTypeAndMessageAreCutOrLeftOut) {
  struct Case {
    size_t scheme_len;
    int value_len;  // -1 for no @value
    size_t message_len;
    size_t dispatch_len;
    size_t copied_message_len;
  };
  const Case cases[] = {
      {100, 26, 1023, 127, 1023},
      {100, 27, 1024, 0, 1023},
      {127, -1, 1025, 127, 0},
      {128, -1, 10, 0, 10},
  };
  for (const Case& c : cases) {
    IZavDashPb_Table_free_EventStream(period().ptEventStreams);
    IZavDashPb_free(period().ptEventStreams);
    const std::string scheme(c.scheme_len, 's');
    const std::string value(c.value_len < 0 ? 0 : static_cast<size_t>(c.value_len), 'v');
    set_streams({{{0, 0, 1, std::string(c.message_len, 'm')}}}, 1000, scheme.c_str(),
                c.value_len < 0 ? nullptr : value.c_str());
    ASSERT_EQ(due(100), 0u) << c.scheme_len << "+" << c.value_len;
    EXPECT_EQ(std::strlen(cue_.u1inBandMetadataTrackDispatchType), c.dispatch_len)
        << c.scheme_len << "+" << c.value_len;
    EXPECT_EQ(std::strlen(cue_.au1MessageData), c.copied_message_len) << c.message_len;
    EXPECT_EQ(period().ptEventStreams[0].ptEvents[0].fgSend, 1);
  }
}

TEST_F(EventQueriesTest, StreamsWithoutEventsAndRefusals) {
  EXPECT_EQ(due(0), 1u);  // no event stream
  set_streams({{}, {{0, 0, 7, ""}}});
  ASSERT_EQ(due(0), 0u);
  EXPECT_EQ(cue_.u4EventId, 7u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetEventStream(4, 0, 0, &cue_, 0), 4u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetEventStream(kHandle, 0, 0, nullptr, 0), 4u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetEventStream(kHandle, -1, 0, &cue_, 0), 4u);
}

TEST_F(EventQueriesTest, CurrentEventStreamOfAPeriod) {
  uint32_t has = 9;
  IZAV_DASH_EVENTSTREAM_T* streams = nullptr;
  EXPECT_EQ(IZavDashPb_Table_GetCurrentEventStream(kHandle, 0, &has, nullptr, &streams), 0u);
  EXPECT_EQ(has, 0u);
  EXPECT_EQ(streams, nullptr);
  set_streams({{{0, 0, 1, ""}}});
  EXPECT_EQ(IZavDashPb_Table_GetCurrentEventStream(kHandle, 0, &has, nullptr, &streams), 0u);
  EXPECT_EQ(has, 1u);
  EXPECT_EQ(streams, period().ptEventStreams);
  EXPECT_EQ(IZavDashPb_Table_GetCurrentEventStream(kHandle, -1, &has, nullptr, &streams), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetCurrentEventStream(4, 0, &has, nullptr, &streams), 4u);
}

IZAV_DASH_INBANDEVENT_T* inband_events(uint32_t count, const char* scheme) {
  IZAV_DASH_INBANDEVENT_T* events = static_cast<IZAV_DASH_INBANDEVENT_T*>(
      IZavDashPb_malloc(count * sizeof(IZAV_DASH_INBANDEVENT_T)));
  for (uint32_t i = 0; i < count; ++i) {
    events[i].pu1SchemeIdUri = owned(scheme);
    events[i].pu1Value = owned("1");
    events[i].pu1Id = owned(std::to_string(i));
  }
  return events;
}

TEST_F(EventQueriesTest, InbandDeclarationsOfTheSetComeBeforeTheRepresentation) {
  constexpr uint32_t kSubtitleTrack = 2;
  IZAV_DASH_REPRESENTATION_T& rep = subtitle().ptRepresentations[0];
  rep.u4InbandEventSize = 1;
  rep.ptInbandEvents = inband_events(1, "urn:rep");
  uint32_t found = 9;
  uint32_t declarations = 1;
  IZAV_DASH_INBAND_EVENT_INFO_T info{};
  EXPECT_EQ(IZavDashPb_Table_GetCurrentInbandEvent(kHandle, 0, 0, 0, kSubtitleTrack, &found,
                                                   &declarations, &info),
            0u);
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(declarations, 2u);
  EXPECT_STREQ(info.pu1SchemeIdUri, "urn:rep");
  EXPECT_EQ(info.u4Level, 1u);

  subtitle().u4InbandEventSize = 2;
  subtitle().ptInbandEvents = inband_events(2, "urn:set");
  EXPECT_EQ(IZavDashPb_Table_GetCurrentInbandEvent(kHandle, 0, 0, 5, kSubtitleTrack, &found,
                                                   &declarations, &info),
            0u);
  EXPECT_EQ(declarations, 4u);
  EXPECT_STREQ(info.pu1SchemeIdUri, "urn:set");
  EXPECT_STREQ(info.pu1Id, "0");
  EXPECT_EQ(info.u4Level, 0u);

  IZavDashPb_Table_free_InbandEvent(&subtitle().ptInbandEvents[0]);
  IZavDashPb_Table_free_InbandEvent(&subtitle().ptInbandEvents[1]);
  IZavDashPb_free(subtitle().ptInbandEvents);
  subtitle().ptInbandEvents = nullptr;
  subtitle().u4InbandEventSize = 0;
  struct Case {
    uint32_t set;
    uint32_t rep;
    uint32_t track;
  };
  for (const Case& c :
       {Case{0, 1, kSubtitleTrack}, Case{1, 0, kSubtitleTrack}, Case{0, 0, 0}, Case{0, 0, 3}}) {
    found = 9;
    EXPECT_EQ(IZavDashPb_Table_GetCurrentInbandEvent(kHandle, 0, c.set, c.rep, c.track, &found,
                                                     &declarations, nullptr),
              1u);
    EXPECT_EQ(found, 0u);
  }
  EXPECT_EQ(declarations, 4u);
}

IZAV_DASH_SUBTITLEFONT_T* font_named(const char* family) {
  IZAV_DASH_SUBTITLEFONT_T* font = zeroed<IZAV_DASH_SUBTITLEFONT_T>();
  font->pu1FontFamily = owned(family);
  font->pu1FontUrl = owned(std::string("http://fonts.example/") + family);
  return font;
}

TEST_F(EventQueriesTest, SubtitleFontOfTheSetElseOfTheRepresentation) {
  IZAV_DASH_REPRESENTATION_T& rep = subtitle().ptRepresentations[0];
  IZAV_DASH_SUBTITLEFONT_T font{};
  uint32_t kind = 9;
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 0, 0, &font, &kind), 1u);
  EXPECT_EQ(kind, 0u);

  rep.u4FontKind = 2;
  rep.ptSubtitleFont = font_named("rep");
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 0, 0, &font, &kind), 0u);
  EXPECT_EQ(kind, 2u);
  EXPECT_STREQ(font.pu1FontFamily, "rep");
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 0, 1, &font, &kind), 1u);

  subtitle().u4FontKind = 1;
  subtitle().ptSubtitleFont = font_named("set");
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 0, 0, &font, &kind), 0u);
  EXPECT_EQ(kind, 1u);
  EXPECT_STREQ(font.pu1FontFamily, "set");
  EXPECT_STREQ(font.pu1FontUrl, "http://fonts.example/set");

  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 1, 0, &font, &kind), 1u);
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, -1, 0, 0, &font, &kind), 1u);
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(kHandle, 0, 0, 0, nullptr, &kind), 4u);
  EXPECT_EQ(IZavDashPb_Table_getSubtitleFontInfo(4, 0, 0, 0, &font, &kind), 4u);
}

}  // namespace
}  // namespace zavdash::test
