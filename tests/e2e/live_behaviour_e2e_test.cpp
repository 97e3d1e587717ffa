// Live behaviour through the loaded module, against origins on loopback: a timing source an hour
// away, pause and seek inside the window, live turning static, an MPD empty at open, two live
// playbacks side by side, MPD and in-band events, xlinks on load and on request, DVB reports, and
// a live playback that stays quiet between refreshes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_media.h"
#include "e2e/live_origin.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdash/events.h"
#include "zavpb_test.h"

namespace zavdash::e2e {
namespace {

using namespace std::chrono_literals;
using test::OriginServer;
using test::ScriptedAnswer;

enum Slot : uint32_t { kOpen = 2, kPause = 7, kSeek = 8 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr std::chrono::milliseconds kEventLimit = 30s;
constexpr int64_t kHourMs = 3600 * 1000;
// How far outside the window a request may lie before it counts as a fault here.
constexpr std::chrono::milliseconds kEdgeSlack = 2s;

// ---- What the application hears ---------------------------------------------------------------

struct Heard {
  uint32_t event = 0;
  // Copied during the callback from the event record that an event's datum points at.
  uint32_t cue_id = 0;
  std::string cue_message;
};

class Events {
 public:
  void add(uint32_t tag, const Heard& heard) {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_[tag].push_back(heard);
    changed_.notify_all();
  }
  // The first of `events` that was heard; 0 when none came within the limit.
  uint32_t wait_for_any(uint32_t tag, std::initializer_list<uint32_t> events) {
    std::unique_lock<std::mutex> lock(mutex_);
    uint32_t heard = 0;
    changed_.wait_for(lock, kEventLimit, [&] {
      for (const uint32_t event : events)
        if (count_locked(tag, event) > 0) heard = event;
      return heard != 0;
    });
    return heard;
  }
  bool wait_for(uint32_t tag, uint32_t event, size_t times = 1,
                std::chrono::milliseconds limit = kEventLimit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return count_locked(tag, event) >= times; });
  }
  size_t count(uint32_t tag, uint32_t event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_locked(tag, event);
  }
  std::vector<Heard> of(uint32_t tag, uint32_t event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Heard> found;
    for (const Heard& heard : seen_[tag])
      if (heard.event == event) found.push_back(heard);
    return found;
  }
  // The codes heard, in order, that are among `wanted`.
  std::vector<uint32_t> codes_among(uint32_t tag, std::initializer_list<uint32_t> wanted) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint32_t> codes;
    for (const Heard& heard : seen_[tag])
      if (std::find(wanted.begin(), wanted.end(), heard.event) != wanted.end())
        codes.push_back(heard.event);
    return codes;
  }
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

 private:
  size_t count_locked(uint32_t tag, uint32_t event) {
    return static_cast<size_t>(std::count_if(seen_[tag].begin(), seen_[tag].end(),
                                             [&](const Heard& h) { return h.event == event; }));
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint32_t, std::vector<Heard>> seen_;
};

Events g_events;

int32_t on_event(uint32_t, uint32_t event, uint32_t tag, uint64_t datum) {
  Heard heard;
  heard.event = event;
  if (event == IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT && datum != 0) {
    const auto* cue = reinterpret_cast<const IZAV_DASH_EVENT_CUE_T*>(static_cast<uintptr_t>(datum));
    heard.cue_id = cue->u4EventId;
    heard.cue_message.assign(cue->au1MessageData,
                             strnlen(cue->au1MessageData, sizeof(cue->au1MessageData)));
  }
  g_events.add(tag, heard);
  return 0;
}

uint32_t open(const std::string& url, uint32_t tag) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  uint32_t handle = 99;
  EXPECT_EQ(operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
                &handle, on_event, url.c_str(), tag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{}),
            kOk);
  return handle;
}

uint32_t pause(uint32_t handle) {
  return operation_of<decltype(&IZAVDashPb_Ctrl_Pause)>(kPause)(handle);
}

uint32_t seek(uint32_t handle, uint64_t time_ms) {
  return operation_of<decltype(&IZavDashPb_Ctrl_Seek)>(kSeek)(handle, time_ms, 0);
}

// Opens `url` and starts it once the opening is done; the handle, or 99 when it did not open.
uint32_t open_and_play(const std::string& url, uint32_t tag) {
  const uint32_t handle = open(url, tag);
  if (g_events.wait_for_any(
          tag, {IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED}) !=
      IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE)
    return 99;
  EXPECT_EQ(play(handle), kOk);
  return handle;
}

// ---- What the live origin saw -----------------------------------------------------------------

size_t served_count(const LiveOrigin& origin, int period = 0) {
  return origin.served_indices(period).size();
}

// The lines of the origin's faults that tell of a segment missed or served twice.
std::string gaps_and_repeats(const LiveOrigin& origin) {
  std::istringstream faults(origin.sequence_faults());
  std::string found;
  for (std::string line; std::getline(faults, line);)
    if (line.find("missed") != std::string::npos || line.find("again") != std::string::npos)
      found += line + "\n";
  return found;
}

// Media requests that lay more than `slack` outside the window: asked for before their segment was
// produced, or after it had left the time-shift window of `depth`. A playback that ignores its
// clock or the window asks seconds or hours away; how near the edge it may ask is the origin's own
// sequence check, not these tests'.
std::string out_of_window(const LiveOrigin& origin, std::chrono::milliseconds depth,
                          std::chrono::milliseconds slack = kEdgeSlack) {
  std::ostringstream faults;
  for (const LiveSegmentRequest& request : origin.segment_requests()) {
    if (request.init || (!request.early && !request.late)) continue;
    const int64_t early_ms = request.available_from_unix_ms - request.at_unix_ms;
    const int64_t late_ms = request.at_unix_ms - request.available_from_unix_ms - depth.count();
    if ((request.early ? early_ms : late_ms) <= slack.count()) continue;
    faults << request.path << (request.early ? " early by " : " late by ")
           << (request.early ? early_ms : late_ms) << " ms\n";
  }
  return faults.str();
}

// Segments missed or served twice, and segments asked for well outside the window.
std::string playback_faults(const LiveOrigin& origin, std::chrono::milliseconds depth) {
  return gaps_and_repeats(origin) + out_of_window(origin, depth);
}

// The shortest time between two of `times`; a large value when there are fewer than two.
int64_t shortest_gap_of(const std::vector<int64_t>& times) {
  int64_t shortest = INT64_MAX;
  for (size_t at = 1; at < times.size(); ++at)
    shortest = std::min(shortest, times[at] - times[at - 1]);
  return shortest;
}

// Serves the live origin's MPD without @timeShiftBufferDepth, in place of the origin itself: the
// module floors the update period to ten seconds only when the MPD has one, so that the MPD's own
// short period holds. Logs when the MPD was asked for. Outlives neither the origin nor the server:
// once it is gone the MPD answers 404.
class WithoutTimeShiftDepth {
 public:
  WithoutTimeShiftDepth(OriginServer& server, const LiveOrigin& origin, const std::string& path)
      : state_(std::make_shared<State>()) {
    state_->origin = &origin;
    std::shared_ptr<State> state = state_;
    server.serve_computed(path, [state](const test::LoggedRequest&) {
      const std::lock_guard<std::mutex> lock(state->mutex);
      if (state->origin == nullptr) {
        ScriptedAnswer gone;
        gone.status = 404;
        return gone;
      }
      state->times.push_back(state->origin->now_unix_ms());
      static const std::regex kDepth(" timeShiftBufferDepth=\"[^\"]*\"");
      return answer_of(std::regex_replace(state->origin->mpd_now(), kDepth, ""));
    });
  }
  ~WithoutTimeShiftDepth() {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->origin = nullptr;
  }
  WithoutTimeShiftDepth(const WithoutTimeShiftDepth&) = delete;
  WithoutTimeShiftDepth& operator=(const WithoutTimeShiftDepth&) = delete;

  std::vector<int64_t> request_times() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->times;
  }
  int64_t shortest_gap_ms() const { return shortest_gap_of(request_times()); }

 private:
  struct State {
    std::mutex mutex;
    const LiveOrigin* origin = nullptr;
    std::vector<int64_t> times;
  };
  std::shared_ptr<State> state_;
};

class LiveBehaviourTest : public testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    g_events.clear();
    loaded_module_table();
    wait_until_serving(server_);
    ASSERT_EQ(init(), kOk);
  }
  void TearDown() override {
    for (const uint32_t handle : handles_) stop_and_close(handle);
    EXPECT_EQ(terminate(), kOk);
  }

  uint32_t start(const std::string& url, uint32_t tag) {
    const uint32_t handle = open_and_play(url, tag);
    if (handle != 99) handles_.push_back(handle);
    return handle;
  }
  // Keeps the playback closed at the end of the test; for one that was opened without start().
  void keep(uint32_t handle) { handles_.push_back(handle); }

  bool served_at_least(const LiveOrigin& origin, size_t count, int period = 0) {
    return test::wait_until([&] { return served_count(origin, period) >= count; }, kEventLimit);
  }

  OriginServer server_;
  std::vector<uint32_t> handles_;
};

// ---- The time source, the window, the end and the start ----------------------------------------

struct ClockCase {
  const char* name;
  int64_t offset_ms;
  LiveUtcTiming timing;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class TimingSourceTest : public LiveBehaviourTest, public testing::WithParamInterface<ClockCase> {};

// An origin whose clock is an hour away from the local one: a playback on the local clock would ask
// for every segment an hour early or an hour late, and get 404 for each.
TEST_P(TimingSourceTest, IsFollowed) {
  LiveOptions options;
  options.clock_offset = std::chrono::milliseconds(GetParam().offset_ms);
  options.utc_timing = GetParam().timing;
  LiveOrigin origin(server_, options);
  ASSERT_NE(start(origin.mpd_url(), 1), 99u);
  EXPECT_TRUE(served_at_least(origin, 6)) << out_of_window(origin, options.time_shift_buffer_depth);
  EXPECT_EQ(playback_faults(origin, options.time_shift_buffer_depth), "");
}

INSTANTIATE_TEST_SUITE_P(
    LiveBehaviour, TimingSourceTest,
    testing::Values(ClockCase{"AheadByIsoText", kHourMs, LiveUtcTiming::kHttpIso},
                    ClockCase{"BehindByXsDate", -kHourMs, LiveUtcTiming::kHttpXsdate},
                    ClockCase{"AheadByDateHeader", kHourMs, LiveUtcTiming::kHttpHead}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// A pause longer than the time-shift window lets the paused position fall out of it; the resume
// and seeks before and past the window all fetch segments that are there.
TEST_F(LiveBehaviourTest, PauseAndSeekLandInsideTheWindow) {
  LiveOptions options;
  options.time_shift_buffer_depth = 3s;
  LiveOrigin origin(server_, options);
  const uint32_t handle = start(origin.mpd_url(), 1);
  ASSERT_NE(handle, 99u);
  ASSERT_TRUE(served_at_least(origin, 3));
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE));
  ASSERT_EQ(pause(handle), kOk);
  const int64_t paused_at = origin.now_unix_ms();
  ASSERT_TRUE(test::wait_until([&] { return origin.now_unix_ms() - paused_at > 4500; }, 10s));
  size_t before = served_count(origin);
  ASSERT_EQ(play(handle), kOk);
  EXPECT_TRUE(served_at_least(origin, before + 3)) << "no segment after the resume";

  for (const uint64_t target : {uint64_t{0}, uint64_t{1} << 62}) {
    before = served_count(origin);
    ASSERT_EQ(seek(handle, target), kOk) << target;
    EXPECT_TRUE(served_at_least(origin, before + 3)) << "no segment after a seek to " << target;
  }
  EXPECT_EQ(out_of_window(origin, options.time_shift_buffer_depth), "");
}

// The MPD turns static while it plays: the playback goes on to the last segment and ends there.
// Until its next refresh the playback may still ask for a segment past the new end; that one is
// not missed.
TEST_F(LiveBehaviourTest, LiveTurningStaticPlaysToItsEnd) {
  LiveOptions options;
  options.minimum_update_period = 1s;
  LiveOrigin origin(server_, options);
  const WithoutTimeShiftDepth mpd(server_, origin, "/live/manifest.mpd");
  ASSERT_NE(start(origin.mpd_url(), 1), 99u);
  ASSERT_TRUE(served_at_least(origin, 3));
  const int64_t newest_before = origin.newest_index(0);
  origin.turn_static();
  const int64_t newest_after = origin.newest_index(0);
  EXPECT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_EOS));
  const std::vector<int64_t> served = origin.served_indices(0);
  ASSERT_FALSE(served.empty());
  EXPECT_GE(served.back(), newest_before);
  EXPECT_LE(served.back(), newest_after);
  EXPECT_EQ(gaps_and_repeats(origin), "");
}

// Nothing plays while the MPD has no period; the opening completes at the first refresh with one.
TEST_F(LiveBehaviourTest, AnMpdEmptyAtOpenStartsOnceItHasContent) {
  LiveOptions options;
  options.starts_empty = true;
  options.minimum_update_period = 1s;
  LiveOrigin origin(server_, options);
  const WithoutTimeShiftDepth mpd(server_, origin, "/live/manifest.mpd");
  const uint32_t handle = open(origin.mpd_url(), 1);
  keep(handle);
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD));
  // Two refreshes of the empty MPD neither complete nor fail the opening.
  ASSERT_TRUE(test::wait_until([&] { return mpd.request_times().size() >= 3; }));
  EXPECT_EQ(g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE), 0u);
  EXPECT_EQ(g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED), 0u);
  origin.add_content();
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  // The opening reports no duration of its own: the refresh that it completes does, and only
  // then its MPD update.
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED));
  std::vector<uint32_t> heard = g_events.codes_among(
      1, {IZAV_DASH_PB_CTRL_EVENT_MPD_INFO, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE,
          IZAV_DASH_PB_CTRL_EVENT_AV_TYPE, IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE,
          IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED});
  heard.resize(std::min<size_t>(heard.size(), 7));
  EXPECT_EQ(heard, (std::vector<uint32_t>{
                       IZAV_DASH_PB_CTRL_EVENT_MPD_INFO, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE,
                       IZAV_DASH_PB_CTRL_EVENT_AV_TYPE, IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE,
                       IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME, IZAV_DASH_PB_CTRL_EVENT_MPD_INFO,
                       IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED}));
  ASSERT_EQ(play(handle), kOk);
  EXPECT_TRUE(served_at_least(origin, 4));
  EXPECT_EQ(playback_faults(origin, options.time_shift_buffer_depth), "");
}

// One playback follows a timing source an hour ahead and refreshes every two seconds, the other
// the local clock, segments twice as long and the floored update period: neither's clock, window
// or refreshes leak into the other's.
TEST_F(LiveBehaviourTest, TwoLivePlaybacksEachGetWhatTheyWouldGetAlone) {
  LiveOptions ahead;
  ahead.prefix = "/ahead";
  ahead.clock_offset = std::chrono::milliseconds(kHourMs);
  ahead.utc_timing = LiveUtcTiming::kHttpIso;
  ahead.minimum_update_period = 2s;
  LiveOptions local;
  local.prefix = "/local";
  local.segment_ticks = 30000;
  LiveOrigin first(server_, ahead);
  LiveOrigin second(server_, local);
  const WithoutTimeShiftDepth first_mpd(server_, first, "/ahead/manifest.mpd");
  ASSERT_NE(start(first.mpd_url(), 1), 99u);
  ASSERT_NE(start(second.mpd_url(), 2), 99u);
  EXPECT_TRUE(served_at_least(first, 10));
  EXPECT_TRUE(served_at_least(second, 10));
  EXPECT_EQ(playback_faults(first, ahead.time_shift_buffer_depth), "");
  EXPECT_EQ(playback_faults(second, local.time_shift_buffer_depth), "");
  EXPECT_GE(first_mpd.request_times().size(), 2u);
  EXPECT_GE(first_mpd.shortest_gap_ms(), 2000 - 50);
}

// ISO text of the local clock `offset_ms` away, as a timing source answers it.
std::string iso_text_from_now(int64_t offset_ms) {
  const auto at = std::chrono::system_clock::now() + std::chrono::milliseconds(offset_ms);
  const time_t seconds = std::chrono::system_clock::to_time_t(at);
  tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A refresh's time request is still under way when its playback is closed and another opened on
// the same handle: its late answer belongs to the playback that asked, and the new one's clock
// stays its own.
TEST_F(LiveBehaviourTest, ALateTimeAnswerDoesNotMoveTheNextPlaybacksClock) {
  LiveOptions timed;
  timed.minimum_update_period = 1s;
  timed.utc_timing = LiveUtcTiming::kHttpIso;
  LiveOrigin first(server_, timed);
  const WithoutTimeShiftDepth first_mpd(server_, first, "/live/manifest.mpd");
  const uint32_t handle = open_and_play(first.mpd_url(), 1);
  ASSERT_NE(handle, 99u);
  ASSERT_TRUE(served_at_least(first, 2));
  // The next refresh's time request is answered late, and five hours off.
  ScriptedAnswer late = answer_of(iso_text_from_now(5 * kHourMs), "text/plain");
  late.delay = 3s;
  const size_t asked = server_.request_count("/live/time");
  server_.serve("/live/time", late);
  ASSERT_TRUE(test::wait_until([&] { return server_.request_count("/live/time") > asked; }));
  const int64_t held_from = first.now_unix_ms();
  stop_and_close(handle);

  LiveOptions local;
  local.prefix = "/next";
  LiveOrigin second(server_, local);
  ASSERT_EQ(start(second.mpd_url(), 2), handle);
  ASSERT_TRUE(test::wait_until([&] { return second.now_unix_ms() - held_from > 4000; }, 10s));
  const size_t before = served_count(second);
  EXPECT_TRUE(served_at_least(second, before + 4))
      << out_of_window(second, local.time_shift_buffer_depth);
  EXPECT_EQ(playback_faults(second, local.time_shift_buffer_depth), "");
}

// ---- Events -----------------------------------------------------------------------------------

// The MPD event is listed again by every refresh and the in-band one rides on a segment; each
// reaches the application once, with its message, however many refreshes follow.
TEST_F(LiveBehaviourTest, EachMpdAndInBandEventReachesTheApplicationOnce) {
  LiveOptions options;
  options.minimum_update_period = 1s;
  // The playback starts near the live edge, a minute after the period start.
  const int64_t edge_ms = 60 * 1000;
  LiveMpdEvent mpd_event;
  mpd_event.id = 7;
  mpd_event.presentation_time_ms = edge_ms + 1500;
  mpd_event.message = "from the mpd";
  options.mpd_events = {mpd_event};
  LiveInbandEvent inband;
  inband.id = 9;
  inband.segment_index = edge_ms / 500 + 3;
  inband.message = "from a segment";
  options.inband_events = {inband};
  LiveOrigin origin(server_, options);
  const WithoutTimeShiftDepth mpd(server_, origin, "/live/manifest.mpd");
  ASSERT_NE(start(origin.mpd_url(), 1), 99u);
  ASSERT_TRUE(served_at_least(origin, 8));
  const auto cues_with = [](uint32_t id) {
    std::vector<Heard> found;
    for (const Heard& heard : g_events.of(1, IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT))
      if (heard.cue_id == id) found.push_back(heard);
    return found;
  };
  EXPECT_TRUE(test::wait_until([&] { return !cues_with(7).empty() && !cues_with(9).empty(); },
                               kEventLimit));
  // Three more refreshes, each of which lists the MPD event again.
  const size_t updates = g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED);
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED, updates + 3));
  const std::vector<Heard> from_mpd = cues_with(7), from_segment = cues_with(9);
  ASSERT_EQ(from_mpd.size(), 1u);
  ASSERT_EQ(from_segment.size(), 1u);
  EXPECT_EQ(from_mpd[0].cue_message, "from the mpd");
  EXPECT_EQ(from_segment[0].cue_message, "from a segment");
}

// ---- Static presentations: xlinks and reports --------------------------------------------------

// The one-second segments that the live origin loops, as ffmpeg wrote them.
const Media& one_second_segments() {
  return make_media(
      "live-source", 4,
      {"-f", "dash", "-seg_duration", "1", "-use_template", "1", "-use_timeline", "0",
       "-init_seg_name", "init.m4s", "-media_seg_name", "chunk-$Number$.m4s", "manifest.mpd"});
}

const char kMpdNamespaces[] =
    "xmlns=\"urn:mpeg:dash:schema:mpd:2011\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\"";

// A period of two one-second segments, under `base` when one is given.
std::string period_body(const std::string& base) {
  return (base.empty() ? "" : "<BaseURL>" + base + "</BaseURL>") +
         "<AdaptationSet mimeType=\"video/mp4\" segmentAlignment=\"true\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"1000\" startNumber=\"1\" "
         "initialization=\"init.m4s\" media=\"chunk-$Number$.m4s\"/>"
         "<Representation id=\"v0\" bandwidth=\"500000\" codecs=\"avc1.42c00d\" width=\"320\" "
         "height=\"180\"/></AdaptationSet>";
}

std::string static_mpd(int seconds, const std::string& content) {
  return std::string("<?xml version=\"1.0\"?><MPD ") + kMpdNamespaces +
         " type=\"static\" mediaPresentationDuration=\"PT" + std::to_string(seconds) +
         "S\" minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">" +
         content + "</MPD>";
}

size_t media_requests_under(const OriginServer& server, const std::string& prefix) {
  size_t count = 0;
  for (const test::LoggedRequest& request : server.requests())
    count += request.path.rfind(prefix + "chunk-", 0) == 0;
  return count;
}

// The second period comes by a relative on-load link, the third by a relative on-request link;
// both are fetched from beside the MPD, and the presentation plays through all three to its end.
TEST_F(LiveBehaviourTest, XlinksOnLoadAndOnRequestPlay) {
  const Media& media = one_second_segments();
  for (const char* period : {"/x/p0", "/x/p1", "/x/p2"})
    serve_folder(server_, period, media.folder);
  server_.serve("/x/remote/p1.xml",
                answer_of(std::string("<Period ") + kMpdNamespaces +
                          " id=\"p1\" duration=\"PT2S\">" + period_body("p1/") + "</Period>"));
  server_.serve("/x/remote/p2.xml", answer_of(std::string("<Period ") + kMpdNamespaces +
                                              " id=\"p2\" duration=\"PT2S\">" +
                                              period_body(server_.url("/x/p2/")) + "</Period>"));
  server_.serve("/x/manifest.mpd",
                answer_of(static_mpd(
                    6, "<Period id=\"p0\" start=\"PT0S\" duration=\"PT2S\">" + period_body("p0/") +
                           "</Period><Period duration=\"PT2S\" xlink:href=\"remote/p1.xml\" "
                           "xlink:actuate=\"onLoad\"/><Period duration=\"PT2S\" "
                           "xlink:href=\"remote/p2.xml\" xlink:actuate=\"onRequest\"/>")));
  ASSERT_NE(start(server_.url("/x/manifest.mpd"), 1), 99u);
  EXPECT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_EOS));
  EXPECT_EQ(server_.request_count("/x/remote/p1.xml"), 1u);
  EXPECT_EQ(server_.request_count("/x/remote/p2.xml"), 1u);
  EXPECT_EQ(media_requests_under(server_, "/x/p0/"), 2u);
  EXPECT_EQ(media_requests_under(server_, "/x/p1/"), 2u);
  EXPECT_EQ(media_requests_under(server_, "/x/p2/"), 2u);
  EXPECT_EQ(g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED), 0u);
}

struct ReportCase {
  const char* name;
  std::vector<std::string> bases;   // served under /r/<base>; "dead/" answers 404 for every file
  std::vector<std::string> errors;  // the error codes reported besides the start, in order
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class ReportTest : public LiveBehaviourTest, public testing::WithParamInterface<ReportCase> {};

std::string error_code_of(const std::string& target) {
  const size_t at = target.find("&errorcode=");
  if (at == std::string::npos) return "";
  const size_t from = at + std::strlen("&errorcode=");
  return target.substr(from, target.find('&', from) - from);
}

TEST_P(ReportTest, ReachesTheReportingServer) {
  const Media& media = one_second_segments();
  serve_folder(server_, "/r/good", media.folder);
  std::string bases;
  int priority = 1;
  for (const std::string& base : GetParam().bases)
    bases += "<BaseURL dvb:priority=\"" + std::to_string(priority++) + "\" serviceLocation=\"" +
             base.substr(0, base.size() - 1) + "\">" + server_.url("/r/" + base) + "</BaseURL>";
  ScriptedAnswer noted = answer_of("noted", "text/plain");
  server_.serve("/report", noted);
  server_.serve("/r/manifest.mpd",
                answer_of(static_mpd(
                    2, bases + "<Period id=\"p0\" start=\"PT0S\">" + period_body("") +
                           "</Period><Metrics metrics=\"DVBErrors\"><Reporting "
                           "schemeIdUri=\"urn:dvb:dash:reporting:2014\" "
                           "value=\"1\" dvb:reportingUrl=\"" +
                           server_.url("/report") + "\" dvb:probability=\"1000\"/></Metrics>")));
  ASSERT_NE(start(server_.url("/r/manifest.mpd"), 1), 99u);
  const size_t expected = GetParam().errors.size() + 1;
  const auto reports = [&] {
    std::vector<std::string> codes;
    for (const test::LoggedRequest& request : server_.requests())
      if (request.path == "/report") codes.push_back(error_code_of(request.target));
    return codes;
  };
  EXPECT_TRUE(test::wait_until([&] { return reports().size() >= expected; }, kEventLimit));
  // The playback ends or gives up; a report sent after that would come late.
  EXPECT_NE(g_events.wait_for_any(
                1, {IZAV_DASH_PB_CTRL_EVENT_EOS, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR}),
            0u);
  // The start is reported once, whether before or after a failed first segment; the errors in
  // the order they happened.
  std::vector<std::string> errors = reports();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "S00"), 1) << testing::PrintToString(errors);
  errors.erase(std::remove(errors.begin(), errors.end(), "S00"), errors.end());
  EXPECT_EQ(errors, GetParam().errors);
  for (const test::LoggedRequest& request : server_.requests()) {
    if (request.path != "/report") continue;
    EXPECT_NE(request.target.find("?mpdurl=http%3A%2F%2F127.0.0.1"), std::string::npos)
        << request.target;
    // An error names the service location that failed.
    if (error_code_of(request.target) != "S00") {
      EXPECT_NE(request.target.find("&servicelocation=dead"), std::string::npos) << request.target;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    LiveBehaviour, ReportTest,
    testing::Values(ReportCase{"AStart", {"good/"}, {}},
                    // The only base URL fails: the playback gives up.
                    ReportCase{"AFailedSegment", {"dead/"}, {"404"}},
                    // The first base URL fails and the second takes over: the error, then the
                    // switch.
                    ReportCase{"AFailover", {"dead/", "good/"}, {"404", "F00"}}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// ---- An idle live playback ---------------------------------------------------------------------

// The CPU time that the thread named `name` has used so far, in clock ticks; -1 when there is no
// such thread.
int64_t thread_cpu_ticks(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int64_t ticks = -1;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string folder = std::string("/proc/self/task/") + entry->d_name;
    std::string comm;
    std::getline(std::ifstream(folder + "/comm"), comm);
    if (comm != name) continue;
    std::string stat;
    std::getline(std::ifstream(folder + "/stat"), stat);
    // The fields after the name: state is the 3rd field, utime and stime the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    int64_t user = 0, system = 0;
    for (int at = 3; at <= 15 && fields >> field; ++at) {
      if (at == 14) user = std::stoll(field);
      if (at == 15) system = std::stoll(field);
    }
    ticks = user + system;
  }
  closedir(tasks);
  return ticks;
}

struct IdleCase {
  const char* name;
  std::chrono::milliseconds update_period;
  bool paused;
};

void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }

class IdleTest : public LiveBehaviourTest, public testing::WithParamInterface<IdleCase> {};

// Between its refreshes the live refresh thread sleeps: over four seconds it uses a small share of
// one core, and it downloads the MPD no more often than the MPD asks (at most once a second when
// the MPD asks for no pause at all).
TEST_P(IdleTest, DoesNotSpinNorRefreshFasterThanAsked) {
  LiveOptions options;
  options.minimum_update_period = GetParam().update_period;
  LiveOrigin origin(server_, options);
  const WithoutTimeShiftDepth mpd(server_, origin, "/live/manifest.mpd");
  const uint32_t handle = start(origin.mpd_url(), 1);
  ASSERT_NE(handle, 99u);
  ASSERT_TRUE(served_at_least(origin, 2));
  if (GetParam().paused) {
    ASSERT_EQ(pause(handle), kOk);
  }
  const int64_t ticks_before = thread_cpu_ticks("Dash_Dynamic");
  ASSERT_GE(ticks_before, 0) << "no live refresh thread";
  const size_t refreshes_before = mpd.request_times().size();
  const int64_t from = origin.now_unix_ms();
  ASSERT_TRUE(test::wait_until([&] { return origin.now_unix_ms() - from >= 4000; }, 10s));
  const int64_t used = thread_cpu_ticks("Dash_Dynamic") - ticks_before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) * 4 * 4 / 10) << used << " ticks in four seconds";
  EXPECT_GT(mpd.request_times().size(), refreshes_before) << "no refresh";
  const int64_t asked_ms = std::max<int64_t>(GetParam().update_period.count(), 1000);
  EXPECT_GE(mpd.shortest_gap_ms(), asked_ms - 50);
}

INSTANTIATE_TEST_SUITE_P(LiveBehaviour, IdleTest,
                         testing::Values(IdleCase{"PlayingEveryTwoSeconds", 2s, false},
                                         IdleCase{"PausedEveryTwoSeconds", 2s, true},
                                         IdleCase{"PlayingWithoutPause", 0s, false}),
                         [](const testing::TestParamInfo<IdleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zavdash::e2e
