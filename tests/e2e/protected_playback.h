// What the end-to-end tests of protected presentations share: the protection that their MPDs
// signal over clear media, the licence that the DRM agent's stand-in answers with, what the player
// back-end's stand-in received, and the module's start and end around each test with the checks
// on the agent's instances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/origin_server.h"
#include "zavdash/dash_module.h"
#include "zavdrm_test.h"
#include "zavpb_test.h"

namespace zavdash::e2e {

// The back-end code that pushes the keys down; a protected playback gets it once its keys are in.
inline constexpr uint32_t kPushDown = 7;

inline constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
inline constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
inline constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";
inline constexpr char kContentId[] = "urn:marlin:kid:00112233445566778899aabbccddeeff";
inline constexpr char kLicenceUrl[] = "https://licence.test/rightsmanager";

// A ContentProtection element of `scheme` holding `content`; `attributes` each begin with a space.
std::string protection(const std::string& scheme, const std::string& content = "",
                       const std::string& attributes = "");
// The PlayReady element of a protection header given in base64.
std::string playready(const std::string& base64_header);
// The Marlin element that names `content_id`.
std::string marlin(const std::string& content_id = kContentId);
// `mpd` with the namespaces of the protection elements declared on its root.
std::string with_protection_namespaces(std::string mpd);

// The agent's stand-in answers Marlin processing with a licence of one entry for kContentId,
// whose key id is the 16 bytes of `key_id` (zero when null).
void give_marlin_licence(const uint8_t* key_id = nullptr);
// Open options that start a Marlin flow with the application's action token.
IZAV_DASH_PB_OPEN_PARAM_T marlin_token_options(const char* token);

// Resets both stand-ins and the events heard, loads the module, waits until `origin` serves, and
// initialises the module.
void start_module(const test::OriginServer& origin);
// Terminates the module; every agent instance that it opened is then closed, none twice, and none
// of the application's by the module.
void terminate_and_check_agent();

// Opens `url` with `tag` and `options` through the operation table; answers the handle.
uint32_t open_protected(const std::string& url, uint32_t tag,
                        const IZAV_DASH_PB_OPEN_PARAM_T& options);
// The player of a playback; 0 when it has none.
uint32_t player_of(uint32_t handle);

// What the back-end received for `player`, in order: every call, or those named `name`.
std::vector<zavpb::test::DrmCall> calls_of(uint32_t player, const std::string& name = "");
bool pushed_down(uint32_t player);

// The encrypt information in force when code 7 first came: the last one handed over before it,
// and the last instance.
struct AtPushDown {
  bool pushed_down = false;
  bool encrypt_given = false;
  zavpb::test::DrmCall encrypt;
  uint32_t instance = 0;
};
AtPushDown at_push_down(uint32_t player);

}  // namespace zavdash::e2e
