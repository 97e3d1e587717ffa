#include "e2e/protected_playback.h"

#include <gtest/gtest.h>

#include <cstring>

#include "e2e/e2e_media.h"
#include "support/heard_events.h"
#include "support/scratch_root.h"

namespace zavdash::e2e {
namespace {

enum Slot : uint32_t { kOpen = 2, kGetPlayer = 39 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr size_t kKeyIdBytes = 16;
constexpr uint32_t kMarlinDrmType = 0x3001;  // as the framework names Marlin at Open

}  // namespace

std::string protection(const std::string& scheme, const std::string& content,
                       const std::string& attributes) {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\"" + attributes + ">" + content +
         "</ContentProtection>";
}

std::string playready(const std::string& base64_header) {
  return protection(kPlayReady, "<mspr:pro>" + base64_header + "</mspr:pro>");
}

std::string marlin(const std::string& content_id) {
  return protection(kMarlin, "<mas:MarlinContentIds><mas:MarlinContentId>" + content_id +
                                 "</mas:MarlinContentId></mas:MarlinContentIds>");
}

// Declares the prefixes that playready() and marlin() use. They go in as the first attributes of
// the root, so they hold for every element below it.
std::string with_protection_namespaces(std::string mpd) {
  const std::string root = "<MPD ";
  mpd.insert(mpd.find(root) + root.size(),
             "xmlns:cenc=\"urn:mpeg:cenc:2013\" xmlns:mspr=\"urn:microsoft:playready\" "
             "xmlns:mas=\"urn:marlin:mas:1-0:services:schemas:mpd\" ");
  return mpd;
}

// Writes one entry: a leading byte of 1, the content ID without its terminating zero, then the key
// ID behind the full width of the content ID field. With a null `key_id` those 16 bytes stay zero.
void give_marlin_licence(const uint8_t* key_id) {
  ZAVDRM_INFO_T licence{};
  licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 1;
  uint8_t* entry = licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET;
  entry[0] = 1;
  std::memcpy(entry + 1, kContentId, sizeof kContentId - 1);
  if (key_id != nullptr)
    std::memcpy(entry + 1 + ZAVDRM_MARLIN_CONTENT_ID_SIZE, key_id, kKeyIdBytes);
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
}

// Only the pointer is stored, so `token` must outlive every use of the options.
IZAV_DASH_PB_OPEN_PARAM_T marlin_token_options(const char* token) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = kMarlinDrmType;
  options.action_token = const_cast<char*>(token);
  return options;
}

void start_module(const test::OriginServer& origin) {
  test::scratch_root();
  zavpb::test::reset();
  test::clear_events();
  loaded_module_table();
  zavdrm_test_reset();
  wait_until_serving(origin);
  ASSERT_EQ(init(), kOk);
}

void terminate_and_check_agent() {
  EXPECT_EQ(terminate(), kOk);
  // Read after Terminate, so that instances closed by it count as closed.
  const ZAVDRM_TEST_COUNTS counts = zavdrm_test_counts();
  EXPECT_EQ(counts.open_now, 0u) << "an agent instance was left open";
  EXPECT_EQ(counts.double_closes, 0u);
  EXPECT_EQ(counts.application_closes, 0u);
}

uint32_t open_protected(const std::string& url, uint32_t tag,
                        const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  uint32_t handle = 99;
  IZAV_DASH_PB_OPEN_PARAM_T copy = options;
  EXPECT_EQ(operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
                &handle, test::record_event, url.c_str(), tag, &copy, IZAV_DASH_PB_MPD_ANCHOR_T{}),
            kOk);
  return handle;
}

uint32_t player_of(uint32_t handle) {
  uint32_t player = 0;
  operation_of<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kGetPlayer)(handle, &player);
  return player;
}

// An empty `name` selects every call of the player. The order of the log is kept, and at_push_down
// relies on that.
std::vector<zavpb::test::DrmCall> calls_of(uint32_t player, const std::string& name) {
  std::vector<zavpb::test::DrmCall> calls;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls())
    if (call.player == player && (name.empty() || call.call == name)) calls.push_back(call);
  return calls;
}

bool pushed_down(uint32_t player) { return at_push_down(player).pushed_down; }

// Replays the player's calls up to the first push-down and ignores later ones; of repeated calls
// before it, the last counts. SetDrmHandle 5, push-down, SetDrmHandle 9 gives instance 5. Without
// a push-down, `pushed_down` stays false and the rest reflects the whole log.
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

}  // namespace zavdash::e2e
