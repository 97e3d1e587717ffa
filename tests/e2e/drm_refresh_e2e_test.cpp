// Protected live presentations through the loaded module, with the DRM agent's and the player
// back-end's stand-ins: what the refresh of the MPD and the deferred opening of an empty one do
// with the keys. A refresh that brings a new PlayReady header has it processed once more; one
// that brings no keys keeps those handed over before; a Close while the refresh hands keys over
// frees nothing that the back-end still reads; an opening deferred until the MPD has content
// hands over the application's own agent instance and then code 7.
//
// The media are clear: the MPDs only signal protection, and neither stand-in decrypts anything.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_media.h"
#include "e2e/live_origin.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdrm_test.h"
#include "zavpb_test.h"

namespace zavdash::e2e {
namespace {

using test::OriginServer;

enum Slot : uint32_t { kOpen = 2, kGetPlayer = 39, kGetEncryptInfo = 65 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kPushDown = 7;
constexpr uint32_t kTag = 1;
constexpr std::chrono::seconds kEventLimit{30};

constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";
constexpr char kContentId[] = "urn:marlin:kid:00112233445566778899aabbccddeeff";
constexpr char kToken[] = "token-Secret-5d2e";
constexpr char kLicenceUrl[] = "https://licence.test/rightsmanager";
// Base64 of the bytes 1 to 6 and of 7 to 12.
constexpr char kFirstHeader[] = "AQIDBAUG";
constexpr char kSecondHeader[] = "BwgJCgsM";

// The application's events, as its callback saw them.
class Events {
 public:
  void add(uint32_t event, uint64_t datum) {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({event, datum});
    changed_.notify_all();
  }
  bool wait_for(uint32_t event) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kEventLimit, [&] { return count_locked(event) > 0; });
  }
  size_t count(uint32_t event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_locked(event);
  }
  std::vector<uint64_t> data_of(uint32_t event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> data;
    for (const auto& [code, datum] : seen_)
      if (code == event) data.push_back(datum);
    return data;
  }
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

 private:
  size_t count_locked(uint32_t event) const {
    size_t count = 0;
    for (const auto& seen : seen_) count += seen.first == event ? 1 : 0;
    return count;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<uint32_t, uint64_t>> seen_;
};

Events g_events;

int32_t on_event(uint32_t, uint32_t event, uint32_t, uint64_t datum) {
  g_events.add(event, datum);
  return 0;
}

std::string protection(const std::string& scheme, const std::string& content = "") {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\">" + content + "</ContentProtection>";
}
std::string playready(const std::string& base64_header) {
  return protection(kCommonEncryption) +
         protection(kPlayReady, "<mspr:pro>" + base64_header + "</mspr:pro>");
}
std::string marlin() {
  return protection(kMarlin, "<mas:MarlinContentIds><mas:MarlinContentId>" +
                                 std::string(kContentId) +
                                 "</mas:MarlinContentId></mas:MarlinContentIds>");
}

// The live MPD with `descriptors` in every adaptation set.
std::string protected_mpd(std::string mpd, const std::string& descriptors) {
  mpd.insert(mpd.find("<MPD ") + 5,
             "xmlns:mspr=\"urn:microsoft:playready\" "
             "xmlns:mas=\"urn:marlin:mas:1-0:services:schemas:mpd\" ");
  for (size_t at = mpd.find("<AdaptationSet"); at != std::string::npos;
       at = mpd.find("<AdaptationSet", at + 1)) {
    mpd.insert(mpd.find('>', at) + 1, descriptors);
  }
  return mpd;
}

ZAVDRM_INFO_T marlin_licence() {
  ZAVDRM_INFO_T licence{};
  licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 1;
  uint8_t* entry = licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET;
  entry[0] = 1;
  std::memcpy(entry + 1, kContentId, sizeof kContentId - 1);
  return licence;
}

std::vector<zavpb::test::DrmCall> calls_of(uint32_t player, const std::string& name) {
  std::vector<zavpb::test::DrmCall> calls;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls())
    if (call.player == player && call.call == name) calls.push_back(call);
  return calls;
}

bool pushed_down(uint32_t player) {
  for (const zavpb::test::DrmCall& call : calls_of(player, "DASH_Set"))
    if (call.value == kPushDown) return true;
  return false;
}

// The encrypt information in force when code 7 first came: the last mode and instance handed over
// before it.
struct AtPushDown {
  bool encrypt_given = false;
  uint32_t mode = 0;
  uint32_t instance = 0;
};
AtPushDown at_push_down(uint32_t player) {
  AtPushDown seen;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls()) {
    if (call.player != player) continue;
    if (call.call == "DASH_Set" && call.value == kPushDown) break;
    if (call.call == "SetEncryptInfo") {
      seen.encrypt_given = true;
      seen.mode = call.value;
    }
    if (call.call == "SetDrmHandle") seen.instance = call.value;
  }
  return seen;
}

class DrmRefreshE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    test::scratch_root();
    zavpb::test::reset();
    g_events.clear();
    loaded_module_table();
    zavdrm_test_reset();
    wait_until_serving(origin_);
    ASSERT_EQ(init(), kOk);
  }
  void TearDown() override {
    zavpb::test::reset();  // opens any gate still closed
    // A test that stopped half-way leaves its playback open; Terminate refuses it.
    for (uint32_t handle : opened_)
      if (stop_and_close(handle) != kOk) close(handle);
    EXPECT_EQ(terminate(), kOk);
    const ZAVDRM_TEST_COUNTS counts = zavdrm_test_counts();
    EXPECT_EQ(counts.open_now, 0u) << "an agent instance was left open";
    EXPECT_EQ(counts.double_closes, 0u);
    EXPECT_EQ(counts.application_closes, 0u);
  }

  // A live presentation refreshed every second under `prefix`, whose MPD carries what
  // `descriptors` gives for the number of its request (1 for the opening's).
  LiveOrigin& serve(const std::string& prefix, std::function<std::string(int)> descriptors,
                    bool starts_empty = false) {
    LiveOptions options;
    options.prefix = prefix;
    options.minimum_update_period = std::chrono::milliseconds(1000);
    options.announce_time_shift_buffer_depth = false;  // else the module refreshes less often
    options.starts_empty = starts_empty;
    lives_.push_back(std::make_unique<LiveOrigin>(origin_, options));
    live_ = lives_.back().get();
    LiveOrigin* live = live_;
    origin_.serve_computed(prefix + "/manifest.mpd",
                           [this, live, descriptors](const test::LoggedRequest&) {
                             const int request = ++mpd_requests_;
                             return answer_of(protected_mpd(live->mpd_now(), descriptors(request)));
                           });
    return *live_;
  }

  uint32_t open(const IZAV_DASH_PB_OPEN_PARAM_T& options) {
    uint32_t handle = 99;
    IZAV_DASH_PB_OPEN_PARAM_T copy = options;
    EXPECT_EQ(
        operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
            &handle, on_event, live_->mpd_url().c_str(), kTag, &copy, IZAV_DASH_PB_MPD_ANCHOR_T{}),
        kOk);
    opened_.push_back(handle);
    return handle;
  }

  // Waits until the MPD has been asked for `count` times in all.
  bool wait_for_mpd_requests(int count) {
    return test::wait_until([&] { return mpd_requests_ >= count; }, kEventLimit);
  }

  // The playback still fetches media: a segment newer than any served so far is asked for.
  bool still_plays() {
    const std::vector<int64_t> before = live_->served_indices(0);
    const int64_t newest = before.empty() ? -1 : before.back();
    return test::wait_until(
        [&] {
          const std::vector<int64_t> now = live_->served_indices(0);
          return !now.empty() && now.back() > newest;
        },
        kEventLimit);
  }

  void expect_no_failure() {
    EXPECT_EQ(g_events.count(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR), 0u);
    EXPECT_EQ(g_events.count(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED), 0u);
  }

  // The origin goes first: no answer may run on what it serves after that.
  std::vector<std::unique_ptr<LiveOrigin>> lives_;
  LiveOrigin* live_ = nullptr;
  std::atomic<int> mpd_requests_{0};
  std::vector<uint32_t> opened_;
  OriginServer origin_;
};

uint32_t player_of(uint32_t handle) {
  uint32_t player = 0;
  operation_of<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kGetPlayer)(handle, &player);
  return player;
}

// The opening's header is processed on the DRM thread; the first refresh brings it again and
// processes nothing; the second brings a new one, processed once, and the refreshes after it
// process nothing more.
TEST_F(DrmRefreshE2eTest, ANewPlayReadyHeaderAtARefreshIsProcessedOnceMore) {
  constexpr int kSwitchRequest = 3;
  serve("/pr-live", [](int request) {
    return playready(request < kSwitchRequest ? kFirstHeader : kSecondHeader);
  });
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.la_url = const_cast<char*>(kLicenceUrl);
  const uint32_t handle = open(options);
  ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  const uint32_t player = player_of(handle);
  ASSERT_EQ(play(handle), kOk);
  ASSERT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player); }, kEventLimit));

  ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED)) << "no refresh";
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY], 1u);

  ASSERT_TRUE(test::wait_until(
      [] { return zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY] == 2; }, kEventLimit));
  uint8_t header[16] = {};
  ASSERT_EQ(zavdrm_test_last_header(header, sizeof header), 6u);
  EXPECT_EQ(header[0], 7);
  EXPECT_EQ(header[5], 12);

  ASSERT_TRUE(wait_for_mpd_requests(kSwitchRequest + 2));
  EXPECT_TRUE(still_plays());
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY], 2u);
  EXPECT_EQ(zavdrm_test_counts().opened, 1u) << "one instance serves every header";
  const std::vector<zavpb::test::DrmCall> given = calls_of(player, "SetEncryptInfo");
  ASSERT_FALSE(given.empty());
  for (const zavpb::test::DrmCall& call : given)
    EXPECT_EQ(call.value, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
  expect_no_failure();
  EXPECT_EQ(stop_and_close(handle), kOk);
}

// A Marlin flow uses its token up: later refreshes bring no keys, and the playback keeps those it
// was given, reports them, and plays on.
TEST_F(DrmRefreshE2eTest, MarlinKeysOutliveTheRefreshesThatBringNone) {
  const ZAVDRM_INFO_T licence = marlin_licence();
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  serve("/marlin-live", [](int) { return marlin(); });
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = 0x3001;  // Marlin
  options.action_token = const_cast<char*>(kToken);
  const uint32_t handle = open(options);
  ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  ASSERT_EQ(play(handle), kOk);

  ASSERT_TRUE(wait_for_mpd_requests(4));
  EXPECT_TRUE(still_plays());
  uint32_t encrypted = 0, mode = 0;
  EXPECT_EQ(operation_of<decltype(&IZavDashPb_Ctrl_GetEncryptInfo)>(kGetEncryptInfo)(
                handle, &encrypted, &mode),
            kOk);
  EXPECT_EQ(encrypted, 1u);
  EXPECT_EQ(mode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  const std::vector<zavpb::test::DrmCall> given = calls_of(player_of(handle), "SetEncryptInfo");
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(given.front().content_ids, std::vector<std::string>{kContentId});
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], 1u);
  expect_no_failure();
  EXPECT_EQ(stop_and_close(handle), kOk);
}

// The refresh hands the content ids over without the controller mutex; a Close meanwhile frees
// the playback's record, not what the back-end is reading. The back-end's close is held until the
// hand-over has read them.
TEST_F(DrmRefreshE2eTest, CloseDuringTheRefreshsHandOverFreesNothingInUse) {
  const ZAVDRM_INFO_T licence = marlin_licence();
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  serve("/marlin-close", [](int) { return marlin(); });
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = 0x3001;
  options.action_token = const_cast<char*>(kToken);
  const uint32_t handle = open(options);
  ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  const uint32_t player = player_of(handle);
  const size_t given_at_open = calls_of(player, "SetEncryptInfo").size();
  zavpb::test::close_gate("SetEncryptInfo");
  ASSERT_TRUE(zavpb::test::wait_for([] { return zavpb::test::held_count("SetEncryptInfo") == 1; },
                                    kEventLimit));
  zavpb::test::close_gate("Close");
  std::atomic<uint32_t> closed{99};
  std::thread closer([&] { closed = close(handle); });
  const bool close_held =
      zavpb::test::wait_for([] { return zavpb::test::held_count("Close") == 1; }, kEventLimit);
  zavpb::test::open_gate("SetEncryptInfo");
  const bool read = zavpb::test::wait_for(
      [&] { return calls_of(player, "SetEncryptInfo").size() == given_at_open + 1; }, kEventLimit);
  zavpb::test::open_gate("Close");
  closer.join();
  ASSERT_TRUE(close_held);
  ASSERT_TRUE(read);
  EXPECT_EQ(closed, kOk);
  EXPECT_EQ(calls_of(player, "SetEncryptInfo").back().content_ids,
            std::vector<std::string>{kContentId});
}

// An empty live MPD defers the opening to the refresh that brings content. With the application's
// own valid instance no licence flow runs: the instance and the mode are handed over, then code 7
// once the playback plays.
// Without one the DRM thread's flow brings the module's instance, in force when code 7 comes.
TEST_F(DrmRefreshE2eTest, DeferredOpeningHandsOverTheInstanceThenCodeSeven) {
  const uint32_t application_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 1);
  const struct {
    const char* name;
    uint32_t instance;
    uint32_t processed;
  } cases[] = {
      {"the application's instance", application_instance, 0},
      {"the module's instance", 0, 1},
  };
  int prefix = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    zavpb::test::reset();
    mpd_requests_ = 0;
    LiveOrigin& live = serve(
        "/deferred-" + std::to_string(++prefix), [](int) { return playready(kFirstHeader); }, true);
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    options.eDrmType = 0x1002;  // PlayReady
    options.drm_instance = c.instance;
    const uint32_t before = zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY];
    const uint32_t handle = open(options);
    ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD));
    live.add_content();
    ASSERT_TRUE(g_events.wait_for(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
    const uint32_t player = player_of(handle);
    // Keys that arrive before Play are pushed down by Play.
    ASSERT_EQ(play(handle), kOk);
    ASSERT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player); }, kEventLimit));

    const AtPushDown seen = at_push_down(player);
    ASSERT_TRUE(seen.encrypt_given);
    EXPECT_EQ(seen.mode, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
    if (c.instance != 0)
      EXPECT_EQ(seen.instance, c.instance);
    else
      EXPECT_NE(seen.instance, 0u);
    EXPECT_EQ(g_events.data_of(IZAV_DASH_PB_CTRL_EVENT_ENCRYPT_MODE).front(),
              IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
    EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY] - before, c.processed);
    EXPECT_TRUE(still_plays());
    expect_no_failure();
    EXPECT_EQ(stop_and_close(handle), kOk);
  }
}

}  // namespace
}  // namespace zavdash::e2e
