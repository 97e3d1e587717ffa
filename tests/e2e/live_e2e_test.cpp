// Live playback through the loaded module against an origin whose presentation moves with the
// clock: each addressing kind plays across many MPD refreshes and gets every segment once, none
// before it is produced and none after it has left the window, and the seek window that the
// application is told lies on the positions' time line.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_media.h"
#include "e2e/live_origin.h"
#include "support/heard_events.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavpb_test.h"

namespace zavdash::e2e {
namespace {

using std::chrono::milliseconds;
using test::OriginServer;

enum Slot : uint32_t { kOpen = 2 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kTag = 7;
constexpr milliseconds kPlayLimit{60000};

// The seek window as the application was last told it, in ms.
struct SeekRange {
  uint64_t start = 0;
  uint64_t end = 0;
};
std::mutex g_range_mutex;
std::vector<SeekRange> g_ranges;

// The record that a seek-range datum points at lives only during the callback.
void keep_seek_range(const test::HeardEvent& event) {
  if (event.code != IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE || event.datum == 0) return;
  const std::lock_guard<std::mutex> lock(g_range_mutex);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the event's datum is the record's address
  g_ranges.push_back(*reinterpret_cast<const SeekRange*>(static_cast<uintptr_t>(event.datum)));
}

uint32_t open(const std::string& url, uint32_t* handle) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  return operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
      handle, test::record_event, url.c_str(), kTag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{});
}

class LiveE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    test::clear_events();
    g_ranges.clear();
    test::on_each_event(keep_seek_range);
    loaded_module_table();
    wait_until_serving(server_);
    ASSERT_EQ(init(), kOk);
  }
  void TearDown() override {
    if (opened_) stop_and_close(handle_);
    EXPECT_EQ(terminate(), kOk);
    test::on_each_event({});
  }

  // Opens and plays the presentation of `origin`; false when it does not start.
  bool start(const LiveOrigin& origin) {
    opened_ = open(origin.mpd_url(), &handle_) == kOk;
    if (!opened_) return false;
    if (!test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE)) return false;
    return play(handle_) == kOk && test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE);
  }

  OriginServer server_;
  uint32_t handle_ = 0;
  bool opened_ = false;
};

// ---- Each addressing kind across many refreshes -------------------------------------------------

// Longer than the age of a presentation that began a minute ago: its timeline starts at 0.
constexpr milliseconds kWindow{90000};
// A window that the module refreshes more often than: between refreshes a timeline runs out.
constexpr milliseconds kShortWindow{20000};
constexpr milliseconds kShortWindowUpdatePeriod{10000};

struct LiveCase {
  const char* name;
  LiveAddressing addressing;
  bool from_1970;  // availabilityStartTime at the epoch, else a minute ago
  std::optional<milliseconds> suggested_delay;
  uint32_t segment_ticks;  // of 1/30000 s
  bool new_period;         // a second period a few seconds after the start
  bool states_depth;       // the MPD states its time-shift buffer depth
  milliseconds window = kWindow;
  milliseconds update_period{1000};  // the module refreshes no more often than 10 s or the window
};

void PrintTo(const LiveCase& c, std::ostream* out) { *out << c.name; }

constexpr auto kNumber = LiveAddressing::kNumberWithDuration;
constexpr auto kTime = LiveAddressing::kTimeWithTimeline;
constexpr auto kNumberTimeline = LiveAddressing::kNumberWithTimeline;
constexpr uint32_t kHalf = 15000;  // 0.5 s
constexpr uint32_t kOdd = 14000;   // 466.67 ms: no whole number of milliseconds
constexpr std::optional<milliseconds> kNoDelay;
constexpr std::optional<milliseconds> kDelay = milliseconds(2000);
// Both segment durations divide it, so that a period may start there.
constexpr int64_t kPeriodGridMs = 7000;
constexpr int64_t kPeriodLeadMs = 4000;

const LiveCase kLiveCases[] = {
    {"number", kNumber, false, kNoDelay, kHalf, false, false},
    {"number_1970", kNumber, true, kNoDelay, kHalf, false, false},
    {"number_delay", kNumber, false, kDelay, kHalf, false, false},
    {"number_odd", kNumber, false, kNoDelay, kOdd, false, false},
    {"number_new_period", kNumber, false, kNoDelay, kHalf, true, false},
    {"number_stated_depth", kNumber, false, kDelay, kOdd, false, true},
    {"time", kTime, false, kNoDelay, kHalf, false, false},
    {"time_1970", kTime, true, kNoDelay, kHalf, false, false},
    {"time_delay", kTime, false, kDelay, kHalf, false, false},
    {"time_odd", kTime, false, kNoDelay, kOdd, false, false},
    {"time_new_period", kTime, false, kNoDelay, kOdd, true, false},
    {"number_timeline", kNumberTimeline, false, kNoDelay, kHalf, false, false},
    {"number_timeline_1970", kNumberTimeline, true, kDelay, kOdd, false, false},
    {"number_timeline_new_period", kNumberTimeline, false, kNoDelay, kHalf, true, false},
    {"time_stated_depth", kTime, false, kNoDelay, kHalf, false, true},
    {"number_timeline_stated_depth", kNumberTimeline, false, kDelay, kHalf, false, true,
     kShortWindow, kShortWindowUpdatePeriod},
};

LiveOptions options_of(const LiveCase& c) {
  LiveOptions options;
  options.addressing = c.addressing;
  options.segment_ticks = c.segment_ticks;
  options.minimum_update_period = c.update_period;
  options.time_shift_buffer_depth = c.window;
  options.announce_time_shift_buffer_depth = c.states_depth;
  options.suggested_presentation_delay = c.suggested_delay;
  const int64_t now_ms =
      std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const int64_t start_ms = c.from_1970 ? 0 : now_ms / 1000 * 1000 - 60000;
  options.availability_start_unix_ms = start_ms;
  if (c.new_period) {
    const int64_t wanted_ms = now_ms - start_ms + kPeriodLeadMs;
    options.new_period_start = milliseconds((wanted_ms / kPeriodGridMs + 1) * kPeriodGridMs);
  }
  return options;
}

constexpr size_t kSegmentsToPlay = 10;
constexpr size_t kRefreshesToSee = 4;

// The seek windows that the application was told, where they are not on the positions' time line
// (which counts from availabilityStartTime) or start after they end.
std::string window_faults(const LiveOrigin& origin, milliseconds window) {
  const std::lock_guard<std::mutex> lock(g_range_mutex);
  if (g_ranges.empty()) return "no seek window";
  const auto live_ms =
      static_cast<uint64_t>(origin.now_unix_ms() - origin.availability_start_unix_ms());
  const uint64_t latest_end = live_ms + static_cast<uint64_t>(window.count());
  std::string faults;
  for (const SeekRange& range : g_ranges) {
    if (range.start <= range.end && range.end <= latest_end) continue;
    faults += std::to_string(range.start) + " to " + std::to_string(range.end) +
              " with the live point at " + std::to_string(live_ms) + "\n";
  }
  return faults;
}

class LiveCaseTest : public LiveE2eTest, public testing::WithParamInterface<LiveCase> {};

TEST_P(LiveCaseTest, PlaysEverySegmentOnceAndNoneEarly) {
  const LiveCase& c = GetParam();
  LiveOrigin origin(server_, options_of(c));
  ASSERT_TRUE(start(origin));
  const int last_period = c.new_period ? 1 : 0;
  // A stated depth makes the module refresh no more often than that: a short one is waited for.
  const size_t refreshes = !c.states_depth ? kRefreshesToSee : c.window == kShortWindow ? 1 : 0;
  EXPECT_TRUE(test::wait_until(
      [&] {
        return origin.served_indices(last_period).size() >= kSegmentsToPlay &&
               origin.mpd_request_times_unix_ms().size() > refreshes;
      },
      kPlayLimit));
  EXPECT_EQ(stop_and_close(handle_), kOk);
  opened_ = false;
  EXPECT_EQ(origin.sequence_faults(), "");
  EXPECT_EQ(window_faults(origin, c.window), "");
}

INSTANTIATE_TEST_SUITE_P(Live, LiveCaseTest, testing::ValuesIn(kLiveCases),
                         [](const testing::TestParamInfo<LiveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zavdash::e2e
