// What a long-running live playback keeps: one playback's MPD refreshed 1,000 times, each time a
// new copy from a loopback origin whose SegmentTimeline slides by one segment and whose event
// stream names a new event. The figure is the heap in use after the 1,000th refresh; the reference
// is the heap after the 100th, and the limit is 5% over it, so that a refresh that leaks or lets a
// list grow shows.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/mpd_refresh.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "figures.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/clock.h"
#include "support/scratch_root.h"
#include "zavdash/app_events.h"

namespace zavdash::bench {
namespace {

constexpr uint32_t kHandle = 0;
constexpr int kReferenceRefreshes = 100;
constexpr int kRefreshes = 1000;
constexpr double kAllowedGrowth = 1.05;
constexpr char kLivePath[] = "/live/refresh.mpd";
constexpr int kSegmentsInWindow = 30;

std::atomic<uint64_t> g_updates{0};

int32_t count_updates(uint32_t, uint32_t event, uint32_t, uint64_t) {
  if (event == IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED) ++g_updates;
  return 0;
}

// The MPD of the `n`th request: a window of two-second segments that begins `n` segments later
// than the first one, and an event of its own.
std::string sliding_mpd(uint64_t n) {
  char text[2048];
  std::snprintf(
      text, sizeof(text),
      "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"dynamic\" "
      "availabilityStartTime=\"2026-01-01T00:00:00Z\" publishTime=\"2026-01-01T00:00:%02uZ\" "
      "minimumUpdatePeriod=\"PT2S\" timeShiftBufferDepth=\"PT60S\" minBufferTime=\"PT2S\" "
      "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
      "<EventStream schemeIdUri=\"urn:zavdash:bench\" value=\"1\" timescale=\"1000\">"
      "<Event presentationTime=\"%llu\" duration=\"1000\" id=\"%llu\">cue</Event></EventStream>"
      "<AdaptationSet mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
      "<SegmentTemplate timescale=\"1000\" initialization=\"v-init.mp4\" media=\"v-$Time$.m4s\">"
      "<SegmentTimeline><S t=\"%llu\" d=\"2000\" r=\"%d\"/></SegmentTimeline></SegmentTemplate>"
      "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
      "</AdaptationSet></Period></MPD>",
      static_cast<unsigned>(n % 60), static_cast<unsigned long long>(n * 2000),
      static_cast<unsigned long long>(n), static_cast<unsigned long long>(n * 2000),
      kSegmentsInWindow - 1);
  return text;
}

// A plain server for the MPD alone: the tests' origin keeps a log of every request, which would
// grow the heap that the figure reads.
class MpdServer {
 public:
  MpdServer() {
    server_.Get(kLivePath, [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(sliding_mpd(requests_++), "application/dash+xml");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound already, so that a connection made before the thread listens waits for it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~MpdServer() {
    server_.stop();
    thread_.join();
  }
  MpdServer(const MpdServer&) = delete;
  MpdServer& operator=(const MpdServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kLivePath; }

 private:
  httplib::Server server_;
  std::atomic<uint64_t> requests_{0};
  int port_ = 0;
  std::thread thread_;
};

double heap_in_use_bytes() { return static_cast<double>(mallinfo2().uordblks); }

// The playback as the open flow leaves a live one: in use and playing, its table built from the
// first copy of the MPD, its record active.
bool open_live_playback(const MpdServer& server) {
  std::memset(&g_dash_ctrl.handles[kHandle], 0, sizeof(dash_ctrl_handle));
  std::memset(&g_dash_live_update[kHandle], 0, sizeof(IZAV_DASH_PB_LIVE_UPDATE_T));
  g_dash_ctrl.dash_ctrl_status = 1;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[kHandle];
  playback.generation = 1;
  playback.hanle_used = 1;
  playback.hanle_status = kStatusPlaying;
  playback.is_dynamic = 1;
  playback.notify_cb = count_updates;
  std::snprintf(playback.mpd_url, sizeof(playback.mpd_url), "%s", server.url().c_str());
  const std::string first = test::scratch_root() + "/live-refresh-first.mpd";
  FILE* file = std::fopen(first.c_str(), "wb");
  if (file == nullptr) return false;
  const std::string text = sliding_mpd(0);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  if (IZavDashPb_ParserGlue_CreateResource(kHandle) != 0) return false;
  IZavDashPb_Table_init_TrackIndex(kHandle);
  std::string path = first;
  const ControllerLock lock("bench");
  if (IZavDashPb_Table_build(kHandle, path.data()) != 0) return false;
  IZAV_DASH_PB_LIVE_UPDATE_T& record = g_dash_live_update[kHandle];
  record.active = 1;
  record.handle = kHandle;
  record.update_period = 2;
  return true;
}

void close_live_playback() {
  {
    const ControllerLock lock("bench");
    IZavDashPb_Table_destroy(kHandle);
  }
  IZavDashPb_ParserGlue_DeleteResource(kHandle);
  std::memset(&g_dash_ctrl.handles[kHandle], 0, sizeof(dash_ctrl_handle));
  std::memset(&g_dash_live_update[kHandle], 0, sizeof(IZAV_DASH_PB_LIVE_UPDATE_T));
  g_dash_ctrl.dash_ctrl_status = 0;
}

// One refresh as the live refresh thread runs it once the record is due; false when it did not
// complete.
bool refresh_once() {
  const uint64_t before = g_updates;
  int64_t now_s = 0;
  IZavDashPb_time_update(kHandle, &now_s);
  ControllerLock lock("bench");
  refresh_live_playback(kHandle, static_cast<uint64_t>(now_s), lock);
  lock.release();
  return g_updates == before + 1 && g_dash_live_update[kHandle].active != 0;
}

void BM_LiveRefreshMemory(benchmark::State& state) {
  if (mpd_fecther_lancher() != 0) return state.SkipWithError("the fetcher did not start");
  const MpdServer server;
  double after_reference = 0.0;
  double after_all = 0.0;
  for (auto _ : state) {
    if (!open_live_playback(server)) {
      state.SkipWithError("the live playback did not open");
      break;
    }
    bool refreshed = true;
    for (int n = 1; n <= kRefreshes && refreshed; ++n) {
      refreshed = refresh_once();
      if (n == kReferenceRefreshes) after_reference = heap_in_use_bytes();
    }
    after_all = heap_in_use_bytes();
    close_live_playback();
    if (!refreshed) {
      state.SkipWithError("a refresh did not complete");
      break;
    }
  }
  mpd_fecther_terminate();
  const double iterations = static_cast<double>(state.iterations());
  report_bytes_figure(state, after_all * iterations, after_reference,
                      after_reference * kAllowedGrowth, "5% over the heap after 100 refreshes");
}

BENCHMARK(BM_LiveRefreshMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zavdash::bench
