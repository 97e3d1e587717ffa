// The module as the framework loads it, through its descriptor and operation table only. Two
// figures: the time from Open to the open-done event for a small static MPD on the loopback,
// beside a plain libcurl GET of the same MPD; and one Init with its Terminate, beside the creation
// and join of one thread. Each may take 20 ms a run. Beside them, the size of the library.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "figures.h"
#include "loaded_module.h"
#include "support/origin_server.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"

namespace zavdash::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAllowedS = 0.020;
// Only a guard against a module that never answers; a run that hits it fails.
constexpr std::chrono::seconds kEventLimit{10};
constexpr char kMpdPath[] = "/bench/manifest.mpd";

// Static, 8 s in four segments of 2 s, one video and one audio set.
std::string small_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"v-init.mp4\" media=\"v-$Number$.m4s\"/>"
         "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
         "</AdaptationSet>"
         "<AdaptationSet id=\"2\" mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\" lang=\"en\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
         "initialization=\"a-init.mp4\" media=\"a-$Number$.m4s\"/>"
         "<Representation id=\"a0\" bandwidth=\"128000\" audioSamplingRate=\"48000\"/>"
         "</AdaptationSet></Period></MPD>";
}

const test::OriginServer& origin() {
  static const test::OriginServer* const server = [] {
    auto* made = new test::OriginServer();
    test::ScriptedAnswer answer;
    answer.body = small_mpd();
    made->serve(kMpdPath, answer);
    return made;
  }();
  return *server;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// The yardstick: a fresh easy handle, the body dropped as it arrives.
bool plain_get(const std::string& url) {
  CURL* const easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  return result == CURLE_OK && status == 200;
}

// The open's outcome as the application's callback hears it. Each opening has a tag of its own,
// so that a late event of an earlier one is not taken for the current one's.
class OpenWatch {
 public:
  void expect(uint32_t tag) {
    const std::lock_guard<std::mutex> lock(mutex_);
    tag_ = tag;
    event_ = 0;
  }
  void heard(uint32_t tag, uint32_t event) {
    const Clock::time_point now = Clock::now();
    if (event != IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE && event != IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED)
      return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (tag != tag_ || event_ != 0) return;
    event_ = event;
    at_ = now;
    changed_.notify_all();
  }
  // The time of the open-done event; nothing when the open failed or no outcome came.
  bool wait_done(Clock::time_point* at) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kEventLimit, [this] { return event_ != 0; })) return false;
    *at = at_;
    return event_ == IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t tag_ = 0;
  uint32_t event_ = 0;
  Clock::time_point at_;
};

OpenWatch g_watch;

int32_t on_event(uint32_t, uint32_t event, uint32_t tag, uint64_t) {
  g_watch.heard(tag, event);
  return 0;
}

double seconds_between(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Init once; each iteration then opens the MPD, waits for the open-done event and closes the
// playback. The plain GET of the same MPD runs in the same iteration, so that both see the same
// machine state.
void BM_OpenToOpenDone(benchmark::State& state) {
  const auto init = operation<decltype(&IZavDashPb_Ctrl_Init)>(kInit);
  const auto terminate = operation<decltype(&IZavDashPb_Ctrl_Terminate)>(kTerminate);
  const auto open = operation<decltype(&IZavDashPb_Ctrl_Open)>(kOpen);
  const auto close = operation<decltype(&IZavDashPb_Ctrl_Close)>(kClose);
  const std::string url = origin().url(kMpdPath);
  if (init() != IZAV_DASH_PB_ERROR_CODE_OK) return state.SkipWithError("Init failed");
  double plain_s = 0.0;
  double open_s = 0.0;
  uint32_t tag = 0;
  for (auto _ : state) {
    const Clock::time_point get_start = Clock::now();
    const bool got = plain_get(url);
    const double get_s = seconds_between(get_start, Clock::now());
    if (!got) {
      state.SkipWithError("the plain GET failed");
      break;
    }
    g_watch.expect(++tag);
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    uint32_t handle = 0;
    const Clock::time_point open_start = Clock::now();
    if (open(&handle, on_event, url.c_str(), tag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{}) !=
        IZAV_DASH_PB_ERROR_CODE_OK) {
      state.SkipWithError("Open refused");
      break;
    }
    Clock::time_point done_at;
    const bool opened = g_watch.wait_done(&done_at);
    close(handle);
    if (!opened) {
      state.SkipWithError("no open-done event");
      break;
    }
    const double opened_s = seconds_between(open_start, done_at);
    state.SetIterationTime(opened_s);
    plain_s += get_s;
    open_s += opened_s;
  }
  terminate();
  const double iterations = static_cast<double>(state.iterations());
  report_figure(state, open_s, plain_s, kAllowedS * iterations, "20 ms a run");
}

BENCHMARK(BM_OpenToOpenDone)->Unit(benchmark::kMillisecond)->UseManualTime();

// Each iteration initialises the module and terminates it again; the reference is one thread
// created and joined, for scale.
void BM_InitAndTerminate(benchmark::State& state) {
  const auto init = operation<decltype(&IZavDashPb_Ctrl_Init)>(kInit);
  const auto terminate = operation<decltype(&IZavDashPb_Ctrl_Terminate)>(kTerminate);
  double thread_s = 0.0;
  double cycle_s = 0.0;
  for (auto _ : state) {
    const Clock::time_point thread_start = Clock::now();
    std::thread([] {}).join();
    const double one_thread_s = seconds_between(thread_start, Clock::now());
    const Clock::time_point start = Clock::now();
    const bool initialised = init() == IZAV_DASH_PB_ERROR_CODE_OK;
    const bool terminated = terminate() == IZAV_DASH_PB_ERROR_CODE_OK;
    const double cycle = seconds_between(start, Clock::now());
    if (!initialised || !terminated) {
      state.SkipWithError(initialised ? "Terminate failed" : "Init failed");
      break;
    }
    state.SetIterationTime(cycle);
    thread_s += one_thread_s;
    cycle_s += cycle;
  }
  const double iterations = static_cast<double>(state.iterations());
  report_figure(state, cycle_s, thread_s, kAllowedS * iterations, "20 ms a run");
}

BENCHMARK(BM_InitAndTerminate)->Unit(benchmark::kMillisecond)->UseManualTime();

// The size of the library as it ships, stripped, beside the size of the build with its symbols.
void BM_StrippedLibrarySize(benchmark::State& state) {
  std::error_code failed;
  const auto stripped = std::filesystem::file_size(ZAVDASH_BENCH_STRIPPED_MODULE, failed);
  const auto built = std::filesystem::file_size(ZAVDASH_BENCH_MODULE, failed);
  if (failed) return state.SkipWithError("the library files cannot be read");
  for (auto _ : state) benchmark::DoNotOptimize(stripped);
  const double iterations = static_cast<double>(state.iterations());
  report_unlimited_bytes_figure(state, static_cast<double>(stripped) * iterations,
                                static_cast<double>(built), "shown, not limited");
}

BENCHMARK(BM_StrippedLibrarySize)->Iterations(1);

}  // namespace
}  // namespace zavdash::bench
