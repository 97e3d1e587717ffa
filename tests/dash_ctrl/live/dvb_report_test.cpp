// DVB error reports: the query that names each error, its escaping and its cut at 1023
// characters, the share of players that report, and reports as a loopback server receives them.
#include "dash_ctrl/live/dvb_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/entry_playback_fixture.h"
#include "support/origin_server.h"

namespace zavdash::test {
namespace {

// The table is not one to one: 1007 and 1009 both read C01, and 1010 becomes 101. The entries 404
// and 7 come out as their own decimal digits.
TEST(ReportUrlTest, NamesEachErrorCode) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "S00"},    {1006, "C00"}, {1007, "C01"}, {1008, "C02"}, {1009, "C01"},
      {1011, "C03"}, {1012, "M01"}, {1013, "F00"}, {1015, "SSL"}, {1100, "M00"},
      {404, "404"},  {1010, "101"}, {7, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(report_error_code_text(c.code), c.text) << c.code;
}

// Escaping works byte by byte with uppercase hex, so the two-byte character \xc3\xa9 becomes
// %C3%A9. Letters, digits and the marks - . _ ~ pass unchanged.
TEST(ReportUrlTest, EscapesEveryOutsideValueSoThatNoneChangesTheQuery) {
  const struct {
    const char* raw;
    const char* escaped;
  } cases[] = {
      {"http://a/b?c=d&e", "http%3A%2F%2Fa%2Fb%3Fc%3Dd%26e"},
      {"a b#c%d+e", "a%20b%23c%25d%2Be"},
      {"x\r\ny\x7f\xc3\xa9", "x%0D%0Ay%7F%C3%A9"},
      {"plain-text_1.2~", "plain-text_1.2~"},
  };
  for (const auto& c : cases) {
    char out[kReportUrlBytes] = {};
    DASHPb_encodeUrl(c.raw, out);
    EXPECT_STREQ(out, c.escaped);
  }
  ReportValues values;
  values.mpd_url = "http://o/m.mpd";
  values.error_code = "F00";
  values.time_text = "2024-01-02T03:04:05Z";
  values.failing_url = "http://s/x y#z";
  values.ip_address = "10.0.0.1";
  values.service_location = "loc&x=1";
  // The time goes in as given, its colons unescaped, while the colons of both URLs turn into %3A.
  EXPECT_EQ(build_report_url("http://r/report", values),
            "http://r/report?mpdurl=http%3A%2F%2Fo%2Fm.mpd&errorcode=F00"
            "&terror=2024-01-02T03:04:05Z&url=http%3A%2F%2Fs%2Fx%20y%23z"
            "&ipaddress=10.0.0.1&servicelocation=loc%26x%3D1");
}

TEST(ReportUrlTest, NeverPassesTheCutAt1023Characters) {
  // An escape is never split: 341 escapes fill the 1023 characters exactly.
  char out[kReportUrlBytes] = {};
  DASHPb_encodeUrl(std::string(1000, ':').c_str(), out);
  EXPECT_EQ(std::strlen(out), 1023u);
  // The leading "a" leaves room for 1022 characters: 340 escapes take 1020 of them, and the last
  // two cannot hold another, hence 1 + 1020 = 1021.
  DASHPb_encodeUrl(("a" + std::string(1000, ':')).c_str(), out);
  EXPECT_EQ(std::strlen(out), 1021u);

  ReportValues values;
  values.error_code = "S00";
  // The prefix has 17 characters, so 1006 letters fill the limit exactly, and every later
  // parameter is dropped, its name included.
  const std::string fits(1023 - std::strlen("http://r/?mpdurl="), 'a');
  values.mpd_url = fits.c_str();
  EXPECT_EQ(build_report_url("http://r/", values), "http://r/?mpdurl=" + fits);
  const std::string too_long = fits + "a";
  values.mpd_url = too_long.c_str();
  // One letter more and the value is left out whole rather than shortened. Its name stays, and the
  // parameters after it have room again.
  EXPECT_EQ(build_report_url("http://r/", values),
            "http://r/?mpdurl=&errorcode=S00&terror=&url=&ipaddress=&servicelocation=");
  // A base URL that is itself over the limit is cut, and no query follows.
  EXPECT_EQ(build_report_url(std::string(1100, 'r').c_str(), values), std::string(1023, 'r'));
}

ScriptedAnswer answer(int status) {
  ScriptedAnswer scripted;
  scripted.status = status;
  scripted.body = "noted";
  scripted.content_type = "text/plain";
  return scripted;
}

// Both arguments are pasted into XML attributes unescaped, so they must hold no quote, ampersand
// or less-than sign. The probability is text so that a case can pass a negative one.
std::string reporting_mpd(const std::string& reporting_url, const std::string& probability) {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
         "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">"
         "<Period id=\"p0\" start=\"PT0S\"><AdaptationSet mimeType=\"video/mp4\">"
         "<SegmentTemplate media=\"v_$Number$.m4s\" initialization=\"v_init.mp4\" duration=\"2\"/>"
         "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet></Period>"
         "<Metrics metrics=\"DVBErrors\"><Reporting schemeIdUri=\"urn:dvb:dash:reporting:2014\" "
         "value=\"1\" dvb:reportingUrl=\"" +
         reporting_url + "\" dvb:probability=\"" + probability + "\"/></Metrics></MPD>";
}

class DvbReportTest : public PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    playback().report_enable = 1;
    // A draw of 1 lies within the probability of 1000 that the server tests use, so the share
    // never stops their reports.
    playback().report_random = 1;
  }
  // Gives -1 when the playback is not among the reporting players, so a 0 shows that the report
  // was really attempted. One lock covers both the question and the report.
  static int32_t report() {
    ControllerLock lock("test");
    return DASHPb_isReportingPlayer(kPlaybackHandle) ? DASHPb_reportingPlayer(kPlaybackHandle) : -1;
  }
};

// A player reports when its draw is not above the probability: with 500, a draw of 500 reports and
// 501 does not. Even the draw of 1 is above 0 and -5.
TEST_F(DvbReportTest, ReportsForTheShareThatTheProbabilityGives) {
  const struct {
    const char* probability;
    uint32_t drawn;
    bool reports;
  } cases[] = {
      {"1000", 1000, true}, {"500", 500, true}, {"500", 501, false},
      {"0", 1, false},      {"-5", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.probability) + " drawn " + std::to_string(c.drawn));
    // The table is dropped first so that each case is judged by the probability of its own MPD.
    IZavDashPb_Table_destroy(kPlaybackHandle);
    build(reporting_mpd("http://r/", c.probability));
    playback().report_random = c.drawn;
    ControllerLock lock("test");
    EXPECT_EQ(DASHPb_isReportingPlayer(kPlaybackHandle), c.reports);
  }
}

TEST_F(DvbReportTest, TheServerReceivesTheErrorAndOnceItRefusesNoMore) {
  OriginServer server;
  server.serve("/report", answer(200));
  build(reporting_mpd(server.url("/report"), "1000"));
  playback().report_error_code = 1013;
  std::strcpy(playback().net_error.url, "http://cdn/seg 1.m4s");
  ASSERT_EQ(report(), 0);
  ASSERT_EQ(server.request_count("/report"), 1u);
  const std::string target = server.requests().front().target;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check. It stops at the time, whose value changes with each run.
  EXPECT_EQ(target.rfind("/report?mpdurl=http%3A%2F%2Forigin.test%2Fa%2Fb%2Fmanifest.mpd"
                         "&errorcode=F00&terror=",
                         0),
            0u)
      << target;
  EXPECT_NE(target.find("&url=http%3A%2F%2Fcdn%2Fseg%201.m4s&ipaddress="), std::string::npos)
      << target;
  // Sending uses up the recorded error but leaves reporting enabled.
  EXPECT_EQ(playback().report_error_code, 0u);
  EXPECT_EQ(playback().report_enable, 1);

  server.serve("/report", answer(404));
  // A refusal still returns 0; it shows only in the cleared enable flag.
  EXPECT_EQ(report(), 0);
  EXPECT_EQ(server.request_count("/report"), 2u);
  EXPECT_EQ(playback().report_enable, 0);
  EXPECT_EQ(report(), 0);
  EXPECT_EQ(server.request_count("/report"), 2u) << "built and logged, not sent";
}

TEST_F(DvbReportTest, AnUnreachableServerSwitchesReportingOff) {
  OriginServer server;
  const std::string url = server.url("/report");
  // Cutting at the last colon replaces the server's port with 1, where no listener is expected;
  // the first colon belongs to the scheme.
  build(reporting_mpd(url.substr(0, url.rfind(':')) + ":1/report", "1000"));
  EXPECT_EQ(report(), 0);
  EXPECT_EQ(playback().report_enable, 0);
}

// With no error recorded, this entry point sends nothing, whereas the direct report in the server
// test also goes out with code 0, the one named S00.
TEST_F(DvbReportTest, AConsumedErrorIsNotReportedAsAStart) {
  OriginServer server;
  server.serve("/report", answer(200));
  build(reporting_mpd(server.url("/report"), "1000"));
  ControllerLock lock("test");
  EXPECT_EQ(report_recorded_error(kPlaybackHandle), 0);
  EXPECT_EQ(server.request_count("/report"), 0u);
}

}  // namespace
}  // namespace zavdash::test
