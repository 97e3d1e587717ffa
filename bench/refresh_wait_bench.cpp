// How long a refresh of the day-long live MPD keeps another playback waiting: playback B plays a
// static presentation with the back-end's fast clock, so that it asks the module for a segment
// again and again, while playback A refreshes a day of live content every second. The figure is
// the longest time that the module took to answer one of B's segment requests during A's
// refreshes; the reference is the longest without them, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "day_long_mpd.h"
#include "figures.h"
#include "loaded_module.h"
#include "support/origin_server.h"
#include "zavdash/app_events.h"
#include "zavpb_test.h"

namespace zavdash::bench {
namespace {

using namespace std::chrono_literals;

constexpr double kAllowedS = 0.100;
constexpr int kRefreshes = 5;
// The reference window, about as long as the refreshes take.
constexpr auto kQuietWindow = 3s;
// Only guards against a module that never answers; a run that hits one fails.
constexpr auto kEventLimit = 20s;
constexpr auto kRefreshLimit = 120s;
constexpr char kLivePath[] = "/live/day.mpd";
constexpr char kStaticPath[] = "/vod/day.mpd";
constexpr uint32_t kLiveTag = 1;
constexpr uint32_t kStaticTag = 2;

// "2024-01-01T00:00:00Z" for the UTC time `seconds` since 1970.
std::string utc_text(std::time_t seconds) {
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

// The day-long live MPD whose day ends now, refreshed every second. Without a time-shift window
// the update period is taken as it stands.
std::string live_day_mpd() {
  std::string mpd = generate_mpd(MpdShape{});
  const std::time_t now = std::time(nullptr);
  replace(mpd, "availabilityStartTime=\"2024-01-01T00:00:00Z\"",
          "availabilityStartTime=\"" + utc_text(now - 24 * 3600) + "\"");
  replace(mpd, "publishTime=\"2024-01-02T00:00:00Z\"", "publishTime=\"" + utc_text(now) + "\"");
  replace(mpd, "minimumUpdatePeriod=\"PT10S\"", "minimumUpdatePeriod=\"PT1S\"");
  replace(mpd, "timeShiftBufferDepth=\"PT24H\" ", "");
  return mpd;
}

// A day in two-second segments by number, one video set.
std::string static_day_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT24H\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"init.mp4\" media=\"$Number$.m4s\"/>"
         "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
         "</AdaptationSet></Period></MPD>";
}

// The open-done and open-failed events heard, by tag.
class Openings {
 public:
  void heard(uint32_t tag, uint32_t event) {
    if (event != IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE && event != IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED)
      return;
    const std::lock_guard<std::mutex> lock(mutex_);
    heard_.insert({tag, event});
    changed_.notify_all();
  }
  bool wait_done(uint32_t tag) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kEventLimit, [&] {
      return heard_.count({tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE}) != 0 ||
             heard_.count({tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED}) != 0;
    });
    return heard_.count({tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE}) != 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::pair<uint32_t, uint32_t>> heard_;
};

Openings g_openings;

int32_t on_event(uint32_t, uint32_t event, uint32_t tag, uint64_t) {
  g_openings.heard(tag, event);
  return 0;
}

bool open_playback(const test::OriginServer& origin, const char* path, uint32_t tag,
                   uint32_t* handle) {
  const auto open = operation<decltype(&IZavDashPb_Ctrl_Open)>(kOpen);
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  const std::string url = origin.url(path);
  return open(handle, on_event, url.c_str(), tag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{}) ==
             IZAV_DASH_PB_ERROR_CODE_OK &&
         g_openings.wait_done(tag);
}

// The back-end reads the boxes of what it receives; an empty box of 188 bytes is media to it.
std::string free_box() {
  std::string box(188, '\0');
  box[3] = static_cast<char>(box.size());
  box.replace(4, 4, "free");
  return box;
}

test::ScriptedAnswer answer_of(std::string body, const char* content_type) {
  test::ScriptedAnswer answer;
  answer.body = std::move(body);
  answer.content_type = content_type;
  return answer;
}

double seconds_of(std::chrono::nanoseconds span) {
  return std::chrono::duration<double>(span).count();
}

struct Waits {
  double quiet_s = 0.0;
  double refreshing_s = 0.0;
};

// B plays; the longest answer to B is read first over a quiet window, then over A's refreshes.
void measure(benchmark::State& state, const test::OriginServer& origin, Waits& waits) {
  uint32_t vod = 0;
  uint32_t live = 0;
  uint32_t player = 0;
  if (!open_playback(origin, kStaticPath, kStaticTag, &vod) ||
      operation<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kGetpbHandle)(vod, &player) != 0 ||
      operation<decltype(&IZAVDashPb_Ctrl_Play)>(kPlay)(vod, 0, 0) != 0)
    return state.SkipWithError("the static playback did not start");
  zavpb::test::wait_for([&] { return zavpb::test::longest_provider_call(player).count() > 0; });
  zavpb::test::reset();
  std::this_thread::sleep_for(kQuietWindow);
  waits.quiet_s = seconds_of(zavpb::test::longest_provider_call(player));
  if (!open_playback(origin, kLivePath, kLiveTag, &live))
    return state.SkipWithError("the live playback did not open");
  zavpb::test::reset();
  const size_t opened_downloads = origin.request_count(kLivePath);
  const bool refreshed = zavpb::test::wait_for(
      [&] { return origin.request_count(kLivePath) >= opened_downloads + kRefreshes; },
      kRefreshLimit);
  waits.refreshing_s = seconds_of(zavpb::test::longest_provider_call(player));
  operation<decltype(&IZavDashPb_Ctrl_Stop)>(kStop)(vod);
  operation<decltype(&IZavDashPb_Ctrl_Close)>(kClose)(vod);
  operation<decltype(&IZavDashPb_Ctrl_Close)>(kClose)(live);
  if (!refreshed) state.SkipWithError("the live playback did not refresh");
}

void BM_RefreshKeepsASegmentRequestWaiting(benchmark::State& state) {
  // The back-end's players started from now on run their clock as fast as data arrive.
  setenv("ZAVPB_FAST", "1", 1);
  test::OriginServer origin;
  origin.serve(kLivePath, answer_of(live_day_mpd(), "application/dash+xml"));
  origin.serve(kStaticPath, answer_of(static_day_mpd(), "application/dash+xml"));
  origin.serve_computed(
      "/vod/", [](const test::LoggedRequest&) { return answer_of(free_box(), "video/mp4"); });
  const auto init = operation<decltype(&IZavDashPb_Ctrl_Init)>(kInit);
  const auto terminate = operation<decltype(&IZavDashPb_Ctrl_Terminate)>(kTerminate);
  if (init() != IZAV_DASH_PB_ERROR_CODE_OK) return state.SkipWithError("Init failed");
  Waits waits;
  for (auto _ : state) measure(state, origin, waits);
  terminate();
  unsetenv("ZAVPB_FAST");
  report_figure(state, waits.refreshing_s, waits.quiet_s, kAllowedS, "100 ms");
}

BENCHMARK(BM_RefreshKeepsASegmentRequestWaiting)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace zavdash::bench
