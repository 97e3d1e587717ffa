#include "runtime/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/log.h"
#include "runtime/tls_settings.h"
#include "runtime/utc_time.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"

namespace zavdash {
namespace {

using test::OriginServer;
using test::ScriptedAnswer;

constexpr int64_t kNoonFirstOfMarch2024 = 1709294400;  // 2024-03-01T12:00:00Z
const TimeFetchLimits kTestLimits{5, 1, 3};

ScriptedAnswer body_answer(std::string body) {
  ScriptedAnswer answer;
  answer.body = std::move(body);
  answer.content_type = "text/plain";
  return answer;
}

std::string iso_text(int64_t seconds) {
  const CalendarTime t = calendar_from_utc_seconds(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(t.year), static_cast<long long>(t.month),
                static_cast<long long>(t.day), static_cast<long long>(t.hour),
                static_cast<long long>(t.minute), static_cast<long long>(t.second));
  return text;
}

// The function that the first line of `output` holding `text` names as its writer, or "" when no
// line holds it.
std::string writer_of(const std::string& output, const std::string& text) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // "[DASH_CTRL]Info:[function][line] text"
    const size_t start = line.find(":[");
    if (line.find(text) == std::string::npos || start == std::string::npos) continue;
    return line.substr(start + 2, line.find(']', start) - start - 2);
  }
  return "";
}

int64_t current_time(uint32_t handle) {
  int64_t now = 0;
  EXPECT_EQ(IZavDashPb_time_update(handle, &now), 0u);
  return now;
}

TEST(TrustedSecondsAt, RunsOnTheRawClockOnceAnchored) {
  const ClockAnchor anchored{kNoonFirstOfMarch2024, 5000};
  struct Case {
    const char* name;
    ClockAnchor anchor;
    int64_t raw_now_s;
    int64_t expected;
  };
  constexpr int64_t kLocal = 1800000000;  // the local clock, set far from the trusted time
  const Case cases[] = {
      {"30 s later", anchored, 5030, kNoonFirstOfMarch2024 + 30},
      {"at the anchoring", anchored, 5000, kNoonFirstOfMarch2024},
      {"raw clock earlier than the anchoring", anchored, 4999, kLocal},
      {"not set", ClockAnchor{}, 5030, kLocal},
      {"start missing", ClockAnchor{0, 5000}, 5030, kLocal},
      {"raw start missing", ClockAnchor{kNoonFirstOfMarch2024, 0}, 5030, kLocal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trusted_seconds_at(c.anchor, c.raw_now_s, kLocal), c.expected) << c.name;
  }
}

TEST(Clock, FollowsItsTimeSourceAndThenTheRawClock) {
  OriginServer origin;
  const int64_t hour_ahead = wall_clock_seconds() + 3600;  // a source that lies by an hour
  origin.serve("/fixed", body_answer("2024-03-01T12:00:00Z"));
  origin.serve("/ahead", body_answer(iso_text(hour_ahead)));
  struct Case {
    uint32_t handle;
    const char* path;
    int64_t source_time;
  };
  const Case cases[] = {{0, "/fixed", kNoonFirstOfMarch2024}, {3, "/ahead", hour_ahead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int64_t raw_before = raw_clock_seconds();
    ASSERT_EQ(IZavDashPb_time_init(c.handle, origin.url(c.path).c_str(), 0), 0u);
    const int64_t now = current_time(c.handle);
    const int64_t raw_elapsed = raw_clock_seconds() - raw_before;
    EXPECT_EQ(clock_anchor(c.handle).start_utc_s, c.source_time);
    EXPECT_GE(now, c.source_time);
    EXPECT_LE(now, c.source_time + raw_elapsed);
  }
}

TEST(Clock, UsesTheLocalClockWithoutAUsableSource) {
  OriginServer origin;
  ScriptedAnswer silent = body_answer("2024-03-01T12:00:00Z");
  silent.delay = std::chrono::seconds(60);
  origin.serve("/silent", silent);
  origin.serve("/empty", body_answer("no time"));
  const std::string urls[] = {"", "http:", origin.url("/silent"), origin.url("/empty")};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const int64_t before = wall_clock_seconds();
    init_clock(1, url.c_str(), false, TlsSettings{}, kTestLimits);
    const int64_t start = clock_anchor(1).start_utc_s;
    EXPECT_GE(start, before);
    EXPECT_LE(start, wall_clock_seconds());
  }
  init_clock(1, nullptr, false, TlsSettings{}, kTestLimits);
  EXPECT_GT(clock_anchor(1).start_utc_s, kNoonFirstOfMarch2024);
  EXPECT_EQ(IZavDashPb_time_init(4, "http://127.0.0.1:9/time", 0),
            0u);  // names no playback
}

TEST(Clock, AnchorsAgainFromAServerOnRequest) {
  OriginServer origin;
  ScriptedAnswer dated;
  dated.headers = {{"Date", "Fri, 01 Mar 2024 12:00:00 GMT"}};
  origin.serve("/head", dated);
  int64_t out = 0;
  EXPECT_EQ(IZavDashPb_time_update_fromServer(2, &out, nullptr, 1), 1u);
  ASSERT_EQ(IZavDashPb_time_update_fromServer(2, &out, origin.url("/head").c_str(), 1), 0u);
  EXPECT_EQ(out, kNoonFirstOfMarch2024);
  EXPECT_EQ(clock_anchor(2).start_utc_s, kNoonFirstOfMarch2024);

  out = 0;
  const int64_t before = wall_clock_seconds();
  ASSERT_EQ(IZavDashPb_time_update_fromServer(2, &out, "x", 1), 0u);
  EXPECT_EQ(out, 0);  // only a fetched time is handed out
  EXPECT_GE(clock_anchor(2).start_utc_s, before);
}

TEST(Clock, KeepsTheWholeOldAnchorWhileItFetchesTheNewOne) {
  OriginServer origin;
  ScriptedAnswer slow = body_answer("2024-03-01T12:00:00Z");
  slow.delay = std::chrono::milliseconds(300);
  origin.serve("/slow", slow);
  init_clock(0, "", false, TlsSettings{}, kTestLimits);
  const ClockAnchor old = clock_anchor(0);
  std::atomic<bool> done{false};
  std::thread anchoring([&] {
    init_clock(0, origin.url("/slow").c_str(), false, TlsSettings{}, kTestLimits);
    done = true;
  });
  bool always_whole = true;
  while (!done && always_whole) {
    const ClockAnchor seen = clock_anchor(0);
    const bool whole_old =
        seen.start_utc_s == old.start_utc_s && seen.raw_start_s == old.raw_start_s;
    const bool whole_new = seen.start_utc_s == kNoonFirstOfMarch2024 && seen.raw_start_s != 0;
    always_whole = whole_old || whole_new;
  }
  anchoring.join();
  EXPECT_TRUE(always_whole);
  EXPECT_EQ(clock_anchor(0).start_utc_s, kNoonFirstOfMarch2024);
}

// The functions behind the operations write their lines under the operation's name.
TEST(Clock, LinesNameTheOperationThatTheyBelongTo) {
  OriginServer origin;
  ScriptedAnswer undated = body_answer("no time here");
  undated.headers = {{"Date", "yesterday GMT"}};
  origin.serve("/undated", undated);
  origin.serve("/time", body_answer("2024-03-01T12:00:00Z"));
  test::write_level_file("7\n");
  IZavDashPb_read_loglevel();
  testing::internal::CaptureStdout();
  IZavDashPb_time_init(0, origin.url("/undated").c_str(), 0);
  IZavDashPb_time_init(1, origin.url("/time").c_str(), 0);
  int64_t now = 0;
  IZavDashPb_time_update(1, &now);
  const std::string output = testing::internal::GetCapturedStdout();
  test::write_level_file("4\n");
  IZavDashPb_read_loglevel();

  const std::pair<const char*, const char*> lines[] = {
      {"Time init.", "IZavDashPb_time_init"},
      {"Time init, start time is:", "IZavDashPb_time_init"},
      {"Time update, current time is:", "IZavDashPb_time_update"},
      {"Get File from server fail.", "IZavDashPb_Get_TrustTime"},
      {"Get time string error!", "IZavDashPb_Get_FileFromServer"},
      {"The trust time string is: 2024-03-01T12:00:00Z.", "IZavDashPb_Get_FileFromServer"},
      {"Cannot find time string.", "IZavDashPb_Get_TimeStr"},
      {"date: -1", "IZavDashPb_Write_header"},  // a refused date reads as -1
      {"The file write size is:", "IZavDashPb_Write_timeInfo"},
      {"(year : month : day : hour : minute : sec)", "IZavDashPb_Convert_strToTime"},
      {"Time from server is : 1709294400", "IZavDashPb_Convert_strToTime"},
  };
  for (const auto& [text, function] : lines) EXPECT_EQ(writer_of(output, text), function) << text;
}

}  // namespace
}  // namespace zavdash
