/*
 * Runs whole MPD texts through the parser facade and checks the result code, the getters, the tree
 * that was built and the log lines. The fixture's parse call feeds a text to its one parser, and
 * tree reads what that parse left behind, so a test must parse before it looks at the tree.
 * Several tests parse repeatedly on the same instance, which also shows that values of an earlier
 * text do not leak into the next. The later tests stress the parser with altered attributes and
 * too many objects, and the last two use a parser of their own to check its life cycle.
 */
#include "mpd_parser/mpd_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "mpd_parser/model_budget.h"
#include "mpd_parser/mpd.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/console_capture.h"

namespace {

using zavdash::test::kLiveProfile;
using zavdash::test::kVideoSet;
using zavdash::test::mpd_text;
using zavdash::test::period_with;
using zavdash::test::static_mpd;

// Both texts end in a space so that a test can append further attributes directly. The live
// profile is needed because a text without a known profile is refused before other rules can show.
// The dynamic one also has an update period, without which a duration would be required.
const std::string kLive = std::string("profiles=\"") + kLiveProfile + "\" ";
const std::string kDynamic = kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\" ";

class MpdParserTest : public zavdash::test::ParserTest {};

TEST_F(MpdParserTest, GivesOneResultForEachClassOfInput) {
  // The cases differ in small steps around each result. A dynamic MPD whose first Period is empty
  // counts as without content, even though the second has some. The same lack of Periods is a
  // failure for a static MPD, and also for a dynamic one with the on-demand profile.
  const struct {
    const char* name;
    std::string text;
    uint32_t result;
  } cases[] = {
      {"static with content", static_mpd(period_with("", kVideoSet)), zavdash::kParsed},
      {"dynamic without Period", mpd_text(kDynamic, ""), zavdash::kParsedWithoutContent},
      {"dynamic, first Period empty",
       mpd_text(kDynamic, "<Period id=\"p\"/>" + period_with("", kVideoSet)),
       zavdash::kParsedWithoutContent},
      {"unknown profile",
       mpd_text("profiles=\"urn:example:other\" mediaPresentationDuration=\"PT60S\"",
                period_with("", kVideoSet)),
       zavdash::kProfileRefused},
      {"DASH-IF profile alone",
       mpd_text("profiles=\"http://dashif.org/guidelines/dash264\" "
                "mediaPresentationDuration=\"PT60S\"",
                period_with("", kVideoSet)),
       zavdash::kProfileRefused},
      {"no profiles", mpd_text("mediaPresentationDuration=\"PT60S\"", period_with("", kVideoSet)),
       zavdash::kParseFailed},
      {"not XML", "<MPD profiles=", zavdash::kParseFailed},
      {"root is not MPD", "<Period/>", zavdash::kParseFailed},
      {"static without duration", mpd_text(kLive, period_with("", kVideoSet)),
       zavdash::kParseFailed},
      {"static without Period", static_mpd(""), zavdash::kParseFailed},
      {"malformed duration",
       mpd_text(kLive + "mediaPresentationDuration=\"PT60S\" minBufferTime=\"two\"",
                period_with("", kVideoSet)),
       zavdash::kParseFailed},
      {"malformed number", static_mpd(period_with("", "<AdaptationSet id=\"-1\"/>")),
       zavdash::kParseFailed},
      {"gap between Periods",
       static_mpd(period_with("start=\"PT0S\" duration=\"PT10S\"", kVideoSet) +
                  period_with("start=\"PT12S\" duration=\"PT5S\"", kVideoSet)),
       zavdash::kParseFailed},
      {"on-demand profile, dynamic without content",
       mpd_text("profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"dynamic\" "
                "minimumUpdatePeriod=\"PT10S\"",
                ""),
       zavdash::kParseFailed},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the error line of one case from satisfying the next.
    zavdash::test::ConsoleCapture console;
    EXPECT_EQ(parse(c.text), c.result) << c.name;
    // The result codes are ordered, with the refusals from kProfileRefused upwards. The search
    // text leaves out the first letter so that it matches the word with a capital or a small one.
    if (c.result >= zavdash::kProfileRefused) {
      EXPECT_NE(console.text().find("rror:"), std::string::npos) << c.name << ": no error line";
    }
  }
}

TEST_F(MpdParserTest, RefusesAFileWithoutAnMpdElement) {
  // Writes a real file and then extends its name, which gives a path in an existing directory
  // where no file is expected.
  std::string missing = zavdash::test::write_mpd_file("", "unused") + ".absent";
  EXPECT_EQ(parser_.parser(missing), zavdash::kParseFailed);
  EXPECT_EQ(parse("<Period/>"), zavdash::kParseFailed);
  // A wrong root element is found only after loading, so the document stays attached while no tree
  // is built.
  EXPECT_NE(parser_.mpd_doc, nullptr) << "the document loaded";
  EXPECT_EQ(parser_.mpd_ex, nullptr);
}

TEST_F(MpdParserTest, SameInstanceParsesAGoodFileAfterABadOne) {
  // The first Period ends at 10 seconds and the second starts at 11. The gap is found once both
  // are in the tree, which is why two Periods can be counted after the failure.
  ASSERT_EQ(parse(static_mpd(period_with("start=\"PT0S\" duration=\"PT10S\"", kVideoSet) +
                             period_with("start=\"PT11S\" duration=\"PT5S\"", kVideoSet))),
            zavdash::kParseFailed);
  ASSERT_NE(parser_.mpd_ex, nullptr) << "what was built stays attached";
  EXPECT_EQ(tree().periods.size(), 2u);

  // The count of one shows that the new tree replaces the old one and does not add to its two
  // Periods.
  ASSERT_EQ(parse(static_mpd(period_with("id=\"only\"", kVideoSet))), zavdash::kParsed);
  ASSERT_EQ(tree().periods.size(), 1u);
  EXPECT_EQ(tree().periods[0].Id_Str, "only");
  EXPECT_EQ(tree().mpd_view, nullptr) << "the element view lives only for the parse";
}

TEST_F(MpdParserTest, EmptyPathKeepsTheLastParseAndAFailedLoadDropsIt) {
  ASSERT_EQ(parse(static_mpd(period_with("", kVideoSet))), zavdash::kParsed);
  std::string empty;
  // An empty path is refused before the earlier document and tree are touched, so the failure code
  // alone does not mean that they are gone.
  EXPECT_EQ(parser_.parser(empty), zavdash::kParseFailed);
  EXPECT_NE(parser_.mpd_ex, nullptr);
  EXPECT_NE(parser_.mpd_doc, nullptr);

  // Here the load was attempted, so the earlier document and tree are released first. The getters
  // then have no tree and must answer with zero or empty text.
  EXPECT_EQ(parse("not xml"), zavdash::kParseFailed);
  EXPECT_EQ(parser_.mpd_doc, nullptr);
  EXPECT_EQ(parser_.mpd_ex, nullptr);
  EXPECT_EQ(parser_.is_dynamic(), 0);
  EXPECT_EQ(parser_.get_location(), "");
  EXPECT_EQ(parser_.get_miniupdatetime(), 0u);
}

TEST_F(MpdParserTest, AnswersFromTheMpdAttributes) {
  ASSERT_EQ(parse(mpd_text(kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT12.2S\" "
                                   "minBufferTime=\"PT1.9S\" timeShiftBufferDepth=\"PT30S\" "
                                   "maxSegmentDuration=\"PT4S\"",
                           "<Location> http://example.com/live.mpd </Location>")),
            zavdash::kParsedWithoutContent);
  EXPECT_EQ(parser_.is_dynamic(), 1);
  EXPECT_EQ(parser_.is_specialDynamic(), 0);
  // The spaces around the address in the element are removed.
  EXPECT_EQ(parser_.get_location(), "http://example.com/live.mpd");
  // The update period is rounded up, from 12.2 to 13 seconds, whereas the buffer time is cut down
  // from 1.9 to 1. The two durations after them keep their fractions as floating point.
  EXPECT_EQ(parser_.get_miniupdatetime(), 13u);
  EXPECT_EQ(parser_.get_minbuffertime(), 1u);
  EXPECT_EQ(parser_.get_timeShiftBufferDepth(), 30.0);
  EXPECT_EQ(parser_.get_maxSubsegDuration(), 4.0);
  EXPECT_EQ(parser_.get_mpdprofile(), 3u);
  EXPECT_TRUE(tree().periods.empty());
}

// The dates count whole seconds from 1970 as written, whatever time zone they name.
TEST_F(MpdParserTest, KeepsTheMpdValuesThatTheBuilderReads) {
  const std::string dvb = " xmlns=\"urn:dvb:dash:dash-extensions:2014-1\"";
  // Midnight at the start of 2024 is 1704067200. The start time is written as 01:00, which adds
  // 3600 and gives 1704070800, with its +01:00 ignored. The publish time adds just 10 seconds
  // despite its -05:00. The duration of one hour and 30.5 seconds becomes 3630.5, and the
  // ancillary data is decoded from Base64 to hello.
  ASSERT_EQ(parse(mpd_text(kLive + "type=\"static\" mediaPresentationDuration=\"PT1H30.5S\" "
                                   "availabilityStartTime=\"2024-01-01T01:00:00+01:00\" "
                                   "availabilityEndTime=\"2024-01-02T00:00:00Z\" "
                                   "publishTime=\"2024-01-01T00:00:10-05:00\" "
                                   "suggestedPresentationDelay=\"PT3.5S\"",
                           "<mrsUrl" + dvb + ">http://example.com/mrs</mrsUrl><ciAncillaryData" +
                               dvb + ">aGVsbG8=</ciAncillaryData>" + period_with("", kVideoSet))),
            zavdash::kParsed);
  EXPECT_EQ(tree().availabilityStartTime_ex, 1704070800);
  EXPECT_EQ(tree().availabilityEndTime_ex, 1704153600);
  EXPECT_EQ(tree().publishTime_ex, 1704067210);
  EXPECT_EQ(tree().availabilityStartTime_present, 1);
  EXPECT_EQ(tree().availabilityEndTime_present, 1);
  EXPECT_EQ(tree().publishTime_present, 1);
  EXPECT_EQ(tree().suggestedPresentationDelay_ex, 3.5);
  EXPECT_EQ(tree().mediaPresentationDuration_ex, 3630.5);
  EXPECT_EQ(tree().mrsUrl, "http://example.com/mrs");
  EXPECT_EQ(tree().mrsUrl_present, 1);
  EXPECT_EQ(tree().CI_Str, "hello");
  EXPECT_EQ(tree().CI_present, 1);

  // The second text leaves these attributes out and goes through the same parser, so a value
  // remaining from the first parse would show up here.
  ASSERT_EQ(parse(mpd_text(kLive + "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\"",
                           period_with("", kVideoSet))),
            zavdash::kParsed);
  EXPECT_EQ(tree().availabilityStartTime_present + tree().availabilityEndTime_present +
                tree().publishTime_present + tree().mrsUrl_present + tree().CI_present,
            0);
  EXPECT_EQ(tree().availabilityStartTime_ex, 0);
  EXPECT_EQ(tree().suggestedPresentationDelay_ex, 0.0);
  EXPECT_EQ(tree().mediaPresentationDuration_ex, 0.0);
  EXPECT_TRUE(tree().mrsUrl.empty() && tree().CI_Str.empty());
}

TEST_F(MpdParserTest, DerivesTheUpdatePeriodAndTotalTime) {
  // Without a total duration, the total is the update period plus 300 seconds: 4 gives 304. A time
  // shift buffer raises the 4 to 10, and the total to 310. A duration of 20 seconds limits an
  // update period of 30 to 20. If only the duration is given, it serves as the update period too,
  // and the MPD is marked special.
  const struct {
    const char* attributes;
    double update_period_s;
    double total_s;
    uint8_t special;
  } cases[] = {
      {"minimumUpdatePeriod=\"PT4S\" timeShiftBufferDepth=\"PT60S\"", 10.0, 310.0, 0},
      {"minimumUpdatePeriod=\"PT4S\"", 4.0, 304.0, 0},
      {"minimumUpdatePeriod=\"PT30S\" mediaPresentationDuration=\"PT20S\"", 20.0, 20.0, 0},
      {"mediaPresentationDuration=\"PT50S\"", 50.0, 50.0, 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(mpd_text(kLive + "type=\"dynamic\" " + c.attributes,
                             period_with("start=\"PT0S\"", kVideoSet))),
              zavdash::kParsed)
        << c.attributes;
    EXPECT_EQ(tree().minimumUpdatePeriod_ex, c.update_period_s) << c.attributes;
    EXPECT_EQ(tree().mpd_total_time, c.total_s) << c.attributes;
    EXPECT_EQ(tree().specialDynamic, c.special) << c.attributes;
    EXPECT_EQ(tree().dynamic, MPDSchema::CMPDtype_ex::MPD_DYNAMIC) << c.attributes;
  }
}

TEST_F(MpdParserTest, ADynamicMpdWithoutUpdatePeriodNeedsADuration) {
  const std::string dynamic = kLive + "type=\"dynamic\"";
  // Neither the MPD nor its Period states a duration, so nothing bounds the presentation and the
  // parse fails. A duration on the Period is enough for the second text.
  EXPECT_EQ(parse(mpd_text(dynamic, period_with("start=\"PT0S\"", kVideoSet))),
            zavdash::kParseFailed);
  ASSERT_EQ(parse(mpd_text(dynamic, period_with("start=\"PT0S\" duration=\"PT30S\"", kVideoSet))),
            zavdash::kParsed);
  EXPECT_EQ(parser_.is_specialDynamic(), 1);
  EXPECT_EQ(parser_.get_miniupdatetime(), 0u) << "no total time to take it from";
}

TEST_F(MpdParserTest, RecognisesProfiles) {
  const std::string dvb = "urn:dvb:dash:profile:dvb-dash:2014";
  const std::string dash_if = "http://dashif.org/guidelines/dash264";
  // In a list, the DASH-IF entry gives customer profile 4 beside the live profile but yields to a
  // DVB one, which gives 2. Alone it is refused. The DVB on-demand extension wins over the plain
  // DVB profile and gives 2 and 5. The year is part of the name, so the live profile with 2012 is
  // not recognised. A refused text leaves both codes at 0.
  const struct {
    std::string profiles;
    uint32_t result;
    uint32_t profile_type;
    uint32_t cust_profile_type;
  } cases[] = {
      {kLiveProfile, zavdash::kParsed, 3, 0},
      {"urn:mpeg:dash:profile:isoff-main:2011,urn:mpeg:dash:profile:isoff-live:2011",
       zavdash::kParsed, 1, 0},
      {"urn:mpeg:dash:profile:full:2011", zavdash::kParsed, 1, 0},
      {"urn:hbbtv:dash:profile:isoff-live:2012", zavdash::kParsed, 1, 1},
      {dvb, zavdash::kParsed, 1, 2},
      {dvb + ",urn:dvb:dash:profile:dvb-dash:isoff-ext-on-demand:2014", zavdash::kParsed, 2, 5},
      {"urn:dvb:dash:profile:dvb-dash:isoff-ext-live:2014", zavdash::kParsed, 3, 3},
      {std::string(kLiveProfile) + "," + dash_if, zavdash::kParsed, 3, 4},
      {dash_if + "," + dvb, zavdash::kParsed, 1, 2},
      {dash_if, zavdash::kProfileRefused, 0, 0},
      {"urn:mpeg:dash:profile:isoff-live:2012", zavdash::kProfileRefused, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string text =
        mpd_text("profiles=\"" + c.profiles + "\" mediaPresentationDuration=\"PT60S\"",
                 period_with("", kVideoSet));
    ASSERT_EQ(parse(text), c.result) << c.profiles;
    EXPECT_EQ(parser_.get_mpdprofile(), c.profile_type) << c.profiles;
    EXPECT_EQ(parser_.get_custprofile(), c.cust_profile_type) << c.profiles;
  }
}

TEST_F(MpdParserTest, AnOnDemandDynamicMpdWithContentIsStatic) {
  // The same profile and type without a Period fail in the table of results above. With content
  // the MPD is accepted, and the profile overrides the written type.
  ASSERT_EQ(parse(mpd_text("profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" "
                           "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\"",
                           period_with("start=\"PT0S\"", kVideoSet))),
            zavdash::kParsed);
  EXPECT_EQ(parser_.is_dynamic(), 0);
}

TEST_F(MpdParserTest, TheFirstPeriodWithAContentTypeDecidesTheContainer) {
  const std::string ts_profile = "profiles=\"urn:mpeg:dash:profile:mp2t-main:2011\" ";
  // This set has no MIME type on either level, so it gives no content type and leaves the
  // container open.
  const std::string untyped =
      "<AdaptationSet><SegmentTemplate media=\"$Number$.ts\" duration=\"2\"/>"
      "<Representation id=\"t\" bandwidth=\"9\"/></AdaptationSet>";
  const std::string ts_set =
      "<AdaptationSet mimeType=\"video/mp2t\"><SegmentTemplate media=\"$Number$.ts\" "
      "duration=\"2\"/><Representation id=\"t\" bandwidth=\"9\"/></AdaptationSet>";
  // Only the first set of a Period is asked. An untyped first set therefore hides the video set
  // after it, and the transport stream profile gives 2. An untyped first Period passes the
  // question to the second, whose stream type gives 2 against the live profile. Once a Period has
  // answered, later ones do not change it.
  const struct {
    const char* name;
    std::string text;
    uint32_t container;
  } cases[] = {
      {"profile decides",
       mpd_text(ts_profile + "mediaPresentationDuration=\"PT60S\"", period_with("", untyped)), 2},
      {"first set without type hides the second",
       mpd_text(ts_profile + "mediaPresentationDuration=\"PT60S\"",
                period_with("", untyped + kVideoSet)),
       2},
      {"second Period decides",
       mpd_text(kLive + "mediaPresentationDuration=\"PT60S\"",
                period_with("duration=\"PT30S\"", untyped) + period_with("", ts_set)),
       2},
      {"first Period decides",
       static_mpd(period_with("duration=\"PT30S\"", kVideoSet) + period_with("", ts_set)), 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(c.text), zavdash::kParsed) << c.name;
    EXPECT_EQ(tree().container, c.container) << c.name;
  }
}

TEST_F(MpdParserTest, TellsWhetherSegmentsAreAddressedThroughATimeline) {
  const std::string timeline = "<SegmentTimeline><S t=\"0\" d=\"2\" r=\"3\"/></SegmentTimeline>";
  // This set has no segment information of its own, so the answer has to come from the template on
  // the Period.
  const std::string bare_set =
      "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" bandwidth=\"1\"/>"
      "</AdaptationSet>";
  // Places the template on the Representation, the innermost level, always with a timeline. The
  // cases then vary only the media text and the start number.
  const auto representation_template = [&](const std::string& attributes) {
    return "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" bandwidth=\"1\">"
           "<SegmentTemplate " +
           attributes + ">" + timeline + "</SegmentTemplate></Representation></AdaptationSet>";
  };
  // A timeline alone does not give 1. Number addressing with a start number gives 0, while the
  // same without a start number counts as addressed through the timeline. The time identifier is
  // found anywhere in the media text, not only at its end.
  const struct {
    const char* name;
    std::string period;
    int32_t answer;
  } cases[] = {
      {"Representation by time", period_with("", representation_template("media=\"v_$Time$.mp4\"")),
       1},
      {"Representation by number",
       period_with("", representation_template("media=\"v_$Number$.mp4\" startNumber=\"5\"")), 0},
      {"by number, no start number",
       period_with("", representation_template("media=\"v_$Number$.mp4\"")), 1},
      {"time identifier not last",
       period_with("", representation_template("media=\"$Time$_$RepresentationID$.mp4\" "
                                               "startNumber=\"5\"")),
       1},
      {"Period by number",
       period_with("", "<SegmentTemplate media=\"s_$Number$.m4s\" startNumber=\"5\">" + timeline +
                           "</SegmentTemplate>" + kVideoSet),
       0},
      {"Period by time",
       period_with("", "<SegmentTemplate media=\"s_$Time$.m4s\">" + timeline +
                           "</SegmentTemplate>" + bare_set),
       1},
      {"AdaptationSet by time",
       period_with("",
                   "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate "
                   "media=\"a_$Time$.m4s\">" +
                       timeline +
                       "</SegmentTemplate><Representation id=\"v\" bandwidth=\"1\"/>"
                       "</AdaptationSet>"),
       1},
      {"no timeline", period_with("", kVideoSet), 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(parse(static_mpd(c.period)), zavdash::kParsed) << c.name;
    EXPECT_EQ(parser_.has_SegmentTimeLine(), c.answer) << c.name;
  }
}

// Whether `log` holds the line of the parser facade that tells why a parse was refused.
bool has_refusal_line(const std::string& log) {
  // The closing bracket belongs to the prefix of a log line, so these words inside some other
  // message do not count as a refusal.
  for (const char* line : {"] Fail", "] unknow error", "] mpd Parser failed"}) {
    if (log.find(line) != std::string::npos) return true;
  }
  return false;
}

// Every attribute of a rich MPD in turn gets a value that no reader accepts or that stretches its
// range; whatever the outcome, it is one of the four results, a refusal says why, and the
// instance stays usable.
TEST_F(MpdParserTest, SurvivesABadValueInAnyAttribute) {
  // The text combines a template with a timeline, a segment list, a byte range and a Preselection,
  // so that the altered values reach many different readers.
  const std::string good = mpd_text(
      kLive +
          "type=\"dynamic\" minimumUpdatePeriod=\"PT10S\" minBufferTime=\"PT2S\" "
          "availabilityStartTime=\"2024-01-01T00:00:00Z\" timeShiftBufferDepth=\"PT60S\" "
          "publishTime=\"2024-01-01T00:00:10Z\" maxSegmentDuration=\"PT4S\"",
      "<Period id=\"p0\" start=\"PT0S\"><AdaptationSet id=\"1\" group=\"2\" "
      "mimeType=\"video/mp4\" codecs=\"avc1\" width=\"640\" height=\"360\">"
      "<SegmentTemplate timescale=\"1000\" media=\"$RepresentationID$/$Time$.m4s\" "
      "initialization=\"$RepresentationID$/init.mp4\"><SegmentTimeline>"
      "<S t=\"0\" d=\"2000\" r=\"3\"/><S d=\"1000\"/></SegmentTimeline></SegmentTemplate>"
      "<Representation id=\"v\" bandwidth=\"1000\" sar=\"1:1\"/></AdaptationSet>"
      "<AdaptationSet mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"64\">"
      "<SegmentList timescale=\"2\" duration=\"4\" startNumber=\"5\"><SegmentURL "
      "media=\"a.m4s\" mediaRange=\"0-99\"/></SegmentList></Representation></AdaptationSet>"
      "<Preselection id=\"s\" tag=\"3\" preselectionComponents=\"1\" "
      "selectionPriority=\"1\"/></Period>");
  // The unaltered text must parse, otherwise a refusal below would say nothing about the altered
  // value.
  ASSERT_EQ(parse(good), zavdash::kParsed);
  const char* const bad_values[] = {"", "-1", "x", "PT", "99999999999999999999", "P1Y2M3DT4H"};
  size_t mutations = 0;
  // Each equals sign followed by a quote starts a value, so the value begins two characters after
  // the found position. The search runs over the unaltered text, and each attempt therefore has
  // one changed attribute.
  for (size_t open = good.find("=\""); open != std::string::npos;
       open = good.find("=\"", open + 1)) {
    const size_t close = good.find('"', open + 2);
    for (const char* value : bad_values) {
      // Keeps both quotes and exchanges only what lies between them, so id="p0" becomes id="" and
      // then id="-1".
      const std::string text = good.substr(0, open + 2) + value + good.substr(close);
      uint32_t result = zavdash::kParsed;
      const std::string log = zavdash::test::console_output_of([&] { result = parse(text); });
      // kParseFailed is the highest result code, so a larger number would be no result at all.
      EXPECT_LE(result, zavdash::kParseFailed) << text;
      if (result >= zavdash::kProfileRefused) {
        EXPECT_TRUE(has_refusal_line(log)) << text;
      }
      ++mutations;
    }
  }
  // Guards against a loop that finds nothing and passes. With six values for each attribute, more
  // than 200 attempts mean at least 34 attributes.
  EXPECT_GT(mutations, 200u);
  EXPECT_EQ(parse(good), zavdash::kParsed);
}

// Preselections have no bound of their own; the one allowance of model objects holds them with the
// Period, its AdaptationSet and its Representation.
TEST_F(MpdParserTest, RefusesMoreModelObjectsThanOneParseAllows) {
  // Builds one Period with the usual video set and the given number of empty Preselections.
  const auto with_preselections = [](uint64_t count) {
    std::string body = kVideoSet;
    for (uint64_t i = 0; i < count; ++i) body += "<Preselection/>";
    return static_mpd(period_with("", body));
  };
  // The Period, its set and its Representation use three places of the allowance. The remaining
  // number must just fit, and one more must fail, which pins the limit exactly.
  constexpr uint64_t kOtherObjects = 3;
  const uint64_t fitting = zavdash::kMaxModelObjectsPerParse - kOtherObjects;
  EXPECT_EQ(parse(with_preselections(fitting)), zavdash::kParsed);
  uint32_t result = zavdash::kParsed;
  const std::string log =
      zavdash::test::console_output_of([&] { result = parse(with_preselections(fitting + 1)); });
  EXPECT_EQ(result, zavdash::kParseFailed);
  // The prefix and the message are joined without a space, so the expected text has none after the
  // colon.
  EXPECT_NE(log.find("] Fail: all_exceptions: Error:too many objects in the MPD\n"),
            std::string::npos);
}

// The line of `log` that holds `text`, or nothing.
std::string line_with(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  if (at == std::string::npos) return std::string();
  // Looks backwards for the line break before the match. On the first line there is none, and the
  // line starts at 0. For a log of a, a line break and bc, searching for c finds position 3 and
  // the break at 1, so the result is the two characters from position 2.
  const size_t begin = log.rfind('\n', at);
  return log.substr(begin == std::string::npos ? 0 : begin + 1,
                    log.find('\n', at) - (begin == std::string::npos ? 0 : begin + 1));
}

// A line written by a function that an operation calls carries the operation's name.
TEST_F(MpdParserTest, LinesCarryTheNameOfTheirOperation) {
  // Built to make each step write its line. The first set has the dropped codec itself. The second
  // inherits media and duration from the Period's template, adds a start number, and loses its
  // first Representation, so the kept one stands at position 1.
  const std::string sets =
      "<SegmentTemplate media=\"p_$Number$.m4s\" duration=\"2\"/>"
      "<AdaptationSet mimeType=\"video/mp4\" codecs=\"avc1.xxx\">"
      "<Representation id=\"r\" bandwidth=\"1\"/></AdaptationSet>"
      "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate startNumber=\"1\"/>"
      "<Representation id=\"dropped\" bandwidth=\"1\" codecs=\"xxx\"/>"
      "<Representation id=\"kept\" bandwidth=\"1\"/></AdaptationSet>";
  // The expected lines are detailed ones, so the log level is raised for this parse alone. It is
  // set back to 4 before the first assertion that can leave the test, otherwise a failure would
  // keep the later tests at the higher level.
  zavdash::test::read_log_level_from("6\n");
  uint32_t result = zavdash::kParseFailed;
  const std::string log =
      zavdash::test::console_output_of([&] { result = parse(static_mpd(period_with("", sets))); });
  zavdash::test::read_log_level_from("4\n");
  ASSERT_EQ(result, zavdash::kParsed);
  // The merged line shows duration 2 from the Period beside start number 1 from the set, so it
  // also proves that the two templates were combined.
  const struct {
    const char* text;
    const char* operation;
  } cases[] = {
      {"remove AdaptationSet[0] which has codec avc1.xxx.", "period_init"},
      {"hasMediaUrl(1), hasStrTime(0).", "period_init"},
      {"remove Representation[0] which has codec xxx.", "AdaptationSet_init"},
      {"pos = 1", "merge_segment_info"},
      {"1 duration_ex = 2 startNumber_ex = 1", "merge_multi_segmentbase"},
      {"1  indexRangeExact_ex", "merge_segment_base"},
      {"1 bistreamswitch_ex", "merge_segment_template"},
      {"the current period[0] start_time = 0.000000, duration = 600.000000", "mpd_init"},
  };
  for (const auto& c : cases) {
    const std::string line = line_with(log, c.text);
    // If the text is missing from the log, the line is empty and this search fails too, so no
    // separate check is needed.
    EXPECT_NE(line.find(std::string("[") + c.operation + "]["), std::string::npos)
        << c.text << " in: " << line;
  }
}

TEST(MpdParserLife, InitRefusesAnInstanceThatHoldsADocument) {
  // The success value is 1 here, unlike the parse results. A second init is refused with 0 while a
  // document is held, so it cannot drop that document unnoticed. The instance has to be released
  // through destory, which leaves both pointers null.
  MPDParser parser;
  ASSERT_EQ(parser.init(), 1u);
  std::string path = zavdash::test::write_mpd_file(static_mpd(period_with("", kVideoSet)));
  ASSERT_EQ(parser.parser(path), zavdash::kParsed);
  EXPECT_EQ(parser.init(), 0u);
  EXPECT_EQ(parser.destory(), 1u);
  EXPECT_EQ(parser.mpd_doc, nullptr);
  EXPECT_EQ(parser.mpd_ex, nullptr);
}

TEST(MpdParserLife, GettersWithoutATreeAnswerZero) {
  // Nothing has been parsed or initialised, so both pointers are still unset. The getters must
  // check for that before they reach into the tree, since callers may ask before the first parse.
  MPDParser parser;
  EXPECT_EQ(parser.is_dynamic(), 0);
  EXPECT_EQ(parser.has_SegmentTimeLine(), 0);
  EXPECT_EQ(parser.get_custprofile(), 0u);
  EXPECT_EQ(parser.get_timeShiftBufferDepth(), 0.0);
  EXPECT_EQ(parser.destory(), 1u) << "a fresh instance has nothing to release";
}

}  // namespace
