/*
 * Carries events from the module and the player back-end to the application's callbacks. Each path
 * copies the callback, and the tag where it is passed on, under the controller mutex and calls the
 * application after releasing it. Back-end callbacks first translate the back-end's handle into
 * the module's and drop events that no open playback matches.
 */
#include "dash_ctrl/playback/notify.h"

#include <limits>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/playback/release.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoHandle = std::numeric_limits<uint32_t>::max();
constexpr int32_t kFound = 0;
constexpr int32_t kNotFound = -1;
constexpr int32_t kSubtitleEventPassedOn = -401;

// Indexed by the back-end's subtitle event minus 1.
constexpr uint32_t kSubtitleEvents[] = {1, 2, 3, 4, 5};
constexpr uint32_t kUnknownSubtitleEvent = 0;

constexpr uint32_t kEmeLicenceRequest = 0x101F;
constexpr uint32_t kEmeKeyStatus = 0x1020;
constexpr uint32_t kEmeKindLicenceRequest = 1;
constexpr uint32_t kEmeKindKeyStatus = 2;
constexpr uint32_t kEmeKindOther = 0;

uint32_t map_eme_event(uint32_t event) {
  if (event == kEmeLicenceRequest) return kEmeKindLicenceRequest;
  if (event == kEmeKeyStatus) return kEmeKindKeyStatus;
  return kEmeKindOther;
}

// A back-end handle of 0 stands for none, so it matches no record, even one whose own field is
// still 0.
bool serves_player(const dash_ctrl_handle& playback, uint32_t pb_handle) {
  return playback.hanle_used != 0 && playback.hanle_status != kStatusFree &&
         playback.pbHandle != 0 && playback.pbHandle == pb_handle;
}

}  // namespace

uint32_t map_subtitle_event(uint32_t event) {
  // Zero is ruled out first, because event - 1 would wrap around. Event 5 reads index 4; event 6
  // is past the table and maps to 0.
  if (event == 0 || event > sizeof(kSubtitleEvents) / sizeof(kSubtitleEvents[0]))
    return kUnknownSubtitleEvent;
  return kSubtitleEvents[event - 1];
}

}  // namespace zavdash

extern "C" {

void DashPb_Notify_App(uint32_t event, uint64_t data, uint32_t handle) {
  // Checked before locking: releasing a lock taken here would not free the mutex that the caller
  // holds, and the callback would run under it.
  if (zavdash::controller_held_by_this_thread()) {
    DASH_LOG_ERROR("notify with the controller mutex held, event %u dropped\n", event);
    return;
  }
  IZAV_DASH_PB_NOTIFY_CB callback = nullptr;
  uint32_t tag = 0;
  {
    const zavdash::ControllerLock lock(__func__);
    if (IZavDashPb_Invalid_Handle(handle) != 0) return;
    callback = g_dash_ctrl.handles[handle].notify_cb;
    tag = g_dash_ctrl.handles[handle].tag;
  }
  if (callback != nullptr) callback(handle, event, tag, data);
}

// Under the mutex, with `*handle` set to kNoHandle by the caller: it is written only on a match,
// and the result is read from whether it still holds that value.
int32_t DashPb_getHandleByPbHandle(uint32_t pbHandle, uint32_t* handle) {
  if (handle == nullptr) return zavdash::kNotFound;
  for (uint32_t index = 0; index < zavdash::kHandleCount; ++index) {
    if (zavdash::serves_player(g_dash_ctrl.handles[index], pbHandle)) {
      *handle = index;
      break;
    }
  }
  return *handle == zavdash::kNoHandle ? zavdash::kNotFound : zavdash::kFound;
}

int32_t DashPb_Sp_Callback(uint32_t pbHandle, uint32_t event, uintptr_t data1, uintptr_t data2) {
  const zavdash::BackEndCallbackScope scope;
  uint32_t handle = zavdash::kNoHandle;
  IZAV_DASH_PB_SUBTITLE_CB callback = nullptr;
  {
    const zavdash::ControllerLock lock(__func__);
    if (DashPb_getHandleByPbHandle(pbHandle, &handle) != zavdash::kFound) return zavdash::kNotFound;
    callback = g_dash_ctrl.handles[handle].subtitle_cb;
  }
  if (callback != nullptr) callback(handle, zavdash::map_subtitle_event(event), data1, data2);
  // Returned for a matched playback even when it has no subtitle callback; only an unmatched
  // back-end handle gives -1.
  return zavdash::kSubtitleEventPassedOn;
}

void DashPb_EMEDrm_Callback(uint32_t pbHandle, uint32_t event, uintptr_t data1, uintptr_t data2) {
  const zavdash::BackEndCallbackScope scope;
  uint32_t handle = zavdash::kNoHandle;
  IZAV_DASH_PB_EME_CB callback = nullptr;
  uint32_t tag = 0;
  {
    const zavdash::ControllerLock lock(__func__);
    if (DashPb_getHandleByPbHandle(pbHandle, &handle) != zavdash::kFound) return;
    callback = g_dash_ctrl.handles[handle].eme_cb;
    tag = g_dash_ctrl.handles[handle].tag;
  }
  if (callback != nullptr) callback(handle, zavdash::map_eme_event(event), tag, data1, data2);
}
}
