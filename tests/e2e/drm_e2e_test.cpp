// Protected presentations through the loaded module (dlopen, its descriptor and operation table
// only), with the DRM agent's stand-in and the player back-end's stand-in: each licence flow kind
// hands the back-end its encrypt information and then code 7, and the playback plays to its end;
// failed flows are reported with their datum; a silent agent holds up nobody; no token, custom
// data or key reaches the log.
//
// The media are clear ffmpeg output: the MPDs only signal protection, and neither stand-in
// decrypts anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_media.h"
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

enum Slot : uint32_t { kGetVideoStreamNum = 21 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;

constexpr char kClearKey[] = "urn:uuid:1077efec-c0b2-4d02-ace3-3c1e52e2fb4b";

// ---- Protected MPDs over clear media ------------------------------------------------------------

std::string common_encryption() {
  return protection(kCommonEncryption, "",
                    " value=\"cenc\" cenc:default_KID=\"10000000-1000-1000-1000-100000000001\"");
}

// ffmpeg's MPD of one video set, with `first` inside that set; a non-empty `second` adds a
// second video set (its representation "1" served from the same files) that carries it.
std::string protected_mpd(const std::string& mpd, const std::string& first,
                          const std::string& second) {
  const std::string text = with_protection_namespaces(mpd);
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

constexpr uint8_t kKeyId[16] = {'K', 'e', 'y', 'I', 'd', '-', 'S', 'e',
                                'c', 'r', 'e', 't', '-', '4', '2', '!'};
constexpr char kToken[] = "token-Secret-91af";
constexpr char kCustomData[] = "custom-Secret-77c0";

class DrmE2eTest : public testing::Test {
 protected:
  void SetUp() override { start_module(origin_); }
  void TearDown() override { terminate_and_check_agent(); }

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
    const uint32_t handle = open_protected(url, tag, options);
    EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, tag)) << "not opened";
    const uint32_t player = player_of(handle);
    EXPECT_NE(player, 0u);
    EXPECT_EQ(play(handle), kOk);
    EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, tag)) << "did not play through";
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, tag), 0u);
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, tag), 0u);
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
  const uint32_t handle = open_protected(serve("/clear"), 1, {});
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 1));
  const uint32_t player = player_of(handle);
  ASSERT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player); }));
  // Reported, not asserted: how long the clear start took from Open to code 7.
  RecordProperty("open_to_push_down_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - opened)
                                      .count()));
  EXPECT_EQ(play(handle), kOk);
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, 1));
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
  give_marlin_licence(kKeyId);
  const IZAV_DASH_PB_OPEN_PARAM_T options = marlin_token_options(kToken);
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
  give_marlin_licence(kKeyId);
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
    const AtPushDown seen = play_through(url, tag, {});
    EXPECT_EQ(test::wait_for_datum(IZAV_DASH_PB_CTRL_EVENT_DRM_TYPE, tag),
              std::optional<uint64_t>(0x3001u));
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
    const IZAV_DASH_PB_OPEN_PARAM_T options =
        c.with_token ? marlin_token_options(kToken) : IZAV_DASH_PB_OPEN_PARAM_T{};
    zavdrm_test_set_content_url(mpd.c_str());
    const uint32_t handle =
        open_protected(c.ms3 ? "ms3:" + origin_.url(prefix + "/licence.ms3") : mpd, tag, options);
    EXPECT_EQ(test::wait_for_datum(c.event, tag), std::optional<uint64_t>(c.datum));
    const uint32_t player = player_of(handle);
    if (player != 0) {
      for (const zavpb::test::DrmCall& call : calls_of(player))
        EXPECT_FALSE(call.call == "DASH_Set" && call.value == kPushDown)
            << "code 7 after a failure";
    }
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_EOS, tag), 0u);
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
  const IZAV_DASH_PB_OPEN_PARAM_T marlin_options = marlin_token_options(kToken);
  const uint32_t silent = open_protected(serve("/silent", marlin(kContentId)), 1, marlin_options);
  ASSERT_TRUE(test::wait_until([] { return zavdrm_test_counts().processed[0] == 1; }));

  const uint32_t clear = open_protected(serve("/other"), 2, {});
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 2));
  EXPECT_EQ(play(clear), kOk);
  EXPECT_TRUE(zavpb::test::wait_for([&] { return pushed_down(player_of(clear)); }))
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
  EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 1), 0u);

  // Closing the waiting playback ends its wait; the other one plays on to its end.
  EXPECT_EQ(close(silent), kOk);
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, 2));
  EXPECT_EQ(stop_and_close(clear), kOk);
  EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 1), 0u) << "closed, not failed";

  // Terminate refuses while a waiting playback is open, and ends once it is closed.
  const uint32_t again =
      open_protected(serve("/silent-again", marlin(kContentId)), 3, marlin_options);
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
  std::thread opener([&] { handle = open_protected(url, 1, options); });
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
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, 1));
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
    give_marlin_licence(kKeyId);
    IZAV_DASH_PB_OPEN_PARAM_T pr{};
    pr.la_url = const_cast<char*>(kLicenceUrl);
    pr.customer_data = const_cast<char*>(kCustomData);
    play_through(playready_url, tag++, pr);
    play_through(marlin_url, tag++, marlin_token_options(kToken));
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
  give_marlin_licence(kKeyId);
  const IZAV_DASH_PB_OPEN_PARAM_T options = marlin_token_options(kToken);
  const AtPushDown seen =
      play_through(serve("/marlin-cenc", common_encryption() + marlin(kContentId)), 1, options);
  ASSERT_TRUE(seen.encrypt_given);
  EXPECT_EQ(seen.encrypt.value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  EXPECT_EQ(seen.encrypt.content_ids, std::vector<std::string>{kContentId});
}

}  // namespace
}  // namespace zavdash::e2e
