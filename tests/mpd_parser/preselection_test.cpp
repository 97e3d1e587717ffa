#include "mpd_parser/preselection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpd_parser/parsed_mpd.h"

namespace {

using zavdash::test::kVideoSet;
using zavdash::test::period_with;
using zavdash::test::static_mpd;

class PreselectionTest : public zavdash::test::ParserTest {
 protected:
  const std::vector<MPDSchema::CPreselectionType_ex>& preselections_of(const std::string& body) {
    const uint32_t result = parse(static_mpd(period_with("", kVideoSet + body)));
    EXPECT_EQ(result, zavdash::kParsed);
    return tree().periods.at(0).preselections;
  }
};

TEST_F(PreselectionTest, ReadsEveryValueBesideItsFlag) {
  const auto& all = preselections_of(
      "<Preselection id=\"p1\" tag=\"7\" preselectionComponents=\"1 2\" lang=\"en\" "
      "codecs=\"ac-4.02.01.01\" selectionPriority=\"3\">"
      "<Accessibility schemeIdUri=\"urn:tva:metadata:cs:AudioPurposeCS:2007\" value=\"1\"/>"
      "<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"main\"/>"
      "<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"dub\"/>"
      "<AudioChannelConfiguration schemeIdUri=\"urn:mpeg:mpegB:cicp:ChannelConfiguration\" "
      "value=\"6\"/></Preselection>");
  ASSERT_EQ(all.size(), 1u);
  const MPDSchema::CPreselectionType_ex& p = all[0];
  EXPECT_EQ(p.PreselectionId, "p1");
  EXPECT_EQ(p.tag, 7u);
  EXPECT_EQ(p.preselectionComponents, "1 2");
  EXPECT_EQ(p.lang_str, "en");
  EXPECT_EQ(p.codec_str, "ac-4.02.01.01");
  EXPECT_EQ(p.selectionPriority, 3u);
  EXPECT_EQ(p.accessibility_str, "1");
  EXPECT_EQ(p.role_str, "main") << "only the first Role counts";
  EXPECT_EQ(p.audio_channel_config_str, "6");
  for (const uint8_t flag :
       {p.PreselectionId_present, p.tag_present, p.preselectionComponents_present, p.lang_present,
        p.codec_present, p.selectionPriority_present, p.accessibility_present, p.role_present,
        p.audio_channel_config_present})
    EXPECT_EQ(flag, 1);
  EXPECT_EQ(p.mime_type, dash_enum::MIME_TYPE_UNDETERMINED);
  EXPECT_EQ(p.preselection_ptr, nullptr) << "the element is read only once";
}

TEST_F(PreselectionTest, AbsentValuesKeepTheirDefaults) {
  const auto& all = preselections_of(
      "<Preselection tag=\"1\" preselectionComponents=\"1 2\"><Accessibility "
      "schemeIdUri=\"urn:tva:metadata:cs:AudioPurposeCS:2007\"/></Preselection>"
      "<Preselection id=\"second\" tag=\"music\"/><Preselection id=\"third\"/>");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].tag, 1u);
  EXPECT_EQ(all[0].PreselectionId_present, 0);
  EXPECT_TRUE(all[0].PreselectionId.empty());
  EXPECT_EQ(all[0].lang_present, 0);
  EXPECT_EQ(all[0].role_present, 0);
  EXPECT_EQ(all[0].accessibility_present, 1) << "the child counts without a value";
  EXPECT_TRUE(all[0].accessibility_str.empty());
  EXPECT_EQ(all[1].PreselectionId, "second");
  EXPECT_EQ(all[1].tag_present, 0) << "a tag that is not a number names nothing";
  EXPECT_EQ(all[2].PreselectionId, "third");
}

TEST_F(PreselectionTest, APeriodWithoutPreselectionsHasNone) {
  EXPECT_TRUE(preselections_of("").empty());
}

}  // namespace
