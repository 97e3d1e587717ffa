// The presentation build from MPD text: the MPD-level fields, the UTC timing and DVB reporting
// searches, the period records with their event streams and parental rating, and the build
// operations of the parser glue. Every built record is released through the table, so that the
// sanitizer sees any record that a build, finished or failed, leaves unowned.
#include "mpd_builder/presentation.h"

#include <gtest/gtest.h>

#include <string>

#include "dash_table/parser_glue.h"
#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_builder/drm_flags.h"
#include "mpd_builder/event_streams.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/allocator.h"
#include "runtime/console_capture.h"

namespace zavdash::test {
namespace {

// The string ends in a space so that mpd_with can append further attributes directly behind it.
// The presentation length of 600 s gives the last Period an end when it has no @duration of its
// own.
const std::string kStaticAttributes = std::string("profiles=\"") + kLiveProfile +
                                      "\" type=\"static\" mediaPresentationDuration=\"PT600S\" ";

// A video set without segment information: one segment over the whole Period.
constexpr char kPlainSet[] =
    "<AdaptationSet mimeType=\"video/mp4\"><Representation id=\"v\" bandwidth=\"1000\"/>"
    "</AdaptationSet>";

// An MPD of one Period with one video set around `body`, children of the MPD element.
std::string mpd_with(const std::string& attributes, const std::string& body) {
  // `body` goes ahead of the Period, so its elements are direct children of the MPD element, which
  // is where the UTC timing, DVB metrics and mrsUrl tests need them.
  return mpd_text(kStaticAttributes + attributes, body + period_with("", kVideoSet));
}

// Parses MPD text and builds a zeroed presentation record from it; the record is released with a
// table object at the end of the test.
class PresentationTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    // The table record and the MPD record below both come from IZavDashPb_malloc, since TearDown
    // hands them to the table release. A record on the stack could not be released that way.
    table_ = static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
    // A fatal failure here returns from SetUp. GoogleTest then skips the test body but still runs
    // TearDown, which is why table_ starts out as null.
    ASSERT_NE(table_, nullptr);
    table_->ptMpd = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
    ASSERT_NE(table_->ptMpd, nullptr);
  }
  void TearDown() override {
    // The records go first, in the reverse order of SetUp, while the parser that they were built
    // from still exists.
    IZavDashPb_Table_freeByPtr(table_);
    ParserTest::TearDown();
  }

  // Parses into the fixture's parser_ and builds into the one record of the table. The parse check
  // is an EXPECT because the ASSERT macros need a function returning void. A test that builds
  // twice must first release and clear the record, as CutsAnOverlongMrsUrl does.
  uint32_t build(const std::string& text) {
    EXPECT_EQ(parse(text), kParsed) << text;
    return mpeg_dash_create_segment_table(table_->ptMpd, &parser_);
  }
  // Builds and gives what the build wrote to standard output.
  std::string build_logged(const std::string& text, uint32_t* result) {
    EXPECT_EQ(parse(text), kParsed) << text;
    // Just the build runs inside the capture, so nothing that the parser prints can satisfy or
    // spoil a search of the log. The build result leaves through `result`, as the return value is
    // the log.
    return console_output_of(
        [&] { *result = mpeg_dash_create_segment_table(table_->ptMpd, &parser_); });
  }
  const IZAV_DASH_MPD_T& mpd() const { return *table_->ptMpd; }
  // Follows ptNext n times from the head of the list. `n` must be below period_count(): the EXPECT
  // reports a missing Period but does not return, so the reference below needs a record to exist.
  const IZAV_DASH_PERIOD_T& period(size_t n = 0) const {
    const IZAV_DASH_PERIOD_T* period = table_->ptMpd->ptPeriods;
    for (size_t i = 0; i < n && period != nullptr; ++i) period = period->ptNext;
    EXPECT_NE(period, nullptr);
    return *period;
  }
  size_t period_count() const {
    size_t count = 0;
    for (const IZAV_DASH_PERIOD_T* p = table_->ptMpd->ptPeriods; p != nullptr; p = p->ptNext) {
      ++count;
    }
    return count;
  }

  IZAV_DASH_TABLE_T* table_ = nullptr;
};

TEST_F(PresentationTest, RefusesMissingArgumentsAndAnEmptyInstance) {
  // This instance has parsed nothing. Null arguments are told apart from it: they give
  // kPresentationBadArgument, while a present instance without a document gives
  // kPresentationFailed.
  MPDParser empty;
  EXPECT_EQ(mpeg_dash_create_segment_table(nullptr, &empty), kPresentationBadArgument);
  EXPECT_EQ(mpeg_dash_create_segment_table(table_->ptMpd, nullptr), kPresentationBadArgument);
  EXPECT_EQ(mpeg_dash_create_segment_table(table_->ptMpd, &empty), kPresentationFailed);
}

TEST_F(PresentationTest, ConvertsTheMpdTimes) {
  ASSERT_EQ(build(mpd_text(std::string("profiles=\"") + kLiveProfile +
                               "\" type=\"static\" mediaPresentationDuration=\"PT1.9999S\" "
                               "suggestedPresentationDelay=\"PT3.7S\"",
                           period_with("", kVideoSet))),
            kPresentationBuilt);
  // Both values are cut, not rounded, and their units differ. The duration of 1.9999 s becomes
  // 1999 ms, where rounding would give 2000, and the delay of 3.7 s becomes 3 whole seconds.
  EXPECT_EQ(mpd().u8PresentationDurationMs, 1999u);
  EXPECT_EQ(mpd().u8SuggestedPresentationDelay, 3u);
  // Attributes and elements that the MPD leaves out show as 0 or as a null URL, so a reader of the
  // record cannot tell an absent time from one at the epoch.
  EXPECT_EQ(mpd().u8AvailabilityStartTime, 0u);
  EXPECT_EQ(mpd().u8PublishTime, 0u);
  EXPECT_EQ(mpd().eContainer, 0u);
  EXPECT_EQ(mpd().pu1UTCTimingUrl, nullptr);
  EXPECT_EQ(mpd().pu1ReportingUrl, nullptr);
}

TEST_F(PresentationTest, TakesAvailabilityAndPublishTimes) {
  ASSERT_EQ(build(mpd_with("availabilityStartTime=\"1970-01-01T00:01:40Z\" "
                           "publishTime=\"1970-01-01T00:00:10Z\"",
                           "")),
            kPresentationBuilt);
  // Times of day are stored as whole seconds since the Unix epoch: 00:01:40 on its first day is 60
  // + 40 = 100. The end time, which this MPD does not give, stays 0.
  EXPECT_EQ(mpd().u8AvailabilityStartTime, 100u);
  EXPECT_EQ(mpd().u8PublishTime, 10u);
  EXPECT_EQ(mpd().u8AvailabilityEndTime, 0u);
}

TEST_F(PresentationTest, ChoosesTheFirstUsableUtcTimingScheme) {
  // The first case shows that the search goes on past a scheme it does not know. The NTP scheme
  // yields no URL, and neither does an element written with a namespace prefix, although its
  // scheme would be usable without one.
  const struct {
    const char* name;
    std::string body;
    const char* url;  // null for none
    // Expected fgHeader: 1 for the http-head schemes, whose answer carries the time in the HTTP
    // Date header, and 0 for schemes that give it in the body or when nothing was chosen.
    uint8_t header;
  } cases[] = {
      {"second after an unknown scheme",
       "<UTCTiming schemeIdUri=\"urn:example:time\" value=\"http://a/\"/>"
       "<UTCTiming schemeIdUri=\"urn:mpeg:dash:utc:http-head:2014\" value=\"http://b/\"/>",
       "http://b/", 1},
      {"xsdate",
       "<UTCTiming schemeIdUri=\"urn:mpeg:dash:utc:http-xsdate:2014\" value=\"http://x/\"/>",
       "http://x/", 0},
      {"old head scheme",
       "<UTCTiming schemeIdUri=\"urn:mpeg:dash:utc:http-head:2012\" value=\"http://h/\"/>",
       "http://h/", 1},
      {"ntp without http", "<UTCTiming schemeIdUri=\"urn:mpeg:dash:utc:ntp:2012\" value=\"n\"/>",
       nullptr, 0},
      {"prefixed tag",
       "<m:UTCTiming xmlns:m=\"urn:mpeg:dash:schema:mpd:2011\" "
       "schemeIdUri=\"urn:mpeg:dash:utc:http-iso:2014\" value=\"http://p/\"/>",
       nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The search is called directly on a zeroed local record, without a full build, so a null URL
    // or a 0 flag afterwards means that the search did not set it.
    IZAV_DASH_MPD_T record{};
    ASSERT_EQ(parse(mpd_with("", c.body)), kParsed);
    MPDSchema::CMPDtype view(parser_.mpd_doc->GetElementNth(MPDSchema::element::MPD, 0));
    mpeg_dash_get_utctime_url(&record, view);
    if (c.url == nullptr) {
      EXPECT_EQ(record.pu1UTCTimingUrl, nullptr);
    } else {
      ASSERT_NE(record.pu1UTCTimingUrl, nullptr);
      EXPECT_STREQ(record.pu1UTCTimingUrl, c.url);
    }
    EXPECT_EQ(record.fgHeader, c.header);
    // The local record never goes through the table release, so the URL buffer that the search
    // allocated has to be released here.
    IZavDashPb_free(record.pu1UTCTimingUrl);
  }
}

TEST_F(PresentationTest, FindsDvbErrorReporting) {
  // The tag is left open so that each case can add its own dvb attributes and close it. The last
  // case writes its own tag because it needs value="0".
  const std::string reporting_open =
      "<Reporting schemeIdUri=\"urn:dvb:dash:reporting:2014\" value=\"1\" ";
  const struct {
    const char* name;
    std::string body;
    // 0 reports a match and 1 reports none. The @metrics value has to be DVBErrors alone: with
    // BufferLevel beside it the element does not count. A match without a URL still allocates a
    // buffer, which holds an empty string.
    uint32_t result;
    uint32_t probability;
    const char* url;  // null when no buffer is allocated
  } cases[] = {
      {"probability and URL",
       "<Metrics metrics=\"DVBErrors\">" + reporting_open +
           "dvb:probability=\"500\" dvb:reportingUrl=\"http://r/\"/></Metrics>",
       0, 500, "http://r/"},
      {"a second metric beside DVBErrors",
       "<Metrics metrics=\"DVBErrors BufferLevel\">" + reporting_open +
           "dvb:probability=\"5\" dvb:reportingUrl=\"http://r/\"/></Metrics>",
       1, 0, nullptr},
      {"no probability",
       "<Metrics metrics=\"DVBErrors\">" + reporting_open +
           "dvb:reportingUrl=\"http://r/\"/></Metrics>",
       0, 0, "http://r/"},
      {"no URL",
       "<Metrics metrics=\"DVBErrors\">" + reporting_open + "dvb:probability=\"7\"/></Metrics>", 0,
       7, ""},
      {"match in the second Metrics",
       "<Metrics metrics=\"DVBErrors\"><Reporting schemeIdUri=\"urn:example\" value=\"1\"/>"
       "</Metrics><Metrics metrics=\"DVBErrors\">" +
           reporting_open + "dvb:probability=\"9\" dvb:reportingUrl=\"http://two/\"/></Metrics>",
       0, 9, "http://two/"},
      {"reporting switched off",
       "<Metrics metrics=\"DVBErrors\"><Reporting schemeIdUri=\"urn:dvb:dash:reporting:2014\" "
       "value=\"0\" dvb:reportingUrl=\"http://r/\"/></Metrics>",
       1, 0, nullptr},
  };
  // The dvb prefix is bound on the MPD element, so it covers the attributes of every Reporting
  // element in the cases.
  const std::string dvb = "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\"";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IZAV_DASH_MPD_T record{};
    ASSERT_EQ(parse(mpd_with(dvb, c.body)), kParsed);
    MPDSchema::CMPDtype view(parser_.mpd_doc->GetElementNth(MPDSchema::element::MPD, 0));
    EXPECT_EQ(mpeg_dash_get_metrics_info(&record, &view), c.result);
    EXPECT_EQ(record.u4Probability, c.probability);
    if (c.url == nullptr) {
      EXPECT_EQ(record.pu1ReportingUrl, nullptr);
    } else {
      ASSERT_NE(record.pu1ReportingUrl, nullptr);
      EXPECT_STREQ(record.pu1ReportingUrl, c.url);
    }
    IZavDashPb_free(record.pu1ReportingUrl);
  }
  // A missing record and view give a result of their own, 4, distinct from the 1 for an MPD
  // without DVB reporting.
  EXPECT_EQ(mpeg_dash_get_metrics_info(nullptr, nullptr), 4u);
}

TEST_F(PresentationTest, CutsAnOverlongMrsUrl) {
  const std::string dvb = "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\"";
  // The two lengths sit on either side of the limit: 1023 characters are kept whole, and 1024 lose
  // their last one.
  for (const size_t length : {size_t{1023}, size_t{1024}}) {
    SCOPED_TRACE(length);
    const std::string url = "http://m/" + std::string(length - 9, 'a');
    IZAV_DASH_MPD_T& record = *table_->ptMpd;
    // The Periods of the previous pass must be released before the record is overwritten. The
    // assignment below clears ptPeriods, and the list would then be out of TearDown's reach.
    IZavDashPb_Table_free_Period(record.ptPeriods);
    record = IZAV_DASH_MPD_T{};
    uint32_t result = 0;
    const std::string log =
        build_logged(mpd_with(dvb, "<dvb:mrsUrl>" + url + "</dvb:mrsUrl>"), &result);
    ASSERT_EQ(result, kPresentationBuilt);
    EXPECT_EQ(std::string(record.au1MrsUrl), url.substr(0, 1023));
    // The warning is compared with the length instead of being merely looked for, so a warning
    // about the URL that still fits fails the test as well.
    EXPECT_EQ(log.find("mpd mrsUrl is too long") != std::string::npos, length == 1024);
  }
}

TEST_F(PresentationTest, NamesAndTimesEachPeriod) {
  ASSERT_EQ(build(static_mpd(period_with("start=\"PT0.0005S\"", kPlainSet) +
                             period_with("id=\"abcdefghijkl\" start=\"PT0.1236S\"", kPlainSet) +
                             period_with("start=\"PT0.2234S\" duration=\"PT1.5S\"", kPlainSet))),
            kPresentationBuilt);
  ASSERT_EQ(period_count(), 3u);
  const struct {
    const char* id;
    // Starts are rounded to the nearest millisecond, unlike the cut MPD duration: 0.5 ms gives 1,
    // 123.6 gives 124 and 223.4 gives 223. Ids are cut to 9 characters, and a missing id becomes
    // "Def" with the Period's index, hence Def2 after a named Period.
    uint64_t start_ms;
  } expected[] = {{"Def0", 1}, {"abcdefghi", 124}, {"Def2", 223}};
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(period(n).u4PeriodIndex, n);
    EXPECT_STREQ(period(n).au1PeriodId, expected[n].id);
    EXPECT_EQ(period(n).u8StartTimeMs, expected[n].start_ms);
    EXPECT_EQ(period(n).i4DefaultThumbnailIdx, -1);
    EXPECT_EQ(period(n).tCustProile, 0u);
  }
  // The length comes from the unrounded times: 0.2234 s - 0.1236 s = 99.8 ms, which rounds to 100.
  // Subtracting the rounded starts, 223 - 124, would give 99.
  EXPECT_EQ(period(1).u8DurationMs, 100u);
  EXPECT_EQ(period(2).u8DurationMs, 1500u);
  EXPECT_EQ(period(0).u4XlinkActuate, 0u);
}

TEST_F(PresentationTest, KeepsPeriodIdsEmptyInALiveMpd) {
  ASSERT_EQ(build(mpd_text(std::string("profiles=\"") + kLiveProfile +
                               "\" type=\"dynamic\" minimumUpdatePeriod=\"PT10S\" "
                               "availabilityStartTime=\"2020-01-01T00:00:00Z\"",
                           period_with("start=\"PT0S\"", kVideoSet))),
            kPresentationBuilt);
  // The "Def" name of a static MPD is not made up here: a Period without @id in a dynamic MPD
  // keeps an empty one.
  EXPECT_STREQ(period().au1PeriodId, "");
}

TEST_F(PresentationTest, KeepsAPeriodXlinkOnRequestWithoutActuate) {
  ASSERT_EQ(build(static_mpd(period_with("duration=\"PT10S\"", kVideoSet) +
                             "<Period xlink:href=\"http://x/p.xml\"/>")),
            kPresentationBuilt);
  ASSERT_EQ(period_count(), 2u);
  ASSERT_NE(period(1).pu1XlinkHref, nullptr);
  EXPECT_STREQ(period(1).pu1XlinkHref, "http://x/p.xml");
  // 2 stands for onRequest, the value taken when @xlink:actuate is absent. A Period without any
  // xlink has 0, as NamesAndTimesEachPeriod checks.
  EXPECT_EQ(period(1).u4XlinkActuate, 2u);
}

TEST_F(PresentationTest, CarriesTheCustomerProfileIntoEveryPeriod) {
  ASSERT_EQ(build(mpd_text("profiles=\"urn:dvb:dash:profile:dvb-dash:2014,"
                           "urn:mpeg:dash:profile:isoff-live:2011\" type=\"static\" "
                           "mediaPresentationDuration=\"PT20S\"",
                           period_with("duration=\"PT10S\"", kVideoSet) +
                               period_with("duration=\"PT10S\"", kVideoSet))),
            kPresentationBuilt);
  EXPECT_EQ(period(0).tCustProile, 2u);
  EXPECT_EQ(period(1).tCustProile, 2u);
}

// A failure in the third Period ends the build, and the three records stay linked.
TEST_F(PresentationTest, AFailedPeriodLeavesTheRecordsLinked) {
  // A nonzero pattern is put in the instance before the build, so that the last check can tell
  // flags left alone from flags cleared or overwritten.
  constexpr uint32_t kEarlierFlags = 0x110;
  const std::string kTen = "duration=\"PT10S\"";
  // This set has to pass the parser, since build_logged expects kParsed, and be turned down later
  // by the record build.
  const std::string failing =
      "<AdaptationSet mimeType=\"video/mp4\" lang=\"\"><SegmentTemplate media=\"v_$Number$.m4s\" "
      "duration=\"2\"/><Representation id=\"v\" bandwidth=\"1000\"/></AdaptationSet>";
  parser_.drm_type_flag = kEarlierFlags;
  uint32_t result = 0;
  const std::string log =
      build_logged(static_mpd(period_with(kTen, kVideoSet) + period_with(kTen, kVideoSet) +
                              period_with(kTen, failing) + period_with(kTen, kVideoSet)),
                   &result);
  EXPECT_EQ(result, kPresentationFailed);
  // Three of four: the failing Period is linked before its setup is complete, and the fourth is
  // never started. Being linked, the part-built record is within reach of the table release in
  // TearDown.
  EXPECT_EQ(period_count(), 3u);
  EXPECT_NE(log.find("setup period failed"), std::string::npos);
  EXPECT_EQ(parser_.drm_type_flag, kEarlierFlags);  // the failed build hands over no DRM bits
}

TEST_F(PresentationTest, HandsTheDrmBitsToTheInstance) {
  // DRMType_flag is global, so it is cleared first. Otherwise bits from an earlier build could
  // show up in the exact comparison with the instance's flags below.
  DRMType_flag = 0;
  const std::string protected_set =
      "<AdaptationSet mimeType=\"video/mp4\"><ContentProtection "
      "schemeIdUri=\"urn:mpeg:dash:mp4protection:2011\" value=\"cenc\"/>"
      "<Representation id=\"v\" bandwidth=\"1000\"/></AdaptationSet>";
  ASSERT_EQ(build(static_mpd(period_with("", protected_set))), kPresentationBuilt);
  EXPECT_EQ(parser_.drm_type_flag, kDrmFlagCommonEncryption);
  EXPECT_NE(period().ptVideoAdaptationSets[0].ptDrm, nullptr);
}

TEST_F(PresentationTest, BuildsEventStreamsOnThePresentationTimeline) {
  const std::string events =
      "<EventStream schemeIdUri=\"urn:example:events\" value=\"v1\" timescale=\"100\">"
      "<Event presentationTime=\"10\" duration=\"20\" id=\"3\">hello</Event>"
      "<Event id=\"4\"/></EventStream>"
      "<EventStream schemeIdUri=\"urn:example:plain\"><Event "
      "presentationTime=\"1\"/></EventStream>";
  // The Period starts at 5.5 s so that the half second shows in the event times. At timescale 100
  // the start is 550 ticks, and the first event at 10 becomes 560; counting whole seconds would
  // give 510.
  ASSERT_EQ(build(static_mpd(period_with("start=\"PT5.5S\"", events + kVideoSet))),
            kPresentationBuilt);
  const IZAV_DASH_PERIOD_T& p = period();
  ASSERT_EQ(p.u4EventStreamSize, 2u);
  const IZAV_DASH_EVENTSTREAM_T& first = p.ptEventStreams[0];
  EXPECT_STREQ(first.pu1SchemeIdUri, "urn:example:events");
  EXPECT_STREQ(first.pu1Value, "v1");
  EXPECT_EQ(first.u4TimeScale, 100u);
  ASSERT_EQ(first.u4EventSize, 2u);
  EXPECT_STREQ(first.ptEvents[0].pu1Message, "hello");
  EXPECT_EQ(first.ptEvents[0].u8PresentationTime, 560u);  // the start counts to the millisecond
  EXPECT_EQ(first.ptEvents[0].u8Duration, 20u);
  EXPECT_EQ(first.ptEvents[0].u4Id, 3u);
  EXPECT_EQ(first.ptEvents[1].pu1Message, nullptr);
  EXPECT_EQ(first.ptEvents[1].u8PresentationTime, 550u);  // no time: the period start
  const IZAV_DASH_EVENTSTREAM_T& second = p.ptEventStreams[1];
  EXPECT_EQ(second.pu1Value, nullptr);
  EXPECT_EQ(second.u4TimeScale, 1u);
  // Without @timescale one tick is a second. The start of 5.5 s and the event time of 1 make 6.5,
  // which is stored as 6.
  EXPECT_EQ(second.ptEvents[0].u8PresentationTime, 6u);
}

TEST_F(PresentationTest, EventTimesSaturateInsteadOfWrapping) {
  const std::string events =
      "<EventStream schemeIdUri=\"urn:example:events\" timescale=\"4294967295\">"
      "<Event presentationTime=\"10\"/></EventStream>";
  ASSERT_EQ(build(static_mpd(
                period_with("start=\"PT5000000000S\" duration=\"PT600S\"", events + kVideoSet))),
            kPresentationBuilt);
  // 5000000000000 s times a timescale of 4294967295 is about 2.1e22, while 64 bits end near
  // 1.8e19. The time stops at the maximum; a wrapped value would look like an ordinary early
  // event.
  EXPECT_EQ(period().ptEventStreams[0].ptEvents[0].u8PresentationTime, UINT64_MAX);
}

TEST_F(PresentationTest, FlattensScte35XmlMessages) {
  const std::string events =
      "<EventStream schemeIdUri=\"urn:scte:scte35:2014:xml+bin\">"
      "<Event presentationTime=\"1\">\n\t<Signal "
      "a=\"1\">\r\n\t\t<Binary>AAA=</Binary>\n\t</Signal>\n"
      "</Event><Event>only text</Event></EventStream>";
  ASSERT_EQ(build(static_mpd(period_with("", events + kVideoSet))), kPresentationBuilt);
  const IZAV_DASH_EVENTSTREAM_T& stream = period().ptEventStreams[0];
  ASSERT_NE(stream.ptEvents[0].pu1Message, nullptr);
  const std::string message = stream.ptEvents[0].pu1Message;
  // Under this scheme the message is the markup of the event's child element, with tabs and line
  // breaks taken out. The Binary element must survive this unchanged.
  EXPECT_EQ(message.find_first_of("\t\r\n"), std::string::npos) << message;
  EXPECT_NE(message.find("<Binary>AAA=</Binary>"), std::string::npos) << message;
  // An event without a child element has no markup to pass on, so its plain text is not used as
  // the message either.
  EXPECT_EQ(stream.ptEvents[1].pu1Message, nullptr);
}

TEST_F(PresentationTest, FailsOnAnEmptyEventStreamScheme) {
  ASSERT_EQ(
      build(static_mpd(period_with(
          "", "<EventStream schemeIdUri=\"\"><Event/></EventStream>" + std::string(kVideoSet)))),
      kPresentationFailed);
  // The Period still counts the stream whose scheme was refused, so the release in TearDown runs
  // over a part-built stream.
  EXPECT_EQ(period().u4EventStreamSize, 1u);
}

TEST_F(PresentationTest, ReadsTheParentalRatingOfEventTexts) {
  // The markup is escaped, so to the XML parser it is plain event text. The Label is closed
  // without its mpeg7 prefix, and its number must be read all the same.
  const std::string rating =
      "&lt;ParentalGuidance&gt;&lt;mpeg7:ParentalRating href=\"urn:dvb:iptv:rating:2014:12\"/&gt;"
      "&lt;mpeg7:Region&gt;GBR&lt;/mpeg7:Region&gt;&lt;mpeg7:Name&gt;Twelve&lt;/mpeg7:Name&gt;"
      "&lt;mpeg7:Label&gt;42&lt;/Label&gt;&lt;/ParentalGuidance&gt;";
  const std::string events =
      "<EventStream schemeIdUri=\"urn:dvb:iptv:rating:2014\">"
      "<Event>" +
      rating +
      "</Event>"
      "<Event>urn:dvb:iptv:rating:2014:18 without guidance</Event>"
      "</EventStream>";
  ASSERT_EQ(build(static_mpd(period_with("", events + kVideoSet))), kPresentationBuilt);
  const IZAV_DASH_PERIOD_T& p = period();
  EXPECT_STREQ(p.au1RatingScheme, "urn:dvb:iptv:rating:2014");
  // The age is the last part of the href, 12. The second event names 18 but has no
  // ParentalGuidance, so it must not replace the first. The region GBR is stored as its first two
  // letters.
  EXPECT_EQ(p.u4RatingAge, 12u);
  EXPECT_STREQ(p.au1RatingRegion, "GB");
  EXPECT_STREQ(p.au1RatingName, "Twelve");
  EXPECT_EQ(p.u4RatingLabel, 42u);
}

TEST(ReplaceAllTest, ReplacesEveryOccurrence) {
  // Neighbouring matches with an empty replacement: after a removal the next tab moves into the
  // same place, so a search that stepped on by one character would leave a tab behind.
  EXPECT_EQ(mpeg_dash_replace_all("\t\t\t", "\t", ""), "");
  EXPECT_EQ(mpeg_dash_replace_all("a-b--c", "-", "+"), "a+b++c");
  EXPECT_EQ(mpeg_dash_replace_all("abc", "x", ""), "abc");
}

// A live update's parse and build, with the update's instance made the handle's.
uint32_t prepare_and_adopt(uint32_t handle, char* path, IZAV_DASH_MPD_T* presentation) {
  MPDParser* instance = nullptr;
  const uint32_t result = IZavDashPb_ParserGlue_PrepareUpdate(path, presentation, &instance);
  // The instance is adopted whatever the result, so the handle also takes over the one of a failed
  // build, and DeleteResource can release it with the handle.
  IZavDashPb_ParserGlue_AdoptInstance(handle, instance);
  return result;
}

// The glue's build operations over an instance of their own.
class TableBuildTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kHandle = 1;
  void SetUp() override { ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u); }
  void TearDown() override { IZavDashPb_ParserGlue_DeleteResource(kHandle); }

  // Each call has its own file and its own table, so the handle's parser instance is what carries
  // over from one call to the next. The table is released before the result is returned, after
  // failed operations too.
  uint32_t run(uint32_t (*operation)(uint32_t, char*, IZAV_DASH_MPD_T*), const std::string& text) {
    std::string path = write_mpd_file(text);
    IZAV_DASH_TABLE_T* table =
        static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
    table->ptMpd = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
    const uint32_t result = operation(kHandle, path.data(), table->ptMpd);
    IZavDashPb_Table_freeByPtr(table);
    return result;
  }
};

TEST_F(TableBuildTest, GivesTheParseOrBuildResult) {
  const std::string good = static_mpd(period_with("", kVideoSet));
  const std::string unbuildable = static_mpd(period_with(
      "",
      "<AdaptationSet mimeType=\"video/mp4\" lang=\"\"><SegmentTemplate media=\"v.m4s\" "
      "duration=\"2\"/><Representation id=\"v\" bandwidth=\"1\"/></AdaptationSet>"));
  const std::string malformed = "<MPD profiles=";
  EXPECT_EQ(run(IZavDashPb_ParserGlue_BuildTable, good), PARSER_GLUE_OK);
  const MPDParser* const opened = g_parser_inst[kHandle];
  EXPECT_EQ(run(prepare_and_adopt, good), PARSER_GLUE_OK);
  // PrepareUpdate makes its instance while the handle still holds the old one, so the two
  // addresses cannot match by reuse of memory. The old pointer is compared but not followed, as
  // adoption may have ended its object.
  EXPECT_NE(g_parser_inst[kHandle], opened);
  EXPECT_EQ(g_parser_inst[kHandle]->is_dynamic(), 0);
  // The same unbuildable MPD gives different codes: BuildTable reports it as a parse failure, just
  // like malformed text, while both update paths report PARSER_GLUE_FAILED.
  EXPECT_EQ(run(IZavDashPb_ParserGlue_BuildTable, unbuildable), PARSER_GLUE_PARSE_FAILED);
  EXPECT_EQ(run(prepare_and_adopt, unbuildable), PARSER_GLUE_FAILED);
  EXPECT_EQ(run(IZavDashPb_ParserGlue_UpdateTable, good), PARSER_GLUE_OK);
  EXPECT_EQ(run(IZavDashPb_ParserGlue_UpdateTable, unbuildable), PARSER_GLUE_FAILED);
  EXPECT_EQ(run(IZavDashPb_ParserGlue_BuildTable, malformed), PARSER_GLUE_PARSE_FAILED);

  IZAV_DASH_MPD_T record{};
  // The operations take a writable char*, hence an array. The result for a null presentation is
  // that of a bad parameter, not of a failed parse.
  char path[] = "x.mpd";
  EXPECT_EQ(IZavDashPb_ParserGlue_BuildTable(kHandle, nullptr, &record), PARSER_GLUE_INVALID_PARAM);
  EXPECT_EQ(prepare_and_adopt(kHandle, path, nullptr), PARSER_GLUE_INVALID_PARAM);
}

// The record build is the document's last reader, so every build lets it go and keeps the tree
// that the queries answer from.
TEST_F(TableBuildTest, ReleasesTheDocumentAndKeepsTheTreeAfterEveryBuild) {
  // Adds a @minBufferTime of 2 s, which gives the query after each build a known answer.
  const auto mpd = [](const std::string& periods) {
    return mpd_text(std::string("profiles=\"") + kLiveProfile +
                        "\" type=\"static\" mediaPresentationDuration=\"PT600S\" "
                        "minBufferTime=\"PT2S\"",
                    periods);
  };
  const std::string good = mpd(period_with("", kVideoSet));
  const std::string unbuildable = mpd(period_with(
      "",
      "<AdaptationSet mimeType=\"video/mp4\" lang=\"\"><SegmentTemplate media=\"v.m4s\" "
      "duration=\"2\"/><Representation id=\"v\" bandwidth=\"1\"/></AdaptationSet>"));
  // The second pass reuses the handle after a good build, so a failed build also has to leave the
  // instance with its tree and without its document. The results of run are not compared here, as
  // GivesTheParseOrBuildResult does that.
  for (const std::string* text : {&good, &unbuildable}) {
    run(IZavDashPb_ParserGlue_BuildTable, *text);
    EXPECT_EQ(g_parser_inst[kHandle]->mpd_doc, nullptr);
    EXPECT_NE(g_parser_inst[kHandle]->mpd_ex, nullptr);
    uint32_t buffer_s = 0;
    // The answer has to come from the mpd_ex tree, because the document was found released just
    // above.
    EXPECT_EQ(IZavDashPb_ParserGlue_GetMiniBufferTime(kHandle, &buffer_s), 0u);
    EXPECT_EQ(buffer_s, 2u);
  }
}

}  // namespace
}  // namespace zavdash::test
