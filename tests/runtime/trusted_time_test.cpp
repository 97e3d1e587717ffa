#include "runtime/trusted_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "runtime/clock.h"
#include "runtime/paths.h"
#include "runtime/tls_settings.h"
#include "runtime/utc_time.h"
#include "support/origin_server.h"

namespace zavdash {
namespace {

using test::OriginServer;
using test::ScriptedAnswer;

constexpr uint64_t kNoonFirstOfMarch2024 = 1709294400;  // 2024-03-01T12:00:00Z
constexpr uint64_t kUntouched = 7;
// Short enough that a silent source ends a test quickly.
const TimeFetchLimits kTestLimits{5, 1, 3};

ScriptedAnswer body_answer(std::string body) {
  ScriptedAnswer answer;
  answer.body = std::move(body);
  answer.content_type = "text/plain";
  return answer;
}

ScriptedAnswer header_answer(std::string name, std::string value) {
  ScriptedAnswer answer;
  answer.headers = {{std::move(name), std::move(value)}};
  return answer;
}

struct Trusted {
  uint32_t result;
  uint64_t seconds;
};

Trusted trusted_time(const std::string& url, bool head = false, const TlsSettings& tls = {}) {
  Trusted trusted{1, kUntouched};
  trusted.result = get_trusted_time(&trusted.seconds, url.c_str(), head, tls, kTestLimits);
  return trusted;
}

size_t files_left_in_download_directory() {
  const std::filesystem::directory_iterator files(rooted_path(kDownloadDirectory));
  return static_cast<size_t>(std::distance(begin(files), end(files)));
}

TEST(TrustedTime, TakesTheFirstDateTimeOfTheBodysScannedBytes) {
  OriginServer origin;
  struct Case {
    const char* name;
    std::string body;
    uint32_t result;
  };
  const std::string padding(600, 'x');
  const Case cases[] = {
      {"bare", "2024-03-01T12:00:00Z", 0},
      {"fraction and text around", "<t>2024-03-01T12:00:00.123Z</t>", 0},
      {"the first of two", "2024-03-01T12:00:00Z 2030-01-01T00:00:00Z", 0},
      {"nothing after the seconds", "2024-03-01T12:00:00", 1},
      {"last scanned bytes", padding.substr(0, 491) + "2024-03-01T12:00:00Z", 0},
      {"cut by the scan", padding.substr(0, 492) + "2024-03-01T12:00:00Z", 1},
      {"after byte 511", padding + "2024-03-01T12:00:00Z", 1},
      {"no date-time", "just text", 1},
      {"month 13", "2024-13-01T12:00:00Z", 1},
      {"30 February", "2024-02-30T12:00:00Z", 1},
      {"hour 24", "2024-03-01T24:00:00Z", 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string path = "/time" + std::to_string(i);
    origin.serve(path, body_answer(cases[i].body));
    const Trusted got = trusted_time(origin.url(path));
    EXPECT_EQ(got.result, cases[i].result);
    EXPECT_EQ(got.seconds, cases[i].result == 0 ? kNoonFirstOfMarch2024 : kUntouched);
  }
  EXPECT_EQ(files_left_in_download_directory(), 0u);
}

TEST(TrustedTime, TakesAHeadRequestsTimeFromItsOwnDateHeader) {
  OriginServer origin;
  const char* noon = "Fri, 01 Mar 2024 12:00:00 GMT";
  origin.serve("/date", header_answer("Date", noon));
  origin.serve("/lower", header_answer("date", noon));
  origin.serve("/other", header_answer("X-Date", noon));
  origin.serve("/none", ScriptedAnswer{});
  origin.serve("/bad", header_answer("Date", "yesterday GMT"));
  origin.serve("/impossible", header_answer("Date", "Thu, 31 Feb 2024 12:00:00 GMT"));
  struct Case {
    const char* path;
    uint32_t result;
  };
  // After a good date, a later answer without one must not reuse it.
  const Case cases[] = {{"/date", 0},  {"/none", 1}, {"/lower", 0},
                        {"/other", 1}, {"/bad", 1},  {"/impossible", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Trusted got = trusted_time(origin.url(c.path), true);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.seconds, c.result == 0 ? kNoonFirstOfMarch2024 : kUntouched);
  }
  for (const test::LoggedRequest& request : origin.requests()) EXPECT_EQ(request.method, "HEAD");
  EXPECT_EQ(trusted_time("http://127.0.0.1:9/unreachable", true).result, 1u);
}

TEST(TrustedTime, GivesUpOnSourcesThatStaySilentDripOrNeverEnd) {
  OriginServer origin;
  ScriptedAnswer silent = body_answer("2024-03-01T12:00:00Z");
  silent.delay = std::chrono::seconds(60);
  ScriptedAnswer dripping = body_answer(std::string(400, 'x') + "2024-03-01T12:00:00Z");
  dripping.chunk_bytes = 1;
  dripping.chunk_interval = std::chrono::milliseconds(20);
  ScriptedAnswer endless_text = body_answer("no time here ");
  endless_text.endless = true;
  ScriptedAnswer endless_time = body_answer("2024-03-01T12:00:00Z ");
  endless_time.endless = true;
  origin.serve("/silent", silent);
  origin.serve("/dripping", dripping);
  origin.serve("/endless-text", endless_text);
  origin.serve("/endless-time", endless_time);
  EXPECT_EQ(trusted_time(origin.url("/silent")).result, 1u);
  EXPECT_EQ(trusted_time(origin.url("/dripping")).result, 1u);
  EXPECT_EQ(trusted_time(origin.url("/endless-text")).result, 1u);
  // The transfer stops after the scanned bytes, and they decide.
  EXPECT_EQ(trusted_time(origin.url("/endless-time")).seconds, kNoonFirstOfMarch2024);
}

TEST(TrustedTime, KeepsNoMoreBodyThanItScans) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  char chunk[400] = {};
  EXPECT_EQ(IZavDashPb_Write_timeInfo(chunk, 1, sizeof chunk, file), 400u);
  EXPECT_EQ(IZavDashPb_Write_timeInfo(chunk, 4, 100, file), kTrustedTimeScanBytes - 400);
  EXPECT_EQ(IZavDashPb_Write_timeInfo(chunk, 1, 1, file), 0u);  // a short answer ends the transfer
  EXPECT_EQ(std::ftell(file), static_cast<long>(kTrustedTimeScanBytes));
  std::fclose(file);
}

TEST(TrustedTime, FollowsRedirectsOnlyToHttpAndHttps) {
  OriginServer origin;
  origin.serve("/time", body_answer("2024-03-01T12:00:00Z"));
  const std::pair<const char*, std::string> redirects[] = {{"/moved", origin.url("/time")},
                                                           {"/to-file", "file:///etc/hostname"},
                                                           {"/to-ftp", "ftp://127.0.0.1:9/time"}};
  for (const auto& [path, target] : redirects) {
    ScriptedAnswer answer;
    answer.status = 302;
    answer.redirect_to = target;
    origin.serve(path, answer);
  }
  EXPECT_EQ(trusted_time(origin.url("/moved")).seconds, kNoonFirstOfMarch2024);
  EXPECT_EQ(trusted_time(origin.url("/to-file")).result, 1u);
  EXPECT_EQ(trusted_time(origin.url("/to-ftp")).result, 1u);
}

TEST(TrustedTime, ReachesAnHttpsSourceWithThePlaybackSettings) {
  OriginServer::Options options;
  options.scheme = OriginServer::Scheme::kHttps;
  options.require_client_certificate = true;
  OriginServer origin(options);
  origin.serve("/time", body_answer("2024-03-01T12:00:00Z"));
  const test::TestCertificates& files = test::test_certificates();
  const TlsSettings client{files.client_cert, files.ca_file, files.client_key, ""};
  EXPECT_EQ(trusted_time(origin.url("/time"), false, client).seconds, kNoonFirstOfMarch2024);
  EXPECT_EQ(trusted_time(origin.url("/time"), false, {"", files.ca_file, "", ""}).result, 1u);

  // A handle's clock uses that playback's settings, whichever playback stored settings last; the
  // exported fetch names no playback and so presents no client certificate.
  store_playback_tls(2, client);
  store_playback_tls(1, TlsSettings{"", files.ca_file, "", ""});
  ASSERT_EQ(IZavDashPb_time_init(2, origin.url("/time").c_str(), 0), 0u);
  int64_t now = 0;
  IZavDashPb_time_update(2, &now);
  EXPECT_GE(now, static_cast<int64_t>(kNoonFirstOfMarch2024));
  EXPECT_LT(now, static_cast<int64_t>(kNoonFirstOfMarch2024) + 3600);
  uint64_t seconds = 0;
  EXPECT_EQ(IZavDashPb_Get_TrustTime(&seconds, origin.url("/time").c_str(), 0), 1u);
}

TEST(TrustedTime, FetchesAtOnceOnSeveralThreadsWithoutMixingThem) {
  OriginServer origin;
  constexpr size_t kFetches = 6;
  for (size_t i = 0; i < kFetches; ++i) {
    ScriptedAnswer answer =
        i % 2 == 0 ? body_answer("2024-03-01T12:00:0" + std::to_string(i) + "Z")
                   : header_answer("Date", "Fri, 01 Mar 2024 12:00:0" + std::to_string(i) + " GMT");
    answer.delay = std::chrono::milliseconds(100);
    origin.serve("/t" + std::to_string(i), answer);
  }
  std::vector<Trusted> got(kFetches);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < kFetches; ++i) {
    threads.emplace_back([&got, &origin, i] {
      got[i] = trusted_time(origin.url("/t" + std::to_string(i)), i % 2 == 1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < kFetches; ++i) EXPECT_EQ(got[i].seconds, kNoonFirstOfMarch2024 + i);
  EXPECT_EQ(files_left_in_download_directory(), 0u);
}

TEST(TrustedTime, AnEmptyUrlGivesThePlatformTime) {
  char text[kTimeTextBytes] = {};
  const int64_t before = wall_clock_seconds();
  ASSERT_EQ(IZavDashPb_Get_FileFromServer("", text, 0), 0u);
  uint64_t seconds = 0;
  ASSERT_EQ(IZavDashPb_Convert_strToTime(text, &seconds), 0u);
  EXPECT_GE(static_cast<int64_t>(seconds), before);
  EXPECT_LE(static_cast<int64_t>(seconds), wall_clock_seconds());
  EXPECT_EQ(text[kTimeTextBytes - 2], 'Z');
  EXPECT_EQ(IZavDashPb_Get_FileFromServer("", nullptr, 0), 1u);
  EXPECT_EQ(IZavDashPb_Get_TrustTime(&seconds, nullptr, 0), 1u);
}

TEST(ConvertStrToTime, ConvertsValidUtcFieldsAndRefusesTheRest) {
  struct Case {
    const char* text;
    uint32_t result;
    uint64_t seconds;
  };
  const Case cases[] = {
      {"2024-03-01T12:00:00Z", 0, kNoonFirstOfMarch2024},
      {"2024-03-01T12:00:00", 0, kNoonFirstOfMarch2024},
      {"2024-03-01T12:00:00+05:00", 0, kNoonFirstOfMarch2024},  // offsets are ignored
      {"1970-01-01T00:00:00Z", 0, 0},
      {"2024-02-29T00:00:00Z", 0, 1709164800},
      {"2100-03-01T00:00:00Z", 0, 4107542400},  // 2100 has no 29 February
      {"2016-12-31T23:59:60Z", 0, 1483228800},  // a leap second reads as the next minute
      {"2023-02-29T00:00:00Z", 1, 0},
      {"2024-00-10T00:00:00Z", 1, 0},
      {"2024-04-31T00:00:00Z", 1, 0},
      {"2024-03-01T12:60:00Z", 1, 0},
      {"2024-03-01T12:00:61Z", 1, 0},
      {"1969-12-31T23:59:59Z", 1, 0},
      {"2024-03-01", 1, 0},
      {"2024-xx-01T12:00:00Z", 1, 0},
      {"", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t seconds = kUntouched;
    EXPECT_EQ(IZavDashPb_Convert_strToTime(c.text, &seconds), c.result);
    EXPECT_EQ(seconds, c.result == 0 ? c.seconds : kUntouched);
  }
  uint64_t seconds = 0;
  EXPECT_EQ(IZavDashPb_Convert_strToTime(nullptr, &seconds), 1u);
}

TEST(ConvertStrToTime, LeavesTheProcessTimeZoneAlone) {
  setenv("TZ", "America/St_Johns",
         1);  // three and a half hours behind, with summer time
  tzset();
  uint64_t seconds = 0;
  ASSERT_EQ(IZavDashPb_Convert_strToTime("2024-07-01T12:00:00Z", &seconds), 0u);
  EXPECT_EQ(seconds, 1719835200u);
  EXPECT_STREQ(std::getenv("TZ"), "America/St_Johns");
}

TEST(UtcCalendar, AgreesWithTheCLibrary) {
  // The C library's answer is the oracle; a 32-bit time_t narrows the range that it covers.
  const int64_t widest_days = std::min<int64_t>(
      400 * 366, static_cast<int64_t>(std::numeric_limits<time_t>::max() / 86400) - 1);
  for (int64_t days = -widest_days; days <= widest_days; days += 97) {
    const int64_t seconds = days * 86400 + 45296;  // 12:34:56
    const time_t as_time = static_cast<time_t>(seconds);
    struct tm expected = {};
    ASSERT_NE(gmtime_r(&as_time, &expected), nullptr);
    const CalendarTime got = calendar_from_utc_seconds(seconds);
    ASSERT_EQ(got.year, expected.tm_year + 1900) << days;
    ASSERT_EQ(got.month, expected.tm_mon + 1) << days;
    ASSERT_EQ(got.day, expected.tm_mday) << days;
    ASSERT_EQ(utc_seconds_from_calendar(got), seconds);
  }
}

}  // namespace
}  // namespace zavdash
