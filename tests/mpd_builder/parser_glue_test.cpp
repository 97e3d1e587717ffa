// The parser glue: instance life, the parse results, and the MPD facts that the control side
// reads through it, with and without an instance.
#include "mpd_builder/parser_glue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mpd_builder/drm_flags.h"
#include "mpd_parser/parsed_mpd.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;
constexpr uint32_t kLocationBufferSize = 1024;

const std::string kLive = std::string("profiles=\"") + kLiveProfile + "\" ";

class ParserGlueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u); }
  void TearDown() override {
    for (uint32_t handle = 0; handle < kHandleCount; ++handle)
      IZavDashPb_ParserGlue_DeleteResource(handle);
  }

  uint32_t parse(const std::string& text) {
    return mpeg_dash_add_url_to_inst(write_mpd_file(text).c_str(), g_parser_inst[kHandle]);
  }
};

TEST_F(ParserGlueTest, CreateKeepsTheFirstInstanceAndDeleteAlwaysSucceeds) {
  MPDParser* const first = g_parser_inst[kHandle];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
  EXPECT_EQ(g_parser_inst[kHandle], first);

  EXPECT_EQ(IZavDashPb_ParserGlue_DeleteResource(kHandle), 0u);
  EXPECT_EQ(g_parser_inst[kHandle], nullptr);
  EXPECT_EQ(IZavDashPb_ParserGlue_DeleteResource(kHandle), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_DeleteResource(0), 0u);
}

TEST_F(ParserGlueTest, MapsParserResults) {
  const struct {
    const char* name;
    std::string text;
    uint32_t result;
  } cases[] = {
      {"static with content", static_mpd(period_with("", kVideoSet)), PARSER_GLUE_OK},
      {"dynamic without content",
       mpd_text(kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT2S\"", ""),
       PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT},
      {"unknown profile",
       mpd_text("profiles=\"urn:example:other\" mediaPresentationDuration=\"PT60S\"",
                period_with("", kVideoSet)),
       PARSER_GLUE_PROFILE_REFUSED},
      {"not XML", "<MPD profiles=", PARSER_GLUE_PARSE_FAILED},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.result) << c.name;
}

TEST_F(ParserGlueTest, RefusesAnEmptyPathOrNoInstanceWithoutClearingTheDrmFlags) {
  DRMType_flag = kDrmFlagMarlin;
  EXPECT_EQ(mpeg_dash_add_url_to_inst("", g_parser_inst[kHandle]), PARSER_GLUE_FAILED);
  EXPECT_EQ(mpeg_dash_add_url_to_inst(write_mpd_file(static_mpd("")).c_str(), nullptr),
            PARSER_GLUE_FAILED);
  EXPECT_EQ(DRMType_flag, kDrmFlagMarlin);
  EXPECT_EQ(parse(static_mpd(period_with("", kVideoSet))), PARSER_GLUE_OK);
  EXPECT_EQ(DRMType_flag, 0u);
}

TEST_F(ParserGlueTest, AnswersTheMpdFactsOfTheLastParse) {
  ASSERT_EQ(parse(mpd_text(kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT2.5S\" "
                                   "availabilityStartTime=\"2024-01-01T00:00:00Z\" "
                                   "minBufferTime=\"PT1.9S\" maxSegmentDuration=\"PT4S\" "
                                   "timeShiftBufferDepth=\"PT30S\"",
                           period_with("start=\"PT0S\"", kVideoSet))),
            PARSER_GLUE_OK);
  uint32_t dynamic = 7;
  EXPECT_EQ(IZavDashPb_ParserGlue_DynamicMpd(kHandle, &dynamic), 0u);
  EXPECT_EQ(dynamic, 1u);
  uint32_t min_buffer_s = 7;
  EXPECT_EQ(IZavDashPb_ParserGlue_GetMiniBufferTime(kHandle, &min_buffer_s), 0u);
  EXPECT_EQ(min_buffer_s, 1u);
  EXPECT_DOUBLE_EQ(IZavDashPb_ParserGlue_GetSubMaxSegDuration(kHandle), 4.0);
  EXPECT_DOUBLE_EQ(IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(kHandle), 30.0);
  EXPECT_EQ(IZavDashPb_ParserGlue_getProfileType(kHandle), 3u);
  EXPECT_EQ(IZavDashPb_ParserGlue_hasSegmentTimeLine(kHandle), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetDRMType(kHandle), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_DynamicMpd(kHandle, nullptr), PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetMiniBufferTime(kHandle, nullptr), PARSER_GLUE_INVALID_PARAM);
}

TEST_F(ParserGlueTest, RecodesTheCustomerProfile) {
  const std::string dvb = "urn:dvb:dash:profile:dvb-dash:2014";
  const struct {
    std::string profiles;
    uint32_t code;
  } cases[] = {
      {kLiveProfile, 0},
      {"urn:hbbtv:dash:profile:isoff-live:2012", 1},
      {dvb, 2},
      {"urn:dvb:dash:profile:dvb-dash:isoff-ext-live:2014", 3},
      {dvb + ",urn:dvb:dash:profile:dvb-dash:isoff-ext-on-demand:2014", 4},
      {std::string(kLiveProfile) + ",http://dashif.org/guidelines/dash264", 5},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(mpd_text("profiles=\"" + c.profiles + "\" mediaPresentationDuration=\"PT60S\"",
                             period_with("", kVideoSet))),
              PARSER_GLUE_OK)
        << c.profiles;
    EXPECT_EQ(IZavDashPb_ParserGlue_GetCustprofile(kHandle), c.code) << c.profiles;
  }
}

TEST_F(ParserGlueTest, TellsAPeriodDurationTakenFromTheUpdatePeriod) {
  const std::string dynamic = kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\"";
  const struct {
    const char* name;
    std::string text;
    uint32_t marked;
  } cases[] = {
      {"dynamic, open Period", mpd_text(dynamic, period_with("start=\"PT0S\"", kVideoSet)), 1},
      {"static", static_mpd(period_with("start=\"PT0S\"", kVideoSet)), 0},
      {"dynamic without Period", mpd_text(dynamic, ""), 0},
  };
  for (const auto& c : cases) {
    parse(c.text);
    EXPECT_EQ(IZavDashPb_ParserGlue_CheckPeriodDuartion(kHandle), c.marked) << c.name;
  }
}

TEST_F(ParserGlueTest, CopiesALocationOnlyWhenItFitsWithItsTerminator) {
  const struct {
    size_t location_length;
    uint32_t result;
    bool copied;
  } cases[] = {{kLocationBufferSize - 1, PARSER_GLUE_OK, true},
               {kLocationBufferSize, PARSER_GLUE_FAILED, false}};
  for (const auto& c : cases) {
    const std::string prefix = "http://example.com/";
    const std::string location = prefix + std::string(c.location_length - prefix.size(), 'a');
    ASSERT_EQ(parse(mpd_text(kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT2.5S\"",
                             "<Location>" + location + "</Location>")),
              PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT);
    char buffer[kLocationBufferSize];
    std::memset(buffer, 'x', sizeof(buffer));
    uint64_t update_period_s = 99;
    EXPECT_EQ(
        IZavDashPb_ParserGlue_GetDynamicInfo(kHandle, &update_period_s, buffer, sizeof(buffer)),
        c.result);
    if (c.copied) {
      EXPECT_EQ(std::string(buffer), location);
      EXPECT_EQ(update_period_s, 3u);
    } else {
      EXPECT_EQ(buffer[0], 'x');
      EXPECT_EQ(update_period_s, 99u);
    }
  }
  uint64_t update_period_s = 0;
  char buffer[4];
  EXPECT_EQ(IZavDashPb_ParserGlue_GetDynamicInfo(kHandle, &update_period_s, buffer, 0),
            PARSER_GLUE_FAILED);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetDynamicInfo(kHandle, &update_period_s, nullptr, 4),
            PARSER_GLUE_INVALID_PARAM);
}

TEST_F(ParserGlueTest, AnswersForAHandleWithoutInstance) {
  constexpr uint32_t kBare = 1;
  uint32_t word = 7;
  EXPECT_EQ(IZavDashPb_ParserGlue_DynamicMpd(kBare, &word), PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(word, 7u);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetMiniBufferTime(kBare, &word), 0u);
  EXPECT_EQ(word, 0u);
  uint64_t update_period_s = 0;
  char buffer[8];
  EXPECT_EQ(IZavDashPb_ParserGlue_GetDynamicInfo(kBare, &update_period_s, buffer, sizeof(buffer)),
            PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetDRMType(kBare), 1u);
  EXPECT_EQ(IZavDashPb_ParserGlue_isSpecialDynamic(kBare), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_getProfileType(kBare), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_CheckPeriodDuartion(kBare), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetCustprofile(kBare), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_hasSegmentTimeLine(kBare), 0u);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetSubMaxSegDuration(kBare), 0.0);
  EXPECT_EQ(IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(kBare), 0.0);
}

TEST_F(ParserGlueTest, RefusesNullArgumentsOfTheXlinkOperations) {
  IZAV_DASH_XLINK_ENTRY_T entry{};
  uint32_t count = 1;
  char path[] = "x.mpd";
  EXPECT_EQ(IZavDashPb_ParserGlue_Xlink_OnLoad_Build(kHandle, nullptr, &entry, &count),
            PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_Xlink_OnLoad_Build(kHandle, path, &entry, nullptr),
            PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_Merge_OnLoad_Xlink(kHandle, nullptr, &entry, 1),
            PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_Merge_OnRequest_Xlink(kHandle, path, nullptr),
            PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(IZavDashPb_ParserGlue_Xlink_OnLoad_Build(kHandle, path, &entry, &count),
            PARSER_GLUE_FAILED);
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace zavdash::test
