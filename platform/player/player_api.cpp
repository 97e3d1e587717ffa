// The back-end's operations: each checks its entry, finds its player and hands the call on.
#include <curl/curl.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "call_controls.h"
#include "player.h"
#include "tool_state.h"
#include "zavpb_ctrl.h"
#include "zavpb_tools.h"

#define ZAVPB_EXPORT extern "C" __attribute__((visibility("default")))

namespace zavpb {
namespace {

constexpr size_t kPlayerLimit = 8;
constexpr uint32_t kFirstHandle = 1;
constexpr uint32_t kSpDataKindFirst = 1;
constexpr uint32_t kSpDataKindLast = 5;

struct Registry {
  std::mutex mutex;
  bool initialised = false;
  uint32_t next_handle = kFirstHandle;
  std::array<std::shared_ptr<Player>, kPlayerLimit> players;
  PlayerOptions options;
  std::function<void(const tools::Download&)> report;
  std::mutex report_mutex;
};

// Never destroyed: players' threads may still report while the process ends.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

std::shared_ptr<Player> find_player(uint32_t handle) {
  Registry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& player : r.players)
    if (player != nullptr && player->handle() == handle) return player;
  return nullptr;
}

// Handles go up from 1 and skip 0 when they wrap, so that a closed handle is not soon reused.
uint32_t take_handle(Registry& r) {
  while (true) {
    const uint32_t handle = r.next_handle++;
    if (r.next_handle == 0) r.next_handle = kFirstHandle;
    bool used = false;
    for (const auto& player : r.players) used = used || (player && player->handle() == handle);
    if (!used) return handle;
  }
}

// Runs `action` on the player of `handle`, or answers a failure for an unknown handle.
template <typename Action>
int32_t with_player(const char* call, uint32_t handle, Action action) {
  int32_t refused = 0;
  if (call_refused(call, refused)) return refused;
  const std::shared_ptr<Player> player = find_player(handle);
  if (player == nullptr) return kResultBadArgument;
  try {
    return action(*player);
  } catch (...) {
    return kResultFailed;
  }
}

bool fast_from_environment() {
  const char* fast = std::getenv("ZAVPB_FAST");
  return fast != nullptr && std::strcmp(fast, "1") == 0;
}

}  // namespace

PlayerOptions current_player_options() {
  Registry& r = registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  PlayerOptions options = r.options;
  options.fast_clock = options.fast_clock || fast_from_environment();
  return options;
}

void report_download(const tools::Download& download) {
  Registry& r = registry();
  std::function<void(const tools::Download&)> report;
  {
    const std::lock_guard<std::mutex> lock(r.report_mutex);
    report = r.report;
  }
  if (report) report(download);
}

namespace tools {

void save_media_to(const std::string& directory) {
  std::error_code ignored;
  if (!directory.empty()) std::filesystem::create_directories(directory, ignored);
  const std::lock_guard<std::mutex> lock(registry().mutex);
  registry().options.save_directory = directory;
}

void report_downloads(std::function<void(const Download&)> report) {
  const std::lock_guard<std::mutex> lock(registry().report_mutex);
  registry().report = std::move(report);
}

bool read_figures(uint32_t player, Figures& figures) {
  const std::shared_ptr<Player> found = find_player(player);
  if (found == nullptr) return false;
  figures = found->figures();
  return true;
}

void set_fast_clock(bool fast) {
  const std::lock_guard<std::mutex> lock(registry().mutex);
  registry().options.fast_clock = fast;
}

const char* download_kind_name(DownloadKind kind) {
  switch (kind) {
    case DownloadKind::kInitialisation:
      return "init";
    case DownloadKind::kIndex:
      return "index";
    case DownloadKind::kMedia:
      break;
  }
  return "media";
}

}  // namespace tools
}  // namespace zavpb

using zavpb::Player;
using zavpb::with_player;

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Init(void) {
  int32_t refused = 0;
  if (zavpb::call_refused("Init", refused)) return refused;
  zavpb::Registry& r = zavpb::registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.initialised && curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    return zavpb::kResultFailed;
  r.initialised = true;
  return zavpb::kResultOk;
}

// Closes what is still open; the players' threads are joined without the registry lock.
ZAVPB_EXPORT int32_t IZavPb_Ctrl_Terminate(void) {
  int32_t refused = 0;
  if (zavpb::call_refused("Terminate", refused)) return refused;
  zavpb::Registry& r = zavpb::registry();
  std::array<std::shared_ptr<Player>, zavpb::kPlayerLimit> closing;
  {
    const std::lock_guard<std::mutex> lock(r.mutex);
    closing.swap(r.players);
    r.initialised = false;
  }
  for (auto& player : closing)
    if (player != nullptr) player->shut_down();
  return zavpb::kResultOk;
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Open(uint32_t* pbHandle, uint32_t kind, uint32_t mode,
                                      const IZAV_PB_CTRL_OPEN_INFO_T* info) {
  (void)kind;
  (void)mode;
  (void)info;
  int32_t refused = 0;
  if (zavpb::call_refused("Open", refused)) return refused;
  if (pbHandle == nullptr) return zavpb::kResultBadArgument;
  const zavpb::PlayerOptions options = zavpb::current_player_options();
  zavpb::Registry& r = zavpb::registry();
  const std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.initialised) return zavpb::kResultState;
  for (auto& slot : r.players) {
    if (slot != nullptr) continue;
    slot = std::make_shared<Player>(zavpb::take_handle(r), options);
    *pbHandle = slot->handle();
    return zavpb::kResultOk;
  }
  return zavpb::kResultFailed;
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Close(uint32_t pbHandle) {
  int32_t refused = 0;
  if (zavpb::call_refused("Close", refused)) return refused;
  const std::shared_ptr<Player> player = zavpb::find_player(pbHandle);
  if (player == nullptr) return zavpb::kResultBadArgument;
  if (player->in_own_callback()) return zavpb::kResultInOwnCallback;
  {
    zavpb::Registry& r = zavpb::registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& slot : r.players)
      if (slot == player) slot.reset();
  }
  return player->shut_down();
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetEngineParam(uint32_t pbHandle,
                                                const IZAV_PB_CTRL_ENGINE_PARAM_T* param) {
  return with_player("SetEngineParam", pbHandle, [&](Player& player) {
    return param == nullptr ? zavpb::kResultBadArgument : player.set_engine(*param);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_RegCallbackEx(uint32_t pbHandle, uint32_t* tag,
                                               IZAV_PB_CTRL_EVENT_FCT callback) {
  return with_player("RegCallbackEx", pbHandle,
                     [&](Player& player) { return player.register_callback(tag, callback); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetHttpProxy(uint32_t pbHandle, const char* proxy) {
  return with_player("SetHttpProxy", pbHandle,
                     [&](Player& player) { return player.set_proxy(proxy); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_CustomizeHttpReqHdr(uint32_t pbHandle, const char* line) {
  return with_player("CustomizeHttpReqHdr", pbHandle,
                     [&](Player& player) { return player.add_header(line); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_HttpsAuthenticateServer(uint32_t pbHandle,
                                                         const IZAV_DASH_PB_HTTPS_AUTH_T* auth) {
  return with_player("HttpsAuthenticateServer", pbHandle, [&](Player& player) {
    return auth == nullptr ? zavpb::kResultBadArgument : player.set_ca_file(auth->pu1CaFile);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_PlayEx(uint32_t pbHandle, uint32_t startMs, uint8_t* mode) {
  return with_player("PlayEx", pbHandle, [&](Player& player) {
    return player.play(startMs, mode != nullptr && *mode != 0);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Set_Stream_Flag(uint32_t pbHandle, uint32_t flags) {
  return with_player("Set_Stream_Flag", pbHandle,
                     [&](Player& player) { return player.set_stream_flags(flags); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Play_PreBuffer_Strm(uint32_t pbHandle) {
  return with_player("Play_PreBuffer_Strm", pbHandle,
                     [&](Player& player) { return player.play_prebuffered(); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Resume_Restore_Strm(uint32_t pbHandle) {
  return with_player("Resume_Restore_Strm", pbHandle,
                     [&](Player& player) { return player.restore_streams(); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Pause(uint32_t pbHandle) {
  return with_player("Pause", pbHandle, [&](Player& player) { return player.pause(); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Pause_Destroy_Strm(uint32_t pbHandle) {
  return with_player("Pause_Destroy_Strm", pbHandle,
                     [&](Player& player) { return player.destroy_streams(); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Stop(uint32_t pbHandle) {
  return with_player("Stop", pbHandle, [&](Player& player) { return player.stop(); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_TimeSeek64(uint32_t pbHandle, uint64_t positionMs) {
  return with_player("TimeSeek64", pbHandle,
                     [&](Player& player) { return player.seek(positionMs); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_TimeSeek64Ex(uint32_t pbHandle, uint64_t positionMs,
                                              uint8_t* mode) {
  (void)mode;
  return with_player("TimeSeek64Ex", pbHandle,
                     [&](Player& player) { return player.seek(positionMs); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetSpeed(uint32_t pbHandle, uint32_t speed) {
  return with_player("SetSpeed", pbHandle, [&](Player& player) { return player.set_speed(speed); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_DASH_Set(uint32_t pbHandle, uint32_t code) {
  return with_player("DASH_Set", pbHandle, [&](Player& player) {
    zavpb::record_drm_call("DASH_Set", pbHandle, code);
    return player.dash_set(code);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Set(uint32_t pbHandle, uint32_t type, void* value,
                                     uint32_t* size) {
  return with_player("Set", pbHandle, [&](Player& player) {
    return size == nullptr ? zavpb::kResultBadArgument : player.set_item(type, value, *size);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_Get(uint32_t pbHandle, uint32_t item, void* value, uint32_t size) {
  return with_player("Get", pbHandle,
                     [&](Player& player) { return player.get_item(item, value, size); });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetEncryptInfo(uint32_t pbHandle, void* info) {
  return with_player("SetEncryptInfo", pbHandle, [&](Player& player) {
    if (info != nullptr) {
      const auto* record = static_cast<const IZAV_PB_CTRL_ENCRYPT_INFO_T*>(info);
      zavpb::record_drm_call("SetEncryptInfo", pbHandle, record->eEncryptMode, record);
    }
    return info == nullptr ? zavpb::kResultBadArgument
                           : player.set_item(zavpb::kEncryptInfoItem, info,
                                             sizeof(IZAV_PB_CTRL_ENCRYPT_INFO_T));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetDrmHandle(uint32_t pbHandle, uint32_t drmInstance) {
  return with_player("SetDrmHandle", pbHandle, [&](Player& player) {
    zavpb::record_drm_call("SetDrmHandle", pbHandle, drmInstance);
    return player.set_item(zavpb::kDrmHandleItem, &drmInstance, sizeof(drmInstance));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetDisplayRectangleEx(uint32_t pbHandle,
                                                       const IZAV_PB_CTRL_RECT_T* first,
                                                       const IZAV_PB_CTRL_RECT_T* second) {
  return with_player("SetDisplayRectangleEx", pbHandle, [&](Player& player) {
    if (first == nullptr || second == nullptr) return zavpb::kResultBadArgument;
    const IZAV_PB_CTRL_RECT_T both[2] = {*first, *second};
    return player.set_item(zavpb::kRectangleItem, both, sizeof(both));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetExtraInfo(uint32_t pbHandle,
                                              const IZAV_PB_CTRL_EXTRA_INFO_T* info) {
  return with_player("SetExtraInfo", pbHandle, [&](Player& player) {
    return info == nullptr ? zavpb::kResultBadArgument
                           : player.set_item(zavpb::kExtraInfoItem, info, sizeof(*info));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetState(uint32_t pbHandle, uint32_t* state) {
  return with_player("GetState", pbHandle, [&](Player& player) {
    if (state == nullptr) return zavpb::kResultBadArgument;
    *state = player.state();
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_RegSpCallback(uint32_t pbHandle, uint32_t arg,
                                               IZAV_PB_CTRL_SUBTITLE_FCT callback) {
  (void)arg;
  return with_player("RegSpCallback", pbHandle, [&](Player&) {
    return callback == nullptr ? zavpb::kResultBadArgument : zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_RegEMEDrmCallback(uint32_t pbHandle, uint32_t arg, uint32_t* tag,
                                                   IZAV_PB_CTRL_EME_FCT callback) {
  (void)arg;
  (void)tag;
  return with_player("RegEMEDrmCallback", pbHandle, [&](Player&) {
    return callback == nullptr ? zavpb::kResultBadArgument : zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SpDataRelease(uint32_t pbHandle, uint32_t kind, uintptr_t data) {
  (void)data;
  return with_player("SpDataRelease", pbHandle, [&](Player&) {
    const bool known = kind >= zavpb::kSpDataKindFirst && kind <= zavpb::kSpDataKindLast;
    return known ? zavpb::kResultOk : zavpb::kResultBadArgument;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetAudTrack(uint32_t pbHandle, uint16_t track) {
  return with_player("SetAudTrack", pbHandle, [&](Player& player) {
    return player.set_track(IZAV_PB_CTRL_STREAM_AUDIO, track);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetVidTrack(uint32_t pbHandle, uint16_t track) {
  return with_player("SetVidTrack", pbHandle, [&](Player& player) {
    return player.set_track(IZAV_PB_CTRL_STREAM_VIDEO, track);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetSubtitleShowHide(uint32_t pbHandle, uint8_t show) {
  return with_player("SetSubtitleShowHide", pbHandle, [&](Player& player) {
    return player.set_item(zavpb::kSubtitleShownItem, &show, sizeof(show));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetMediaInfo(uint32_t pbHandle, IZAV_PB_CTRL_MEDIA_INFO_T* info) {
  return with_player("GetMediaInfo", pbHandle, [&](Player& player) {
    if (info == nullptr) return zavpb::kResultBadArgument;
    *info = player.media_info();
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetBufferStatus(uint32_t pbHandle,
                                                 IZAV_PB_CTRL_BUFFER_STATUS_T* status,
                                                 uint32_t flags,
                                                 IZAV_PB_CTRL_BUFFER_STATUS_T* status2) {
  (void)flags;
  return with_player("GetBufferStatus", pbHandle, [&](Player& player) {
    if (status == nullptr && status2 == nullptr) return zavpb::kResultBadArgument;
    const IZAV_PB_CTRL_BUFFER_STATUS_T now = player.buffer_status();
    if (status != nullptr) *status = now;
    if (status2 != nullptr) *status2 = now;
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetBufferFullness(uint32_t pbHandle, uint32_t* percent) {
  return with_player("GetBufferFullness", pbHandle, [&](Player& player) {
    if (percent == nullptr) return zavpb::kResultBadArgument;
    const IZAV_PB_CTRL_BUFFER_STATUS_T now = player.buffer_status();
    const uint64_t buffered = now.u4VideoMs != 0 ? now.u4VideoMs : now.u4AudioMs;
    *percent = static_cast<uint32_t>(std::min<uint64_t>(buffered * 100 / now.u4CapacityMs, 100));
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetCurrentPosWithJiffies64(uint32_t pbHandle, uint64_t* positionMs,
                                                            uint64_t* second, uint32_t jiffies[4]) {
  return with_player("GetCurrentPosWithJiffies64", pbHandle, [&](Player& player) {
    if (positionMs == nullptr) return zavpb::kResultBadArgument;
    *positionMs = player.position_ms();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const uint64_t now_ms = static_cast<uint64_t>(now);
    if (second != nullptr) *second = now_ms;
    if (jiffies != nullptr) {
      jiffies[0] = static_cast<uint32_t>(now_ms);
      jiffies[1] = static_cast<uint32_t>(now_ms >> 32);
      jiffies[2] = jiffies[3] = 0;
    }
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetAudTrackInfoEx(uint32_t pbHandle, int32_t track,
                                                   IZAV_PB_CTRL_AUD_TRACK_INFO_T* info) {
  return with_player("GetAudTrackInfoEx", pbHandle, [&](Player& player) {
    if (info == nullptr || track < 0) return zavpb::kResultBadArgument;
    const IZAV_PB_CTRL_MEDIA_INFO_T media = player.media_info();
    *info = IZAV_PB_CTRL_AUD_TRACK_INFO_T{};
    info->u4Track = static_cast<uint32_t>(track);
    info->u4Bitrate = media.u4AudioBitrate;
    player.get_item(IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY, info->au1EntryKey, sizeof(info->au1EntryKey));
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetCurAudTrackInfoEx(uint32_t pbHandle,
                                                      IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T* info) {
  return with_player("GetCurAudTrackInfoEx", pbHandle, [&](Player& player) {
    if (info == nullptr) return zavpb::kResultBadArgument;
    *info = IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T{};
    info->u4Bitrate = player.media_info().u4AudioBitrate;
    info->u4TrackIndex = player.audio_track();
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_GetVidTrackInfoEx(uint32_t pbHandle,
                                                   IZAV_PB_CTRL_VID_TRACK_INFO_T* info) {
  return with_player("GetVidTrackInfoEx", pbHandle, [&](Player& player) {
    if (info == nullptr) return zavpb::kResultBadArgument;
    *info = player.video_info();
    return zavpb::kResultOk;
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetAc4Attr(uint32_t pbHandle,
                                            const IZAV_PB_CTRL_AC4_ATTR_T* attr) {
  return with_player("SetAc4Attr", pbHandle, [&](Player& player) {
    return attr == nullptr ? zavpb::kResultBadArgument
                           : player.set_item(zavpb::kAc4AttrItem, attr, sizeof(*attr));
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetMpeghAction(uint32_t pbHandle, const char* action,
                                                uint32_t size) {
  return with_player("SetMpeghAction", pbHandle, [&](Player& player) {
    return action == nullptr ? zavpb::kResultBadArgument
                             : player.set_item(zavpb::kMpeghActionItem, action, size);
  });
}

ZAVPB_EXPORT int32_t IZavPb_Ctrl_SetMultiStreamInfo(uint32_t pbHandle,
                                                    const IZAV_PB_CTRL_MULTI_STREAM_INFO_T* info) {
  return with_player("SetMultiStreamInfo", pbHandle, [&](Player& player) {
    return info == nullptr ? zavpb::kResultBadArgument : player.set_audio_streams(*info);
  });
}
