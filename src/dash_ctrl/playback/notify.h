// Application notification, the look-up of a playback by its player back-end handle, and the
// subtitle and EME trampolines that the module registers with the back-end.
#pragma once

#include <cstdint>

extern "C" {

// Calls the playback's event callback with its tag, without the controller mutex, which the
// caller must not hold. Nothing happens for a handle of 4 or more or a playback without callback.
void DashPb_Notify_App(uint32_t event, uint64_t data, uint32_t handle);

// The playback whose back-end handle is `pbHandle`, among claimed records of non-zero status.
// The caller presets `*handle` to -1 and holds the controller mutex. 0 found, else -1.
int32_t DashPb_getHandleByPbHandle(uint32_t pbHandle, uint32_t* handle);

// The back-end's subtitle events, passed to the playback's subtitle callback with the event
// mapped: 1 to 5 stay, others become 0. -1 when no playback owns `pbHandle`, else -401.
int32_t DashPb_Sp_Callback(uint32_t pbHandle, uint32_t event, uintptr_t data1, uintptr_t data2);
// The back-end's EME events, passed to the playback's EME callback with its tag as kind 1
// (0x101F), 2 (0x1020) or 0.
void DashPb_EMEDrm_Callback(uint32_t pbHandle, uint32_t event, uintptr_t data1, uintptr_t data2);
}

namespace zavdash {

// The subtitle event mapping, shared with the subtitle data release.
uint32_t map_subtitle_event(uint32_t event);

}  // namespace zavdash
