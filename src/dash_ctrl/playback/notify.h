// Application notification and the look-up of a playback by its player back-end handle.
#pragma once

#include <cstdint>

extern "C" {

// Calls the playback's event callback with its tag, without the controller mutex, which the
// caller must not hold. Nothing happens for a handle of 4 or more or a playback without callback.
void DashPb_Notify_App(uint32_t event, uint64_t data, uint32_t handle);

// The playback whose back-end handle is `pbHandle`, among claimed records of non-zero status.
// The caller presets `*handle` to -1 and holds the controller mutex. 0 found, else -1.
int32_t DashPb_getHandleByPbHandle(uint32_t pbHandle, uint32_t* handle);
}
