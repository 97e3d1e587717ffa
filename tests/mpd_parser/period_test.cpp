#include "mpd_parser/period.h"

#include <gtest/gtest.h>

#include <string>

#include "mpd_parser/parsed_mpd.h"
#include "runtime/console_capture.h"

namespace {

using zavdash::test::kVideoSet;
using zavdash::test::mpd_text;
using zavdash::test::period_with;
using zavdash::test::static_mpd;

class PeriodTest : public zavdash::test::ParserTest {
 protected:
  const MPDSchema::CPeriodType_ex& period(size_t index = 0) const {
    return tree().periods.at(index);
  }
};

std::string set_with(const std::string& attributes, const std::string& children = "") {
  return "<AdaptationSet mimeType=\"audio/mp4\" " + attributes +
         "><SegmentTemplate media=\"a_$Number$.m4s\" duration=\"2\"/>" + children +
         "<Representation id=\"a\" bandwidth=\"64000\"/></AdaptationSet>";
}

TEST_F(PeriodTest, ReadsItsOwnAttributes) {
  ASSERT_EQ(parse(static_mpd(period_with(
                "id=\"first\" start=\"PT1S\" duration=\"PT2.5S\"",
                "<ciAncillaryData "
                "xmlns=\"urn:dvb:dash:dash-extensions:2014-1\">aGVsbG8=</ciAncillaryData>" +
                    std::string(kVideoSet)))),
            zavdash::kParsed);
  EXPECT_EQ(period().Id_present, 1);
  EXPECT_EQ(period().Id_Str, "first");
  EXPECT_EQ(period().start_time, 1.0);
  EXPECT_EQ(period().duration_time, 2.5);
  EXPECT_EQ(period().CI_present, 1);
  EXPECT_EQ(period().CI_Str, "hello");
  EXPECT_EQ(period().xlink_actuate, MPDSchema::CPeriodType_ex::XLINK_NONE);
  EXPECT_EQ(period().xlink_present, 0);
}

TEST_F(PeriodTest, AnyActuateButOnLoadMeansOnRequest) {
  const struct {
    const char* actuate;
    int32_t code;
  } cases[] = {
      {"xlink:actuate=\"onLoad\"", MPDSchema::CPeriodType_ex::XLINK_ON_LOAD},
      {"xlink:actuate=\"onRequest\"", MPDSchema::CPeriodType_ex::XLINK_ON_REQUEST},
      {"xlink:actuate=\"onload\"", MPDSchema::CPeriodType_ex::XLINK_ON_REQUEST},
      {"", MPDSchema::CPeriodType_ex::XLINK_ON_REQUEST},
  };
  for (const auto& c : cases) {
    const std::string remote =
        "<Period xlink:href=\"http://example.com/p2.xml\" " + std::string(c.actuate) + "/>";
    ASSERT_EQ(parse(static_mpd(period_with("duration=\"PT10S\"", kVideoSet) + remote)),
              zavdash::kParsed)
        << c.actuate;
    EXPECT_EQ(period(1).xlink_present, 1) << c.actuate;
    EXPECT_EQ(period(1).xlink_href, "http://example.com/p2.xml") << c.actuate;
    EXPECT_EQ(period(1).xlink_actuate, c.code) << c.actuate;
    EXPECT_TRUE(period(1).adaptation_sets.empty()) << c.actuate;
  }
}

TEST_F(PeriodTest, APeriodWithoutContentNeedsAnXlink) {
  EXPECT_EQ(parse(static_mpd(period_with("duration=\"PT10S\"", kVideoSet) + "<Period/>")),
            zavdash::kParseFailed);
}

TEST_F(PeriodTest, KeepsTheAdaptationSetsThatThePresentationCanPlay) {
  const std::string dvb = "urn:dvb:dash:profile:dvb-dash:2014";
  const std::string dash_if = "http://dashif.org/guidelines/dash264";
  const std::string ext_live = "urn:dvb:dash:profile:dvb-dash:isoff-ext-live:2014";
  const std::string hbbtv = "urn:hbbtv:dash:profile:isoff-live:2012";
  const struct {
    const char* name;
    std::string mpd_profiles;
    std::string set;
    bool kept;
  } cases[] = {
      {"HbbTV set", hbbtv, set_with("profiles=\"" + hbbtv + "\""), true},
      {"DVB set under HbbTV", hbbtv, set_with("profiles=\"" + dvb + "\""), false},
      {"set without profiles", hbbtv, set_with(""), true},
      {"DVB 2017 only under DVB", dvb, set_with("profiles=\"urn:dvb:dash:profile:dvb-dash:2017\""),
       false},
      {"DVB extended live under DVB", dvb, set_with("profiles=\"" + ext_live + "\""), true},
      {"DASH-IF only", dash_if + "," + zavdash::test::kLiveProfile,
       set_with("profiles=\"" + dash_if + "\""), false},
      {"DASH-IF with extended live", dash_if + "," + zavdash::test::kLiveProfile,
       set_with("profiles=\"" + dash_if + "," + ext_live + "\""), true},
      {"DASH-IF with DVB", dash_if + "," + zavdash::test::kLiveProfile,
       set_with("profiles=\"" + dash_if + "," + dvb + "\""), false},
      {"refused codec", zavdash::test::kLiveProfile, set_with("codecs=\"avc1.xxx\""), false},
      {"codec in capitals", zavdash::test::kLiveProfile, set_with("codecs=\"avc1.XXX\""), true},
      {"undefined HbbTV property", zavdash::test::kLiveProfile,
       set_with("", "<EssentialProperty schemeIdUri=\"urn:hbbtv:undefined\"/>"), false},
      {"longer scheme", zavdash::test::kLiveProfile,
       set_with("", "<EssentialProperty schemeIdUri=\"urn:hbbtv:undefined:1\"/>"), true},
  };
  for (const auto& c : cases) {
    const std::string text =
        mpd_text("profiles=\"" + c.mpd_profiles + "\" mediaPresentationDuration=\"PT60S\"",
                 period_with("", std::string(kVideoSet) + c.set + kVideoSet));
    ASSERT_EQ(parse(text), zavdash::kParsed) << c.name;
    EXPECT_EQ(period().adaptation_sets.size(), c.kept ? 3u : 2u) << c.name;
  }
}

TEST_F(PeriodTest, AnHbbTvLivePeriodStartsWhereItsSegmentListPutsIt) {
  const auto mpd = [](const std::string& profiles, const std::string& type,
                      const std::string& list) {
    const std::string set =
        "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" "
        "bandwidth=\"1\"><SegmentList " +
        list +
        "><SegmentURL media=\"1.m4s\"/></SegmentList></Representation>"
        "</AdaptationSet>";
    return mpd_text("profiles=\"" + profiles + "\" " + type, period_with("start=\"PT7S\"", set));
  };
  const std::string hbbtv = "urn:hbbtv:dash:profile:isoff-live:2012";
  const std::string live = "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\"";
  const std::string fixed = "type=\"static\" mediaPresentationDuration=\"PT60S\"";
  const struct {
    const char* name;
    std::string text;
    double start_s;
  } cases[] = {
      {"HbbTV live", mpd(hbbtv, live, "duration=\"4\" timescale=\"2\" startNumber=\"1000\""),
       2000.0},
      {"beyond 32 bits", mpd(hbbtv, live, "duration=\"100000\" startNumber=\"100000\""), 1e10},
      {"DVB live",
       mpd("urn:dvb:dash:profile:dvb-dash:2014", live,
           "duration=\"4\" timescale=\"2\" startNumber=\"1000\""),
       7.0},
      {"HbbTV static", mpd(hbbtv, fixed, "duration=\"4\" timescale=\"2\" startNumber=\"1000\""),
       7.0},
      {"no start number", mpd(hbbtv, live, "duration=\"4\" timescale=\"2\""), 7.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(c.text), zavdash::kParsed) << c.name;
    EXPECT_EQ(period().start_time, c.start_s) << c.name;
  }
}

TEST_F(PeriodTest, ADynamicStartCountsCalendarMonths) {
  const std::string period = period_with("start=\"P1M\"", kVideoSet);
  const std::string live = std::string("profiles=\"") + zavdash::test::kLiveProfile +
                           "\" type=\"dynamic\" minimumUpdatePeriod=\"PT10S\" ";
  ASSERT_EQ(parse(mpd_text(live + "availabilityStartTime=\"2020-01-15T00:00:00Z\"", period)),
            zavdash::kParsed);
  EXPECT_EQ(this->period().start_time, 2678400.0) << "31 days of January";
  ASSERT_EQ(parse(static_mpd(period)), zavdash::kParsed);
  EXPECT_EQ(this->period().start_time, 172800.0) << "a month of a plain duration";
}

TEST_F(PeriodTest, RefusesADurationBesideATimelineAddressedByTime) {
  const auto period = [](const std::string& template_attributes) {
    return period_with("duration=\"PT10S\"",
                       "<SegmentTemplate " + template_attributes +
                           "><SegmentTimeline><S t=\"0\" d=\"2\" r=\"4\"/></SegmentTimeline>"
                           "</SegmentTemplate><AdaptationSet mimeType=\"video/mp4\">"
                           "<Representation id=\"v\" bandwidth=\"1\"/></AdaptationSet>");
  };
  EXPECT_EQ(parse(static_mpd(period("media=\"seg_$Time$.m4s\""))), zavdash::kParseFailed);
  EXPECT_EQ(parse(static_mpd(period("media=\"seg_$Number$.m4s\""))), zavdash::kParseFailed);
  EXPECT_EQ(parse(static_mpd(period("media=\"seg_$Number$.m4s\" startNumber=\"1\""))),
            zavdash::kParsed);
}

const char kBareSet[] =
    "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" bandwidth=\"1\"/>"
    "</AdaptationSet>";

bool keeps_no_view(const MPDSchema::CPeriodType_ex& period) {
  const auto& list = period.segment_list;
  const auto& segment_template = period.segment_template;
  return period.segment_base.segmentbase_ptr == nullptr && list.segmentbase_ptr == nullptr &&
         list.multisegmentbase_ptr == nullptr && list.segmentlist_ptr == nullptr &&
         segment_template.segmentbase_ptr == nullptr &&
         segment_template.multisegmentbase_ptr == nullptr &&
         segment_template.segmenttemplate_ptr == nullptr;
}

// The views of the Period's own segment information live only while it is read.
TEST_F(PeriodTest, KeepsNoViewOfItsSegmentInformation) {
  const char* const own_information[] = {
      "<SegmentBase><Initialization sourceURL=\"b.mp4\"/></SegmentBase>",
      "<SegmentList duration=\"2\"><Initialization sourceURL=\"l.mp4\"/>"
      "<SegmentURL media=\"1.m4s\"/></SegmentList>",
      "<SegmentTemplate media=\"$Number$.m4s\" duration=\"2\" initialization=\"t.mp4\">"
      "<Initialization sourceURL=\"i.mp4\"/></SegmentTemplate>",
  };
  for (const char* information : own_information) {
    ASSERT_EQ(parse(static_mpd(period_with("", information + std::string(kBareSet)))),
              zavdash::kParsed)
        << information;
    MPDSchema::CPeriodType_ex stored = period();
    EXPECT_TRUE(keeps_no_view(stored)) << information;
    // What reads through the views answers nothing instead of reading a view that is gone.
    stored.segment_template.segmenttemplate_url_init();
    stored.segment_base.segmentbase_url_init();
    EXPECT_EQ(stored.segment_template.get_init_url_string(), "") << information;
    EXPECT_EQ(stored.segment_base.get_segmentbase_url(), "") << information;
    EXPECT_EQ(stored.segment_list.get_segmentbase_range(), "") << information;
  }
}

// The schema requires @schemeIdUri; both levels read it the same way, and the binding's error
// reaches the parser facade as it is.
TEST_F(PeriodTest, APropertyWithoutSchemeIsRefusedOnASetAsOnARepresentation) {
  const std::string property = "<EssentialProperty value=\"1\"/>";
  const std::string sets[] = {
      "<AdaptationSet mimeType=\"video/mp4\">" + property +
          "<Representation id=\"v\" bandwidth=\"1\"/></AdaptationSet>",
      "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" bandwidth=\"1\">" + property +
          "</Representation></AdaptationSet>",
  };
  for (const std::string& set : sets) {
    uint32_t result = zavdash::kParsed;
    const std::string log =
        zavdash::test::console_output_of([&] { result = parse(static_mpd(period_with("", set))); });
    EXPECT_EQ(result, zavdash::kParseFailed) << set;
    EXPECT_NE(log.find("] Fail: Cannot read value of non-existent attribute.\n"), std::string::npos)
        << set;
  }
}

TEST_F(PeriodTest, TheFirstAdaptationSetGivesTheContentType) {
  const std::string untyped =
      "<AdaptationSet><SegmentTemplate media=\"$Number$.m4s\" duration=\"2\"/>"
      "<Representation id=\"x\" bandwidth=\"1\"/></AdaptationSet>";
  ASSERT_EQ(parse(static_mpd(period_with("", untyped + kVideoSet))), zavdash::kParsed);
  EXPECT_EQ(period().get_content_type(), dash_enum::CONTENT_TYPE_UNDETERMINED);
  ASSERT_EQ(parse(static_mpd(period_with("", kVideoSet + untyped))), zavdash::kParsed);
  EXPECT_EQ(period().get_content_type(), dash_enum::CONTENT_TYPE_VIDEO);
}

}  // namespace
