// Descriptors of an AdaptationSet or a Representation: kind and role bits, the DVB highest
// temporal id, in-band event streams and the DVB font download.
#include "mpd_builder/descriptors.h"

#include <gtest/gtest.h>

#include <string>

#include "dash_table/record_memory.h"
#include "dash_table/records.h"
#include "mpd_binding/binding_fixture.h"
#include "mpd_builder/inband_events.h"
#include "mpd_builder/subtitle_font.h"
#include "runtime/allocator.h"
#include "runtime/console_capture.h"

namespace zavdash::test {
namespace {

constexpr char kRoleScheme[] = "urn:mpeg:dash:role:2011";
constexpr char kAudioPurposeScheme[] = "urn:tva:metadata:cs:AudioPurposeCS:2007";
constexpr char kFontScheme[] = "urn:dvb:dash:fontdownload:2014";

std::string descriptor(const std::string& tag, const std::string& scheme,
                       const std::string& value) {
  return "<" + tag + " schemeIdUri=\"" + scheme + "\" value=\"" + value + "\"/>";
}
std::string role(const std::string& value, const std::string& scheme = kRoleScheme) {
  return descriptor("Role", scheme, value);
}
std::string accessibility(const std::string& value, const std::string& scheme = kRoleScheme) {
  return descriptor("Accessibility", scheme, value);
}

// The first AdaptationSet of an MPD whose one Period holds `sets`.
class AdaptationSetTest : public ::testing::Test {
 protected:
  void load(const std::string& set_content) {
    document_ = load_text(std::string(kMpdOpen) + "<Period><AdaptationSet>" + set_content +
                          "</AdaptationSet></Period></MPD>");
    set_ = document_.MPD().first().Period().first().AdaptationSet().first();
  }

  MPDSchema::CMPDSchema document_;
  MPDSchema::CAdaptationSetType set_;
};

using KindAndRoles = AdaptationSetTest;

TEST_F(KindAndRoles, RoleAndAccessibilityValuesGiveKindAndBits) {
  struct Case {
    std::string descriptors;
    uint32_t kind;
    uint64_t bits;
  };
  const Case cases[] = {
      {"", DASH_TRACK_KIND_NONE, 0},
      {role("main"), DASH_TRACK_KIND_MAIN, DASH_ROLE_BIT_MAIN},
      {role("dub"), DASH_TRACK_KIND_DUB, DASH_ROLE_BIT_DUB},
      {role("dub") + role("supplementary"), DASH_TRACK_KIND_DUB,
       DASH_ROLE_BIT_DUB | DASH_ROLE_BIT_SUPPLEMENTARY},
      {role("description"), DASH_TRACK_KIND_DESCRIPTION, DASH_ROLE_BIT_DESCRIPTION},
      {role("alternate"), DASH_TRACK_KIND_ALTERNATE, DASH_ROLE_BIT_ALTERNATE},
      {role("commentary"), DASH_TRACK_KIND_COMMENTARY, DASH_ROLE_BIT_COMMENTARY},
      // The kind pass reads values under any scheme; bits come from the role scheme only.
      {role("main", "urn:example:roles"), DASH_TRACK_KIND_MAIN, 0},
      {role("forcedSubtitle"), DASH_TRACK_KIND_SUBTITLE, 0},
      {role("caption") + role("main"), DASH_TRACK_KIND_MAIN,
       DASH_ROLE_BIT_CAPTION | DASH_ROLE_BIT_MAIN},
      {accessibility("sdh"), DASH_TRACK_KIND_DESCRIPTION, 0},
      {accessibility("easyReader"), DASH_TRACK_KIND_CAPTION, 0},
      {role("main") + accessibility("caption"), DASH_TRACK_KIND_CAPTION,
       DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_CAPTION},
      {accessibility("description"), DASH_TRACK_KIND_NONE, 0},
      {accessibility("1", kAudioPurposeScheme), DASH_TRACK_KIND_NONE,
       DASH_ROLE_BIT_VISUALLY_IMPAIRED},
      {accessibility("7", kAudioPurposeScheme) + accessibility("2", kAudioPurposeScheme),
       DASH_TRACK_KIND_NONE, DASH_ROLE_BIT_AUDIO_PURPOSE_7 | DASH_ROLE_BIT_HARD_OF_HEARING},
      {accessibility("8", kAudioPurposeScheme), DASH_TRACK_KIND_NONE, 0},
      // "10 r0" ends the kind pass; the descriptor pass still reads every descriptor.
      {role("10 r0") + accessibility("audioDescription") + role("main"), DASH_TRACK_KIND_MAIN,
       DASH_ROLE_BIT_MAIN},
      {role("10 r0", "urn:example:roles") + accessibility("audioDescription"), DASH_TRACK_KIND_NONE,
       0},
      {"<Role schemeIdUri=\"urn:mpeg:dash:role:2011\"/>", DASH_TRACK_KIND_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptors);
    load(c.descriptors);
    IZAV_DASH_ADAPTATIONSET_T record{};
    record.u4Kind = 99;
    record.u8RoleFlags = 0xFFFF;
    ASSERT_EQ(mpeg_dash_create_kind(&set_, &record.u4Kind), 0u);
    ASSERT_EQ(mpeg_dash_get_descriptor(&set_, &record), 0u);
    EXPECT_EQ(record.u4Kind, c.kind);
    EXPECT_EQ(record.u8RoleFlags, c.bits);
  }
}

TEST_F(KindAndRoles, HighestTemporalIdComesFromTheAdaptationSetOnly) {
  const std::string scheme = "urn:dvb:dash:highest_temporal_id:2017";
  const std::pair<std::string, uint32_t> cases[] = {
      {descriptor("SupplementalProperty", scheme, "2"), 2},
      {descriptor("SupplementalProperty", scheme, "1") +
           descriptor("SupplementalProperty", scheme, " 5x"),
       5},
      {descriptor("SupplementalProperty", scheme, "none"), 0},
      {"<Representation>" + descriptor("SupplementalProperty", scheme, "2") + "</Representation>",
       0},
  };
  for (const auto& [content, id] : cases) {
    SCOPED_TRACE(content);
    load(content);
    IZAV_DASH_ADAPTATIONSET_T record{};
    ASSERT_EQ(mpeg_dash_get_descriptor(&set_, &record), 0u);
    EXPECT_EQ(record.u4HighestTemporalId, id);
  }
}

TEST_F(KindAndRoles, PerceptualQuantiserContentIsNotedOnlyForAllThreeValues) {
  const auto colour = [](const char* transfer) {
    return descriptor("EssentialProperty", "urn:mpeg:mpegB:cicp:ColourPrimaries", "9") +
           descriptor("EssentialProperty", "urn:mpeg:mpegB:cicp:MatrixCoeffients", "9") +
           descriptor("EssentialProperty", "urn:mpeg:mpegB:cicp:TransferCharacteristics", transfer);
  };
  read_log_level_from("7\n");
  IZAV_DASH_ADAPTATIONSET_T record{};
  load(colour("16"));
  const std::string pq = console_output_of([&] { mpeg_dash_get_descriptor(&set_, &record); });
  load(colour("14"));
  const std::string hlg = console_output_of([&] { mpeg_dash_get_descriptor(&set_, &record); });
  read_log_level_from("4\n");
  EXPECT_NE(pq.find("PQ10 content."), std::string::npos);
  EXPECT_EQ(hlg.find("PQ10 content."), std::string::npos);
  EXPECT_EQ(hlg.find("unrecgonized"), std::string::npos);
}

TEST_F(KindAndRoles, NullArgumentsFailAndLeaveTheRecord) {
  load(role("main"));
  IZAV_DASH_ADAPTATIONSET_T record{};
  record.u8RoleFlags = 7;
  EXPECT_EQ(mpeg_dash_create_kind(nullptr, &record.u4Kind), 3u);
  EXPECT_EQ(mpeg_dash_create_kind(&set_, nullptr), 3u);
  EXPECT_EQ(mpeg_dash_get_descriptor(nullptr, &record), 3u);
  EXPECT_EQ(mpeg_dash_get_descriptor(&set_, nullptr), 3u);
  EXPECT_EQ(record.u8RoleFlags, 7u);
}

// In-band event streams, released at the end so that the leak check sees every text.
class InbandEvents : public AdaptationSetTest {
 protected:
  void TearDown() override {
    for (uint32_t i = 0; i < count_; ++i) IZavDashPb_Table_free_InbandEvent(&events_[i]);
    IZavDashPb_free(events_);
  }
  uint32_t build(const std::string& content) {
    load(content);
    return mpeg_dash_create_inbandEvent(&set_, &events_, &count_);
  }

  IZAV_DASH_INBANDEVENT_T* events_ = nullptr;
  uint32_t count_ = 0;
};

TEST_F(InbandEvents, EachStreamGivesARecordInDocumentOrder) {
  ASSERT_EQ(build(R"(<InbandEventStream schemeIdUri="urn:mpeg:dash:event:2012" value="1"/>)"
                  R"(<InbandEventStream schemeIdUri="urn:example:ad" id="7"/>)"),
            0u);
  ASSERT_EQ(count_, 2u);
  EXPECT_STREQ(events_[0].pu1SchemeIdUri, "urn:mpeg:dash:event:2012");
  EXPECT_STREQ(events_[0].pu1Value, "1");
  EXPECT_EQ(events_[0].pu1Id, nullptr);
  EXPECT_STREQ(events_[1].pu1SchemeIdUri, "urn:example:ad");
  EXPECT_EQ(events_[1].pu1Value, nullptr);
  EXPECT_STREQ(events_[1].pu1Id, "7");
}

TEST_F(InbandEvents, WithoutStreamsTheOutputsAreEmpty) {
  IZAV_DASH_INBANDEVENT_T unused{};
  events_ = &unused;
  count_ = 5;
  ASSERT_EQ(build("<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"main\"/>"), 0u);
  EXPECT_EQ(events_, nullptr);
  EXPECT_EQ(count_, 0u);
}

TEST_F(InbandEvents, AnEmptyAttributeFailsAndKeepsTheOutputs) {
  const char* const failing[] = {
      R"(<InbandEventStream schemeIdUri="urn:a" value=""/>)",
      R"(<InbandEventStream schemeIdUri=""/>)",
      R"(<InbandEventStream schemeIdUri="urn:a" id="1"/><InbandEventStream value="2"/>)"
      R"(<InbandEventStream schemeIdUri="urn:c" id=""/>)",
  };
  IZAV_DASH_INBANDEVENT_T held{};
  for (const char* content : failing) {
    SCOPED_TRACE(content);
    events_ = &held;
    count_ = 9;
    EXPECT_EQ(build(content), 3u);
    EXPECT_EQ(events_, &held);
    EXPECT_EQ(count_, 9u);
  }
  events_ = nullptr;
  count_ = 0;
}

// Font download records, filled from the one property that the caller found.
class FontDownload : public AdaptationSetTest {
 protected:
  void SetUp() override {
    font_ = static_cast<IZAV_DASH_SUBTITLEFONT_T*>(IZavDashPb_malloc(sizeof(*font_)));
  }
  void TearDown() override { IZavDashPb_Table_free_SubtitleFont(font_); }

  static std::string text(const char* field) { return field == nullptr ? "(null)" : field; }
  void expect_font(const char* scheme, const char* value, const char* url, const char* family,
                   const char* mime_type) const {
    EXPECT_EQ(text(font_->pu1SchemeIdUri), scheme);
    EXPECT_EQ(text(font_->pu1Value), value);
    EXPECT_EQ(text(font_->pu1FontUrl), url);
    EXPECT_EQ(text(font_->pu1FontFamily), family);
    EXPECT_EQ(text(font_->pu1FontMimeType), mime_type);
  }

  IZAV_DASH_SUBTITLEFONT_T* font_ = nullptr;
};

std::string font_property(const std::string& tag, const std::string& attributes) {
  return "<" + tag + " schemeIdUri=\"" + kFontScheme + "\" " + attributes + "/>";
}

TEST_F(FontDownload, TheEssentialPropertyGivesAllFiveTexts) {
  load(font_property("EssentialProperty",
                     R"(value="1" dvb:url="fonts/a.woff" dvb:fontFamily="Tiresias" )"
                     R"(dvb:mimeType="application/font-woff")"));
  const auto property = set_.EssentialProperty().first();
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 0u);
  expect_font(kFontScheme, "1", "fonts/a.woff", "Tiresias", "application/font-woff");
}

TEST_F(FontDownload, AbsentAttributesGiveEmptyTextsAndAnAbsentValueNone) {
  load(font_property("EssentialProperty", R"(dvb:url="a.woff" dvb:fontFamily="F")"));
  const auto property = set_.EssentialProperty().first();
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 0u);
  expect_font(kFontScheme, "(null)", "a.woff", "F", "");
}

TEST_F(FontDownload, TheMatchingPropertyIsReadNotTheFirstOne) {
  load(R"(<EssentialProperty schemeIdUri="urn:example:other" value="x" dvb:url="wrong"/>)" +
       font_property("EssentialProperty", R"(value="e" dvb:url="essential.woff")") +
       R"(<SupplementalProperty schemeIdUri="urn:example:other" dvb:url="wrong"/>)" +
       font_property("SupplementalProperty", R"(value="s" dvb:url="supplemental.woff" )"
                                             R"(dvb:fontFamily="S" dvb:mimeType="font/otf")"));
  const auto supplemental = set_.SupplementalProperty()[1];
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&supplemental, DASH_FONT_SIGNAL_SUPPLEMENTAL, &font_),
            0u);
  expect_font(kFontScheme, "s", "supplemental.woff", "S", "font/otf");

  IZavDashPb_Table_free_SubtitleFont(font_);
  SetUp();
  const auto essential = set_.EssentialProperty()[1];
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&essential, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 0u);
  expect_font(kFontScheme, "e", "essential.woff", "", "");
}

TEST_F(FontDownload, APrefixedTagOrTheOtherKindReadsNoFontAttributes) {
  load("<m:EssentialProperty xmlns:m=\"urn:mpeg:dash:schema:mpd:2011\" schemeIdUri=\"" +
       std::string(kFontScheme) + "\" dvb:url=\"a.woff\"/>" +
       font_property("SupplementalProperty", R"(dvb:url="b.woff")"));
  const auto prefixed = set_.EssentialProperty().first();
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&prefixed, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 0u);
  expect_font(kFontScheme, "(null)", "(null)", "(null)", "(null)");

  IZavDashPb_Table_free_SubtitleFont(font_);
  SetUp();
  const auto supplemental = set_.SupplementalProperty().first();
  ASSERT_EQ(mpeg_dash_create_dvb_subtitlefont(&supplemental, DASH_FONT_SIGNAL_ESSENTIAL, &font_),
            0u);
  EXPECT_EQ(font_->pu1FontUrl, nullptr);
}

TEST_F(FontDownload, BadArgumentsAndEmptyValuesFail) {
  load(font_property("EssentialProperty", R"(value="" dvb:url="a.woff")"));
  const auto property = set_.EssentialProperty().first();
  EXPECT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 3u);
  EXPECT_STREQ(font_->pu1SchemeIdUri, kFontScheme);  // kept for the owner to release
  EXPECT_EQ(font_->pu1FontUrl, nullptr);

  IZAV_DASH_SUBTITLEFONT_T* none = nullptr;
  EXPECT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_ESSENTIAL, &none), 3u);
  EXPECT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_ESSENTIAL, nullptr), 3u);
  EXPECT_EQ(mpeg_dash_create_dvb_subtitlefont(nullptr, DASH_FONT_SIGNAL_ESSENTIAL, &font_), 3u);
  EXPECT_EQ(mpeg_dash_create_dvb_subtitlefont(&property, DASH_FONT_SIGNAL_NONE, &font_), 3u);
}

}  // namespace
}  // namespace zavdash::test
