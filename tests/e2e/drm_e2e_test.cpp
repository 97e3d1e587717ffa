// Protected presentations through the loaded module (dlopen, its descriptor and operation table
// only), with the DRM agent's stand-in and the player back-end's stand-in: each licence flow kind
// hands the back-end its encrypt information and then code 7, and the playback plays to its end;
// failed flows are reported with their datum; a silent agent holds up nobody; no token, custom
// data or key reaches the log.
//
// The media are clear ffmpeg output: the MPDs only signal protection, and neither stand-in
// decrypts anything.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_media.h"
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

enum Slot : uint32_t {
  kInit = 0,
  kTerminate = 1,
  kOpen = 2,
  kClose = 3,
  kPlay = 6,
  kStop = 9,
  kGetVideoStreamNum = 21,
  kGetPlayer = 39
};

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kPushDown = 7;
constexpr std::chrono::seconds kEventLimit{30};

constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
constexpr char kClearKey[] = "urn:uuid:1077efec-c0b2-4d02-ace3-3c1e52e2fb4b";
constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";

uint32_t player_of(uint32_t handle) {
  uint32_t player = 0;
  operation_of<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kGetPlayer)(handle, &player);
  return player;
}

struct Event {
  uint32_t tag;
  uint32_t event;
  uint64_t datum;
};

class Events {
 public:
  void add(const Event& event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(event);
    changed_.notify_all();
  }
  bool wait_for(uint32_t tag, uint32_t event) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kEventLimit, [&] { return find(tag, event) != nullptr; });
  }
  // The datum of the first `event` of `tag`, once it has come.
  bool wait_for_datum(uint32_t tag, uint32_t event, uint64_t* datum) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kEventLimit, [&] { return find(tag, event) != nullptr; }))
      return false;
    *datum = find(tag, event)->datum;
    return true;
  }
  size_t count(uint32_t tag, uint32_t event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(seen_.begin(), seen_.end(), [&](const Event& e) {
      return e.tag == tag && e.event == event;
    }));
  }
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

 private:
  const Event* find(uint32_t tag, uint32_t event) const {
    for (const Event& e : seen_)
      if (e.tag == tag && e.event == event) return &e;
    return nullptr;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> seen_;
};

Events g_events;

int32_t on_event(uint32_t, uint32_t event, uint32_t tag, uint64_t datum) {
  g_events.add({tag, event, datum});
  return 0;
}

uint32_t open(const std::string& url, uint32_t tag, const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  uint32_t handle = 99;
  IZAV_DASH_PB_OPEN_PARAM_T copy = options;
  EXPECT_EQ(operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
                &handle, on_event, url.c_str(), tag, &copy, IZAV_DASH_PB_MPD_ANCHOR_T{}),
            kOk);
  return handle;
}

// ---- Protected MPDs over clear media ------------------------------------------------------------

std::string protection(const std::string& scheme, const std::string& content = "",
                       const std::string& attributes = "") {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\"" + attributes + ">" + content +
         "</ContentProtection>";
}
std::string common_encryption() {
  return protection(kCommonEncryption, "",
                    " value=\"cenc\" cenc:default_KID=\"10000000-1000-1000-1000-100000000001\"");
}
std::string playready(const std::string& base64_header) {
  return protection(kPlayReady, "<mspr:pro>" + base64_header + "</mspr:pro>");
}
std::string marlin(const std::string& content_id) {
  return protection(kMarlin, "<mas:MarlinContentIds><mas:MarlinContentId>" + content_id +
                                 "</mas:MarlinContentId></mas:MarlinContentIds>");
}

// ffmpeg's MPD of one video set, with `first` inside that set; a non-empty `second` adds a
// second video set (its representation "1" served from the same files) that carries it.
std::string protected_mpd(const std::string& mpd, const std::string& first,
                          const std::string& second) {
  std::string text = mpd;
  const size_t root = text.find("<MPD ");
  text.insert(root + 5,
              "xmlns:cenc=\"urn:mpeg:cenc:2013\" xmlns:mspr=\"urn:microsoft:playready\" "
              "xmlns:mas=\"urn:marlin:mas:1-0:services:schemas:mpd\" ");
  const size_t set_begin = text.find("<AdaptationSet");
  const size_t set_end = text.find("</AdaptationSet>") + std::strlen("</AdaptationSet>");
  std::string set = text.substr(set_begin, set_end - set_begin);
  const size_t open_end = set.find('>') + 1;
  std::string copy = set;
  set.insert(open_end, first);
  std::string out = text.substr(0, set_begin) + set;
  if (!second.empty()) {
    copy.insert(open_end, second);
    copy.replace(copy.find("id=\"0\""), 6, "id=\"1\"");
    copy.replace(copy.find("<Representation id=\"0\""), 22, "<Representation id=\"1\"");
    out += "\n" + copy;
  }
  return out + text.substr(set_end);
}

const std::vector<std::string> kTemplateByNumber = {
    "-f", "dash", "-seg_duration", "1", "-use_template", "1", "-use_timeline", "0", "manifest.mpd"};

// What the back-end received, in order, for one player.
std::vector<zavpb::test::DrmCall> calls_of(uint32_t player) {
  std::vector<zavpb::test::DrmCall> calls;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls())
    if (call.player == player) calls.push_back(call);
  return calls;
}

// The encrypt information that was in force when code 7 first came: the last one handed over
// before it, followed by its instance. Fails the test when there is none, or no code 7.
struct AtPushDown {
  bool pushed_down = false;
  bool encrypt_given = false;
  zavpb::test::DrmCall encrypt;
  uint32_t instance = 0;
};
AtPushDown at_push_down(uint32_t player) {
  AtPushDown seen;
  for (const zavpb::test::DrmCall& call : calls_of(player)) {
    if (call.call == "DASH_Set" && call.value == kPushDown) {
      seen.pushed_down = true;
      break;
    }
    if (call.call == "SetEncryptInfo") {
      seen.encrypt_given = true;
      seen.encrypt = call;
    }
    if (call.call == "SetDrmHandle") seen.instance = call.value;
  }
  return seen;
}

ZAVDRM_INFO_T marlin_licence(const std::string& content_id, const uint8_t (&key_id)[16]) {
  ZAVDRM_INFO_T licence{};
  licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 1;
  uint8_t* entry = licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET;
  entry[0] = 1;
  std::memcpy(entry + 1, content_id.data(), content_id.size());
  std::memcpy(entry + 1 + ZAVDRM_MARLIN_CONTENT_ID_SIZE, key_id, sizeof key_id);
  return licence;
}

constexpr uint8_t kKeyId[16] = {'K', 'e', 'y', 'I', 'd', '-', 'S', 'e',
                                'c', 'r', 'e', 't', '-', '4', '2', '!'};
constexpr char kContentId[] = "urn:marlin:kid:00112233445566778899aabbccddeeff";
constexpr char kToken[] = "token-Secret-91af";
constexpr char kCustomData[] = "custom-Secret-77c0";
constexpr char kLicenceUrl[] = "https://licence.test/rightsmanager";

class DrmE2eTest : public testing::Test {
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
    EXPECT_EQ(terminate(), kOk);
    const ZAVDRM_TEST_COUNTS counts = zavdrm_test_counts();
    EXPECT_EQ(counts.open_now, 0u) << "an agent instance was left open";
    EXPECT_EQ(counts.double_closes, 0u);
    EXPECT_EQ(counts.application_closes, 0u);
  }

  // Serves the four-second presentation under `prefix` with `first` in its video set (and a
  // second set carrying `second`); answers the MPD's URL.
  std::string serve(const std::string& prefix, const std::string& first = "",
                    const std::string& second = "") {
    const Media& media = make_media("number", 4, kTemplateByNumber);
    serve_folder(origin_, prefix, media.folder);
    if (!second.empty()) {
      origin_.serve(prefix + "/init-stream1.m4s",
                    answer_of(read_file(media.folder + "/init-stream0.m4s"), "video/mp4"));
      for (int number = 1; number <= 4; ++number) {
        const std::string name = "-0000" + std::to_string(number) + ".m4s";
        origin_.serve(prefix + "/chunk-stream1" + name,
                      answer_of(read_file(media.folder + "/chunk-stream0" + name), "video/mp4"));
      }
    }
    const std::string mpd = read_file(media.folder + "/manifest.mpd");
    origin_.serve(prefix + "/manifest.mpd", answer_of(protected_mpd(mpd, first, second)));
    return origin_.url(prefix + "/manifest.mpd");
  }

  // Opens, plays to the end of the presentation, and answers what the back-end had when code 7
  // came. The playback is closed again.
  AtPushDown play_through(const std::string& url, uint32_t tag,
                          const IZAV_DASH_PB_OPEN_PARAM_T& options) {
    const uint32_t handle = open(url, tag, options);
    EXPECT_TRUE(g_events.wait_for(tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE)) << "not opened";
    const uint32_t player = player_of(handle);
    EXPECT_NE(player, 0u);
    EXPECT_EQ(play(handle), kOk);
    EXPECT_TRUE(g_events.wait_for(tag, IZAV_DASH_PB_CTRL_EVENT_EOS)) << "did not play through";
    EXPECT_EQ(g_events.count(tag, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR), 0u);
    EXPECT_EQ(g_events.count(tag, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR), 0u);
    const AtPushDown seen = at_push_down(player);
    EXPECT_TRUE(seen.pushed_down) << "no code 7";
    EXPECT_EQ(stop_and_close(handle), kOk);
    return seen;
  }

  OriginServer origin_;
};

// ---- Each flow kind -----------------------------------------------------------------------------

TEST_F(DrmE2eTest, ClearPresentationIsPushedDownWithoutTheAgent) {
  const auto opened = std::chrono::steady_clock::now();
  const uint32_t handle = open(serve("/clear"), 1, {});
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  const uint32_t player = player_of(handle);
  ASSERT_TRUE(zavpb::test::wait_for([&] { return at_push_down(player).pushed_down; }));
  // Reported, not asserted: how long the clear start took from Open to code 7.
  RecordProperty("open_to_push_down_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - opened)
                                      .count()));
  EXPECT_EQ(play(handle), kOk);
  EXPECT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_EOS));
  const AtPushDown seen = at_push_down(player);
  if (seen.encrypt_given) {
    EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
  }
  EXPECT_EQ(stop_and_close(handle), kOk);
  EXPECT_EQ(zavdrm_test_counts().opened, 0u);
}

TEST_F(DrmE2eTest, PlayReadyHeaderSharedByTwoSetsIsProcessedOnce) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.la_url = const_cast<char*>(kLicenceUrl);
  options.customer_data = const_cast<char*>(kCustomData);
  const std::string url = serve("/pr", common_encryption() + playready("AQIDBAUG"),
                                common_encryption() + playready("AQIDBAUG"));
  const AtPushDown seen = play_through(url, 1, options);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_PLAYREADY], 1u);
  uint8_t header[16] = {};
  ASSERT_EQ(zavdrm_test_last_header(header, sizeof header), 6u);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[5], 6);
  char item[64] = {};
  EXPECT_EQ(zavdrm_test_last_item(ZAVDRM_ITEM_LA_URL, item, sizeof item), std::strlen(kLicenceUrl));
  EXPECT_STREQ(item, kLicenceUrl);
  std::memset(item, 0, sizeof item);
  EXPECT_EQ(zavdrm_test_last_item(ZAVDRM_ITEM_CUSTOMER_DATA, item, sizeof item),
            std::strlen(kCustomData));
  EXPECT_STREQ(item, kCustomData);
  ASSERT_TRUE(seen.encrypt_given);
  EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX);
  EXPECT_EQ(seen.encrypt.info.b_needGetLicense, 0);
  EXPECT_NE(seen.instance, 0u);
  EXPECT_EQ(zavdrm_test_counts().opened, 1u);
}

TEST_F(DrmE2eTest, MarlinWithActionTokenHandsOverTheLicencesContentIds) {
  const ZAVDRM_INFO_T licence = marlin_licence(kContentId, kKeyId);
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = 0x3001;  // Marlin
  options.action_token = const_cast<char*>(kToken);
  const AtPushDown seen = play_through(serve("/marlin", marlin(kContentId)), 1, options);
  char token[64] = {};
  EXPECT_EQ(zavdrm_test_last_token(token, sizeof token), std::strlen(kToken));
  EXPECT_STREQ(token, kToken);
  ASSERT_TRUE(seen.encrypt_given);
  EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  ASSERT_EQ(seen.encrypt.content_ids, std::vector<std::string>{kContentId});
  EXPECT_EQ(std::memcmp(seen.encrypt.info.uEncryptInfo.tMarlin[0].au1KeyId, kKeyId, 16), 0);
  EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], 1u);
}

// An MS3 URL: without "#" the agent resolves it before the MPD is fetched, and the MPD comes
// from the content URL it gives; with "#" the MPD comes from behind the "#" and the agent resolves
// the whole URL on the DRM thread; when the location behind the "#" does not answer, the agent
// resolves the whole URL first and the MPD comes from its content URL.
TEST_F(DrmE2eTest, Ms3UrlWithAndWithoutHash) {
  const ZAVDRM_INFO_T licence = marlin_licence(kContentId, kKeyId);
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  enum class Hash { kNone, kLocation, kMissingLocation };
  const struct {
    const char* name;
    Hash hash;
  } cases[] = {{"without hash", Hash::kNone},
               {"with hash", Hash::kLocation},
               {"with hash, location missing", Hash::kMissingLocation}};
  uint32_t tag = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = "/ms3-" + std::to_string(tag);
    const std::string mpd = serve(prefix, marlin(kContentId));
    zavdrm_test_set_content_url(mpd.c_str());
    std::string url = "ms3:" + origin_.url(prefix + "/licence.ms3");
    if (c.hash == Hash::kLocation) url += "#" + mpd;
    if (c.hash == Hash::kMissingLocation) url += "#" + origin_.url(prefix + "/gone.mpd");
    uint64_t drm_type = 0;
    const AtPushDown seen = play_through(url, tag, {});
    EXPECT_TRUE(g_events.wait_for_datum(tag, IZAV_DASH_PB_CTRL_EVENT_DRM_TYPE, &drm_type));
    EXPECT_EQ(drm_type, 0x3001u);
    EXPECT_EQ(origin_.request_count(prefix + "/manifest.mpd"), 1u);
    ASSERT_TRUE(seen.encrypt_given);
    EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
    EXPECT_EQ(seen.encrypt.content_ids, std::vector<std::string>{kContentId});
    EXPECT_EQ(zavdrm_test_counts().processed[ZAVDRM_KIND_MARLIN], tag) << "one processing each";
    ++tag;
  }
}

TEST_F(DrmE2eTest, CommonEncryptionAndTheApplicationsEme) {
  const uint32_t application_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 1);
  IZAV_DASH_PB_OPEN_PARAM_T eme{};
  eme.eDrmType = 0x4000;  // the application's EME
  IZAV_DASH_PB_OPEN_PARAM_T eme_with_instance = eme;
  eme_with_instance.drm_instance = application_instance;
  const struct {
    const char* name;
    std::string descriptors;
    IZAV_DASH_PB_OPEN_PARAM_T options;
    uint32_t mode;
    uint32_t instance;
  } cases[] = {
      {"common encryption", common_encryption(), {}, IZAV_PB_CTRL_ENCRYPT_MODE_CENC, 0},
      {"EME without an instance", common_encryption() + protection(kClearKey), eme,
       IZAV_PB_CTRL_ENCRYPT_MODE_EME_CLEARKEY, 0},
      {"EME with the application's instance", common_encryption() + protection(kClearKey),
       eme_with_instance, IZAV_PB_CTRL_ENCRYPT_MODE_EME, application_instance},
  };
  uint32_t tag = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AtPushDown seen =
        play_through(serve("/cenc-" + std::to_string(tag), c.descriptors), tag, c.options);
    ASSERT_TRUE(seen.encrypt_given);
    EXPECT_EQ(seen.encrypt.value, c.mode);
    EXPECT_EQ(seen.instance, c.instance);
    ++tag;
  }
  EXPECT_EQ(zavdrm_test_counts().opened, 0u);
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(DrmE2eTest, FailedFlowsReportTheirDatum) {
  const struct {
    const char* name;
    void (*arrange)();
    std::string descriptors;
    bool ms3;
    bool with_token;
    uint32_t event;
    uint64_t datum;
  } cases[] = {
      {"PlayReady licence expired",
       [] {
         const int32_t refused[] = {-1};
         zavdrm_test_set_playready_process_results(refused, 1);
         zavdrm_test_set_recent(ZAVDRM_PR_LICENCE_EXPIRED, 0);
       },
       common_encryption() + playready("AQID"), false, false, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR,
       13},
      {"PlayReady refused otherwise",
       [] {
         const int32_t refused[] = {-1};
         zavdrm_test_set_playready_process_results(refused, 1);
         zavdrm_test_set_recent(0x80000001u, 0);
       },
       common_encryption() + playready("AQID"), false, false, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR,
       12},
      // The application's token is used before the MPD is fetched: a refusal fails the opening.
      {"Marlin processing refused",
       [] { zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_AT_ONCE, -1); }, marlin(kContentId),
       false, true, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 1},
      {"MS3 processing refused before the MPD",
       [] { zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_AT_ONCE, -1); }, "", true, false,
       IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 1},
  };
  uint32_t tag = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zavdrm_test_reset();
    c.arrange();
    const std::string prefix = "/failed-" + std::to_string(tag);
    const std::string mpd = serve(prefix, c.descriptors);
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    if (c.with_token) {
      options.eDrmType = 0x3001;
      options.action_token = const_cast<char*>(kToken);
    }
    zavdrm_test_set_content_url(mpd.c_str());
    const uint32_t handle =
        open(c.ms3 ? "ms3:" + origin_.url(prefix + "/licence.ms3") : mpd, tag, options);
    uint64_t datum = 0;
    EXPECT_TRUE(g_events.wait_for_datum(tag, c.event, &datum));
    EXPECT_EQ(datum, c.datum);
    const uint32_t player = player_of(handle);
    if (player != 0) {
      for (const zavpb::test::DrmCall& call : calls_of(player))
        EXPECT_FALSE(call.call == "DASH_Set" && call.value == kPushDown)
            << "code 7 after a failure";
    }
    EXPECT_EQ(g_events.count(tag, IZAV_DASH_PB_CTRL_EVENT_EOS), 0u);
    const uint32_t closed = close(handle);
    EXPECT_TRUE(closed == kOk || (stop(handle) == kOk && close(handle) == kOk)) << closed;
    EXPECT_TRUE(test::wait_until([] { return zavdrm_test_counts().open_now == 0; }));
    ++tag;
  }
}

// ---- A silent agent -----------------------------------------------------------------------------

// The opening's action-token flow waits for the agent on the DRM thread, not on the control
// thread, and holds up only its own playback: while the agent stays silent another playback opens,
// gets its code 7, plays and answers queries, and the waiting playback's Close and Terminate
// return.
TEST_F(DrmE2eTest, SilentAgentHoldsUpNeitherAnotherPlaybackNorCloseAndTerminate) {
  zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_NEVER, 0);
  IZAV_DASH_PB_OPEN_PARAM_T marlin_options{};
  marlin_options.eDrmType = 0x3001;
  marlin_options.action_token = const_cast<char*>(kToken);
  const uint32_t silent = open(serve("/silent", marlin(kContentId)), 1, marlin_options);
  ASSERT_TRUE(test::wait_until([] { return zavdrm_test_counts().processed[0] == 1; }));

  const uint32_t clear = open(serve("/other"), 2, {});
  ASSERT_TRUE(g_events.wait_for(2, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  EXPECT_EQ(play(clear), kOk);
  EXPECT_TRUE(zavpb::test::wait_for([&] { return at_push_down(player_of(clear)).pushed_down; }))
      << "the other playback's code 7 waits for the agent";
  EXPECT_TRUE(test::wait_until([&] {
    return origin_.request_count("/other/chunk-stream0-00001.m4s") >= 1;
  })) << "the other playback's segments wait for the agent";
  uint32_t streams = 0;
  EXPECT_EQ(operation_of<decltype(&IZavDashPb_Ctrl_GetVideoStreamNum)>(kGetVideoStreamNum)(
                clear, &streams),
            kOk);
  EXPECT_EQ(streams, 1u);
  // The waiting opening has not fetched its MPD: the token comes first.
  EXPECT_EQ(origin_.request_count("/silent/manifest.mpd"), 0u);
  EXPECT_EQ(g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE), 0u);

  // Closing the waiting playback ends its wait; the other one plays on to its end.
  EXPECT_EQ(close(silent), kOk);
  EXPECT_TRUE(g_events.wait_for(2, IZAV_DASH_PB_CTRL_EVENT_EOS));
  EXPECT_EQ(stop_and_close(clear), kOk);
  EXPECT_EQ(g_events.count(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED), 0u) << "closed, not failed";

  // Terminate refuses while a waiting playback is open, and ends once it is closed.
  const uint32_t again = open(serve("/silent-again", marlin(kContentId)), 3, marlin_options);
  ASSERT_TRUE(test::wait_until([] { return zavdrm_test_counts().processed[0] == 2; }));
  EXPECT_EQ(terminate(), IZAV_DASH_PB_ERROR_CODE_STATE);
  EXPECT_EQ(close(again), kOk);
  EXPECT_EQ(terminate(), kOk);
  EXPECT_EQ(init(), kOk);
}

// Open asks the agent whether the application's instance is valid with no lock held: while that
// answer is late, other operations go on.
TEST_F(DrmE2eTest, ALateAnswerForTheApplicationsInstanceHoldsUpNoOperation) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = 0x4000;  // the application's EME
  options.drm_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 1);
  const std::string url = serve("/late-query", common_encryption() + protection(kClearKey));
  zavdrm_test_hold_queries(1);
  uint32_t handle = 0;
  std::thread opener([&] { handle = open(url, 1, options); });
  EXPECT_TRUE(test::wait_until([] { return zavdrm_test_counts().waiting_queries == 1; }));
  std::atomic<bool> answered{false};
  std::thread query([&] {
    uint32_t streams = 0;
    operation_of<decltype(&IZavDashPb_Ctrl_GetVideoStreamNum)>(kGetVideoStreamNum)(0, &streams);
    answered = true;
  });
  EXPECT_TRUE(test::wait_until([&] { return answered.load(); })) << "it waited for the agent";
  zavdrm_test_hold_queries(0);
  query.join();
  opener.join();
  ASSERT_TRUE(g_events.wait_for(1, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE));
  EXPECT_EQ(at_push_down(player_of(handle)).instance, options.drm_instance);
  EXPECT_EQ(close(handle), kOk);
}

// ---- The log ------------------------------------------------------------------------------------

std::string hex_of(const uint8_t* bytes, size_t size) {
  std::string text;
  char digits[3];
  for (size_t index = 0; index < size; ++index) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[index]);
    text += digits;
  }
  return text;
}

// Every line level once into the log file and once onto standard output.
TEST_F(DrmE2eTest, NoTokenCustomDataOrKeyIsLogged) {
  const ZAVDRM_INFO_T licence = marlin_licence(kContentId, kKeyId);
  const std::string log_file = test::scratch_root() + "/data/vendor/3rd_rw/Dash_Ctrl_Log";
  const std::string console_file = test::scratch_root() + "/console.out";
  const std::string playready_url =
      serve("/log-pr", common_encryption() + playready("AQIDBAUG"), "");
  const std::string marlin_url = serve("/log-marlin", marlin(kContentId));
  EXPECT_EQ(terminate(), kOk);
  const std::string secrets[] = {kToken, kCustomData,
                                 std::string(reinterpret_cast<const char*>(kKeyId), 16),
                                 hex_of(kKeyId, 16)};
  uint32_t tag = 1;
  for (const char* level : {"3\n", "7\n"}) {
    SCOPED_TRACE(level);
    const bool console = level[0] == '7';
    test::write_level_file(level);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    if (console) {
      const int file = ::open(console_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, STDOUT_FILENO);
      ::close(file);
    }
    ASSERT_EQ(init(), kOk);
    zavdrm_test_reset();
    zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
    IZAV_DASH_PB_OPEN_PARAM_T pr{};
    pr.la_url = const_cast<char*>(kLicenceUrl);
    pr.customer_data = const_cast<char*>(kCustomData);
    play_through(playready_url, tag++, pr);
    IZAV_DASH_PB_OPEN_PARAM_T token{};
    token.eDrmType = 0x3001;
    token.action_token = const_cast<char*>(kToken);
    play_through(marlin_url, tag++, token);
    EXPECT_EQ(terminate(), kOk);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    const std::string text = read_file(console ? console_file : log_file);
    EXPECT_NE(text.find("marlin action token exist"), std::string::npos) << "nothing logged";
    for (size_t index = 0; index < std::size(secrets); ++index)
      EXPECT_EQ(text.find(secrets[index]), std::string::npos) << "logged: secret " << index;
  }
  ASSERT_EQ(init(), kOk);
}

// Marlin content that also signals common encryption keeps the Marlin keys of its action token:
// the back-end gets Marlin mode and content ids, never common encryption over them.
TEST_F(DrmE2eTest, MarlinTokenKeysStayOnContentThatAlsoSignalsCommonEncryption) {
  const ZAVDRM_INFO_T licence = marlin_licence(kContentId, kKeyId);
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = 0x3001;  // Marlin
  options.action_token = const_cast<char*>(kToken);
  const AtPushDown seen =
      play_through(serve("/marlin-cenc", common_encryption() + marlin(kContentId)), 1, options);
  ASSERT_TRUE(seen.encrypt_given);
  EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  EXPECT_EQ(seen.encrypt.content_ids, std::vector<std::string>{kContentId});
}

}  // namespace
}  // namespace zavdash::e2e
