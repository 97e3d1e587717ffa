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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_media.h"
#include "e2e/live_origin.h"
#include "e2e/protected_playback.h"
#include "support/heard_events.h"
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

enum Slot : uint32_t { kGetEncryptInfo = 65 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kTag = 1;
using test::kEventLimit;

constexpr char kToken[] = "token-Secret-5d2e";
// Base64 of the bytes 1 to 6 and of 7 to 12.
constexpr char kFirstHeader[] = "AQIDBAUG";
constexpr char kSecondHeader[] = "BwgJCgsM";

// A PlayReady header signalled beside common encryption.
std::string playready_keys(const std::string& base64_header) {
  return protection(kCommonEncryption) + playready(base64_header);
}

// The live MPD with `descriptors` in every adaptation set.
std::string protected_mpd(const std::string& live_mpd, const std::string& descriptors) {
  std::string mpd = with_protection_namespaces(live_mpd);
  for (size_t at = mpd.find("<AdaptationSet"); at != std::string::npos;
       at = mpd.find("<AdaptationSet", at + 1)) {
    mpd.insert(mpd.find('>', at) + 1, descriptors);
  }
  return mpd;
}

class DrmRefreshE2eTest : public testing::Test {
 protected:
  void SetUp() override { start_module(origin_); }
  void TearDown() override {
    zavpb::test::reset();  // opens any gate still closed
    // A test that stopped half-way leaves its playback open; Terminate refuses it.
    for (uint32_t handle : opened_)
      if (stop_and_close(handle) != kOk) close(handle);
    terminate_and_check_agent();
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
    const uint32_t handle = open_protected(live_->mpd_url(), kTag, options);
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
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR), 0u);
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED), 0u);
  }

  // The origin goes first: no answer may run on what it serves after that.
  std::vector<std::unique_ptr<LiveOrigin>> lives_;
  LiveOrigin* live_ = nullptr;
  std::atomic<int> mpd_requests_{0};
  std::vector<uint32_t> opened_;
  OriginServer origin_;
};

// The opening's header is processed on the DRM thread; the first refresh brings it again and
// processes nothing; the second brings a new one, processed once, and the refreshes after it
// process nothing more.
TEST_F(DrmRefreshE2eTest, ANewPlayReadyHeaderAtARefreshIsProcessedOnceMore) {
  constexpr int kSwitchRequest = 3;
  serve("/pr-live", [](int request) {
    return playready_keys(request < kSwitchRequest ? kFirstHeader : kSecondHeader);
  });
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.la_url = const_cast<char*>(kLicenceUrl);
  const uint32_t handle = open(options);
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  const uint32_t player = player_of(handle);
  ASSERT_EQ(play(handle), kOk);
  ASSERT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player); }, kEventLimit));

  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED)) << "no refresh";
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
  give_marlin_licence();
  serve("/marlin-live", [](int) { return marlin(); });
  const IZAV_DASH_PB_OPEN_PARAM_T options = marlin_token_options(kToken);
  const uint32_t handle = open(options);
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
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
  give_marlin_licence();
  serve("/marlin-close", [](int) { return marlin(); });
  const IZAV_DASH_PB_OPEN_PARAM_T options = marlin_token_options(kToken);
  const uint32_t handle = open(options);
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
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
    test::clear_events();
    zavpb::test::reset();
    mpd_requests_ = 0;
    LiveOrigin& live = serve(
        "/deferred-" + std::to_string(++prefix), [](int) { return playready_keys(kFirstHeader); },
        true);
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    options.eDrmType = 0x1002;  // PlayReady
    options.drm_instance = c.instance;
    const uint32_t before = zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY];
    const uint32_t handle = open(options);
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD));
    live.add_content();
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
    const uint32_t player = player_of(handle);
    // Keys that arrive before Play are pushed down by Play.
    ASSERT_EQ(play(handle), kOk);
    ASSERT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player); }, kEventLimit));

    const AtPushDown seen = at_push_down(player);
    ASSERT_TRUE(seen.encrypt_given);
    EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
    if (c.instance != 0)
      EXPECT_EQ(seen.instance, c.instance);
    else
      EXPECT_NE(seen.instance, 0u);
    EXPECT_EQ(test::wait_for_datum(IZAV_DASH_PB_CTRL_EVENT_ENCRYPT_MODE),
              std::optional<uint64_t>(IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX));
    EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY] - before, c.processed);
    EXPECT_TRUE(still_plays());
    expect_no_failure();
    EXPECT_EQ(stop_and_close(handle), kOk);
  }
}

}  // namespace
}  // namespace zavdash::e2e
