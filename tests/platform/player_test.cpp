// The player stand-in driven as the module drives it: a fake entry provider and event callback,
// media on a loopback origin server.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/origin_server.h"
#include "support/scratch_root.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"
#include "zavpb_tools.h"

namespace {

using zavdash::test::OriginServer;
using zavdash::test::ScriptedAnswer;

ScriptedAnswer answer(int status, const std::string& body) {
  ScriptedAnswer scripted;
  scripted.status = status;
  scripted.body = body;
  scripted.content_type = "video/mp4";
  return scripted;
}

constexpr uint64_t kSegmentMs = 1000;
constexpr uint32_t kContainerMp4 = 11;
constexpr uint32_t kVideoOnly = 0x1;

std::string be32(uint32_t value) {
  return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                     static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string box(const std::string& type, const std::string& payload) {
  return be32(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}

std::string emsg_v0(const std::string& scheme, const std::string& value, uint32_t delta,
                    uint32_t id, const std::string& message) {
  return box("emsg", be32(0) + scheme + '\0' + value + '\0' + be32(1000) + be32(delta) +
                         be32(2000) + be32(id) + message);
}

const std::string kInit = box("ftyp", "iso6") + box("moov", box("mvhd", std::string(20, '\0')));
std::string media(size_t bytes) {
  return box("moof", box("mfhd", be32(0))) + box("mdat", std::string(bytes, 'm'));
}

// One stream's segments as the fake provider hands them out.
struct Segment {
  std::string url;
  uint64_t bitrate = 1000000;
  uint64_t range_first = 0;
  uint64_t range_last = 0;
};

struct Request {
  uint32_t stream_type;
  uint64_t time_ms;
  IZAV_PB_CTRL_DASH_ENTRY_REQ_T figures;
};

// What the module would be: answers segment requests and records events.
struct FakeModule {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Segment> segments;
  std::string init_url;
  std::vector<Request> requests;
  std::vector<uint32_t> events;
  std::vector<IZAV_PB_CTRL_EMSG_INFO_T> emsgs;
  std::vector<NETWORK_ERR_INFO> network_errors;
  bool hold_provider = false;
  bool provider_held = false;
  std::atomic<bool> provider_returned{false};
  uint32_t player = 0;
  int32_t close_in_callback = 1;
  bool try_close_in_callback = false;
  bool end_after_error = false;

  void fill(IZAV_PB_CTRL_DASH_ENTRY_T* entry, uint64_t time_ms) {
    const size_t index = static_cast<size_t>(time_ms / kSegmentMs);
    if (index >= segments.size() || (end_after_error && !network_errors.empty())) {
      entry->fgEos = 1;
      return;
    }
    auto& media_entry = entry->atSubEntry[entry->u4EntryNum++];
    media_entry.u4Kind = IZAV_PB_CTRL_STREAM_VIDEO;
    media_entry.u8StartTime = index * kSegmentMs;
    media_entry.u8Duration = kSegmentMs;
    media_entry.u8Bitrate = segments[index].bitrate;
    media_entry.u8RangeFirst = segments[index].range_first;
    media_entry.u8RangeLast = segments[index].range_last;
    std::snprintf(media_entry.url, sizeof(media_entry.url), "%s", segments[index].url.c_str());
    std::snprintf(media_entry.entryKey, sizeof(media_entry.entryKey), "0-0-%zu", index);
    auto& init = entry->atSubEntry[entry->u4EntryNum++];
    init.u4Kind = IZAV_PB_CTRL_DASH_KIND_INIT;
    std::snprintf(init.url, sizeof(init.url), "%s", init_url.c_str());
  }
};

FakeModule* g_module = nullptr;
thread_local bool t_holds_controller = false;

bool holds_controller() { return t_holds_controller; }

int32_t provide(uint32_t, IZAV_PB_CTRL_DASH_ENTRY_T* entry, uint32_t stream_type,
                const IZAV_PB_CTRL_DASH_ENTRY_REQ_T* req, uint64_t time_ms, int32_t) {
  FakeModule& m = *g_module;
  std::unique_lock<std::mutex> lock(m.mutex);
  m.requests.push_back(Request{stream_type, time_ms, *req});
  if (m.hold_provider) {
    m.provider_held = true;
    m.changed.notify_all();
    m.changed.wait(lock, [&] { return !m.hold_provider; });
  }
  m.fill(entry, time_ms);
  m.provider_returned = true;
  return 0;
}

// The datum of a record event carries the record's address.
template <typename Record>
Record record_at(uint64_t datum) {
  Record record;
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  std::memcpy(&record, reinterpret_cast<const void*>(static_cast<uintptr_t>(datum)),
              sizeof(record));
  return record;
}

int32_t on_event(uint32_t event, uint32_t*, uint64_t datum) {
  FakeModule& m = *g_module;
  if (event == IZAV_PB_CTRL_EVENT_PLAY_DONE && m.try_close_in_callback)
    m.close_in_callback = IZavPb_Ctrl_Close(m.player);
  const std::lock_guard<std::mutex> lock(m.mutex);
  m.events.push_back(event);
  if (event == IZAV_PB_CTRL_EVENT_EMSG_INFO)
    m.emsgs.push_back(record_at<IZAV_PB_CTRL_EMSG_INFO_T>(datum));
  if (event == IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES)
    m.network_errors.push_back(record_at<NETWORK_ERR_INFO>(datum));
  m.changed.notify_all();
  return 0;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    zavpb::test::set_lock_probe(holds_controller);
    zavpb::tools::set_fast_clock(true);
    g_module = &module_;
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
  }

  void TearDown() override {
    if (player_ != 0) {
      EXPECT_EQ(IZavPb_Ctrl_Close(player_), 0);
    }
    EXPECT_EQ(IZavPb_Ctrl_Terminate(), 0);
    EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
    zavpb::test::reset();
  }

  void serve_segments(size_t count, size_t bytes = 4000) {
    server_.serve("/v/init.mp4", answer(200, kInit));
    module_.init_url = server_.url("/v/init.mp4");
    for (size_t i = 0; i < count; ++i) {
      const std::string path = "/v/" + std::to_string(i) + ".m4s";
      server_.serve(path, answer(200, media(bytes)));
      module_.segments.push_back(Segment{server_.url(path)});
    }
  }

  void open(uint32_t play_flag = kVideoOnly) {
    ASSERT_EQ(IZavPb_Ctrl_Open(&player_, 5, 2, nullptr), 0);
    ASSERT_NE(player_, 0u);
    module_.player = player_;
    IZAV_PB_CTRL_ENGINE_PARAM_T param{};
    param.u4PlayFlag = play_flag;
    param.u4ContainerType = kContainerMp4;
    param.pEntryFct = provide;
    param.u8TotalDuration = module_.segments.size() * kSegmentMs;
    ASSERT_EQ(IZavPb_Ctrl_SetEngineParam(player_, &param), 0);
    ASSERT_EQ(IZavPb_Ctrl_RegCallbackEx(player_, &tag_, on_event), 0);
  }

  void play(uint32_t start_ms = 0) {
    uint8_t mode = 0;
    ASSERT_EQ(IZavPb_Ctrl_PlayEx(player_, start_ms, &mode), 0);
    ASSERT_EQ(IZavPb_Ctrl_DASH_Set(player_, 7), 0);
  }

  int count(uint32_t event) {
    const std::lock_guard<std::mutex> lock(module_.mutex);
    int n = 0;
    for (uint32_t e : module_.events) n += e == event ? 1 : 0;
    return n;
  }

  bool wait_event(uint32_t event, int times = 1) {
    return zavpb::test::wait_for([&] { return count(event) >= times; });
  }

  std::vector<uint32_t> events() {
    const std::lock_guard<std::mutex> lock(module_.mutex);
    return module_.events;
  }

  FakeModule module_;
  OriginServer server_;
  uint32_t player_ = 0;
  uint32_t tag_ = 0;
};

TEST_F(PlayerTest, PlaysEverySegmentOnceInOrderToTheEnd) {
  serve_segments(4);
  open();
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));

  std::vector<std::string> media_paths;
  for (const auto& request : server_.requests()) media_paths.push_back(request.path);
  EXPECT_EQ(media_paths, (std::vector<std::string>{"/v/init.mp4", "/v/0.m4s", "/v/1.m4s",
                                                   "/v/2.m4s", "/v/3.m4s"}));
  std::vector<uint64_t> times;
  for (const Request& request : module_.requests) times.push_back(request.time_ms);
  // Each request asks 10 ms past the end of the segment before.
  EXPECT_EQ(times, (std::vector<uint64_t>{0, 1010, 2010, 3010, 4010}));

  const std::vector<uint32_t> seen = events();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(count(IZAV_PB_CTRL_EVENT_PREPARED_DONE), 1);
  EXPECT_EQ(count(IZAV_PB_CTRL_EVENT_PLAY_DONE), 1);
  EXPECT_EQ(seen.back(), static_cast<uint32_t>(IZAV_PB_CTRL_EVENT_EOS));
  const auto play_done = std::find(seen.begin(), seen.end(), IZAV_PB_CTRL_EVENT_PLAY_DONE);
  const auto first_time = std::find(seen.begin(), seen.end(), IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE);
  EXPECT_LT(play_done - seen.begin(), first_time - seen.begin());
  uint64_t position = 0;
  ASSERT_EQ(IZavPb_Ctrl_GetCurrentPosWithJiffies64(player_, &position, nullptr, nullptr), 0);
  EXPECT_EQ(position, 4 * kSegmentMs);
  char key[IZAV_PB_CTRL_DASH_ENTRY_KEY_SIZE] = {};
  ASSERT_EQ(IZavPb_Ctrl_Get(player_, IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY, key, sizeof(key)), 0);
  EXPECT_STREQ(key, "0-0-3");
}

TEST_F(PlayerTest, HoldsTheDataUntilTheModuleLetsThemGo) {
  serve_segments(2);
  open();
  uint8_t mode = 0;
  ASSERT_EQ(IZavPb_Ctrl_PlayEx(player_, 0, &mode), 0);
  ASSERT_TRUE(zavpb::test::wait_for([&] {
    const std::lock_guard<std::mutex> lock(module_.mutex);
    return module_.requests.size() >= 3;
  }));
  EXPECT_EQ(count(IZAV_PB_CTRL_EVENT_PLAY_DONE), 0);
  IZAV_PB_CTRL_BUFFER_STATUS_T status{};
  ASSERT_EQ(IZavPb_Ctrl_GetBufferStatus(player_, &status, 0, &status), 0);
  EXPECT_EQ(status.u4VideoMs, 2 * kSegmentMs);
  ASSERT_EQ(IZavPb_Ctrl_DASH_Set(player_, 7), 0);
  EXPECT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
}

TEST_F(PlayerTest, SendsRangesHeadersThroughTheProxyAndReportsEmsg) {
  OriginServer proxy(OriginServer::Options{OriginServer::Scheme::kHttp, false, true});
  const std::string first = emsg_v0("urn:example:scheme", "v1", 500, 7, "hello") + media(100);
  const std::string file = first + media(200);
  proxy.serve("/v/all.mp4", answer(200, file));
  proxy.serve("/v/init.mp4", answer(200, kInit));
  // The origin is never reached: every request goes through the proxy.
  module_.init_url = server_.url("/v/init.mp4");
  module_.segments = {Segment{server_.url("/v/all.mp4"), 1000000, 0, first.size() - 1},
                      Segment{server_.url("/v/all.mp4"), 2000000, first.size(), file.size() - 1}};
  open();
  ASSERT_EQ(IZavPb_Ctrl_SetHttpProxy(player_, proxy.url("").c_str()), 0);
  ASSERT_EQ(IZavPb_Ctrl_CustomizeHttpReqHdr(player_, "X-Player-Test: yes"), 0);
  EXPECT_NE(IZavPb_Ctrl_CustomizeHttpReqHdr(player_, "X-Bad: a\r\nX-Injected: b"), 0);
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));

  EXPECT_EQ(server_.requests().size(), 0u);
  std::vector<std::string> ranges;
  for (const auto& request : proxy.requests()) {
    EXPECT_EQ(request.header("X-Player-Test"), "yes");
    EXPECT_EQ(request.header("X-Injected"), "");
    ranges.push_back(request.header("Range"));
  }
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=0-" + std::to_string(first.size() - 1),
                                              "bytes=" + std::to_string(first.size()) + "-" +
                                                  std::to_string(file.size() - 1)}));
  EXPECT_EQ(count(IZAV_PB_CTRL_EVENT_BITRATE_CHANGE), 1);
  ASSERT_EQ(module_.emsgs.size(), 1u);
  const IZAV_PB_CTRL_EMSG_INFO_T& emsg = module_.emsgs[0];
  EXPECT_EQ(emsg.type, IZAV_PB_CTRL_STREAM_VIDEO);
  EXPECT_STREQ(emsg.schemeIdUri, "urn:example:scheme");
  EXPECT_STREQ(emsg.value, "v1");
  EXPECT_EQ(emsg.timescale, 1000u);
  EXPECT_EQ(emsg.presentation_time_delta, 500u);
  EXPECT_EQ(emsg.event_duration, 2000u);
  EXPECT_EQ(emsg.id, 7u);
  EXPECT_STREQ(emsg.message_data, "hello");
  EXPECT_STREQ(emsg.entryKey, "0-0-0");
}

TEST_F(PlayerTest, ReportsFailedDownloadsAndUnparsableMedia) {
  serve_segments(3);
  server_.serve("/v/1.m4s", answer(404, "gone"));
  server_.serve("/v/2.m4s", answer(200, "not boxes at all"));
  open();
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES));
  {
    const std::lock_guard<std::mutex> lock(module_.mutex);
    EXPECT_EQ(module_.network_errors[0].code, 404u);
    EXPECT_EQ(module_.network_errors[0].stream_type, IZAV_PB_CTRL_STREAM_VIDEO);
    EXPECT_EQ(module_.network_errors[0].url, server_.url("/v/1.m4s"));
  }
  // As after a failover, the same segment is asked for again.
  server_.serve("/v/1.m4s", answer(200, media(100)));
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_PARSE_ERROR));
  EXPECT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
  EXPECT_EQ(server_.request_count("/v/init.mp4"), 1u);
}

TEST_F(PlayerTest, MeasuresTheBandwidthOfTheServer) {
  serve_segments(3, 200000);
  ScriptedAnswer dripping = answer(200, media(20000));
  dripping.chunk_bytes = 2000;
  dripping.chunk_interval = std::chrono::milliseconds(20);
  server_.serve("/v/1.m4s", dripping);
  open();
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
  ASSERT_EQ(module_.requests.size(), 4u);
  const uint64_t after_fast = module_.requests[1].figures.u8Bitrate;
  const uint64_t after_slow = module_.requests[2].figures.u8Bitrate;
  const uint64_t after_fast_again = module_.requests[3].figures.u8Bitrate;
  EXPECT_GT(after_fast, 20u * after_slow);
  EXPECT_GT(after_fast_again, 20u * after_slow);
  EXPECT_LT(after_slow, 2000000u);  // 20 kB in at least 200 ms
  EXPECT_EQ(module_.requests[2].figures.u8PreBitRate, after_fast);
}

TEST_F(PlayerTest, SeekRestartsTheStreamsAtThePosition) {
  serve_segments(6);
  open();
  module_.hold_provider = false;
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
  ASSERT_EQ(IZavPb_Ctrl_TimeSeek64(player_, 2500), 0);
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS, 2));
  EXPECT_EQ(count(IZAV_PB_CTRL_EVENT_TIMESEEK_DONE), 1);
  const std::lock_guard<std::mutex> lock(module_.mutex);
  EXPECT_EQ(module_.requests[7].time_ms, 2500u);
  EXPECT_EQ(server_.request_count("/v/2.m4s"), 2u);
  EXPECT_EQ(server_.request_count("/v/init.mp4"), 1u);
}

// Stop and Close return only after the provider call under way has returned.
TEST_F(PlayerTest, StopAndCloseWaitForARunningCallback) {
  serve_segments(3);
  open();
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "Stop");
    {
      const std::lock_guard<std::mutex> lock(module_.mutex);
      module_.hold_provider = true;
      module_.provider_held = false;
      module_.provider_returned = false;
    }
    play();
    ASSERT_TRUE(zavpb::test::wait_for([&] {
      const std::lock_guard<std::mutex> lock(module_.mutex);
      return module_.provider_held;
    }));
    std::atomic<bool> calling{false};
    bool returned_first = false;
    std::thread caller([&] {
      calling = true;
      EXPECT_EQ(close ? IZavPb_Ctrl_Close(player_) : IZavPb_Ctrl_Stop(player_), 0);
      returned_first = module_.provider_returned;
    });
    while (!calling) std::this_thread::yield();
    {
      const std::lock_guard<std::mutex> lock(module_.mutex);
      module_.hold_provider = false;
    }
    module_.changed.notify_all();
    caller.join();
    EXPECT_TRUE(returned_first) << (close ? "Close" : "Stop");
  }
  player_ = 0;
}

TEST_F(PlayerTest, CloseInsideItsOwnCallbackIsRefused) {
  serve_segments(1);
  module_.try_close_in_callback = true;
  open();
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
  EXPECT_NE(module_.close_in_callback, 0);
}

TEST_F(PlayerTest, CallsCanBeRefusedOrHeldAtAGate) {
  zavpb::test::refuse_call("Open", 9, false);
  uint32_t handle = 0;
  EXPECT_EQ(IZavPb_Ctrl_Open(&handle, 5, 2, nullptr), 9);
  zavpb::test::close_gate("Open");
  int32_t result = -1;
  std::thread opener([&] { result = IZavPb_Ctrl_Open(&handle, 5, 2, nullptr); });
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("Open") == 1; }));
  zavpb::test::open_gate("Open");
  opener.join();
  EXPECT_EQ(result, 0);
  EXPECT_NE(handle, 0u);
  player_ = handle;
}

TEST_F(PlayerTest, ACallUnderTheControllerMutexIsCounted) {
  t_holds_controller = true;
  uint32_t state = 0;
  IZavPb_Ctrl_GetState(12345, &state);
  t_holds_controller = false;
  EXPECT_EQ(zavpb::test::lock_violations(), 1);
  EXPECT_NE(zavpb::test::last_violation().find("GetState"), std::string::npos);
  zavpb::test::reset();
  zavpb::test::set_lock_probe(holds_controller);
}

}  // namespace

namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The saved file of a stream is its initialisation segment followed by its media segments, and
// every download is reported for the trace.
TEST_F(PlayerTest, SavesPlayableMediaAndReportsEachDownload) {
  const std::string directory = zavdash::test::scratch_root() + "/saved";
  zavpb::tools::save_media_to(directory);
  std::mutex mutex;
  std::vector<zavpb::tools::Download> downloads;
  zavpb::tools::report_downloads([&](const zavpb::tools::Download& download) {
    const std::lock_guard<std::mutex> lock(mutex);
    downloads.push_back(download);
  });
  serve_segments(2, 300);
  open();
  play();
  ASSERT_TRUE(wait_event(IZAV_PB_CTRL_EVENT_EOS));
  zavpb::tools::report_downloads(nullptr);
  zavpb::tools::save_media_to("");

  const std::string saved = read_file(directory + "/" + std::to_string(player_) + "-2-1.mp4");
  EXPECT_EQ(saved, kInit + media(300) + media(300));
  const std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(downloads.size(), 3u);
  EXPECT_EQ(downloads[0].kind, zavpb::tools::DownloadKind::kInitialisation);
  EXPECT_EQ(downloads[2].kind, zavpb::tools::DownloadKind::kMedia);
  EXPECT_EQ(downloads[2].url, server_.url("/v/1.m4s"));
  EXPECT_EQ(downloads[2].http_status, 200);
  EXPECT_EQ(downloads[2].start_ms, kSegmentMs);
  EXPECT_EQ(downloads[2].duration_ms, kSegmentMs);
  zavpb::tools::Figures figures;
  ASSERT_TRUE(zavpb::tools::read_figures(player_, figures));
  EXPECT_EQ(figures.position_ms, 2 * kSegmentMs);
  EXPECT_EQ(figures.video_bitrate, 1000000u);
}

}  // namespace
