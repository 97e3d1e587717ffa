// The live refresh thread "Dash_Dynamic" and the live time functions that the rest of the
// control side reads.
#pragma once

#include <cstdint>

extern "C" {

// Body of the live refresh thread, created by the control thread. Ends when it finds
// `live_thread_exit` set: clears it and `live_thread`, posts `ctrl_sem` last.
void* DashPb_Dynamic_Thread_Main(void* argument);

// The live seek window in ms; all ones for none. Called with the controller mutex held.
uint64_t DashPb_getSeekStartTime(uint32_t handle);
uint64_t DashPb_getSeekEndTime(uint32_t handle);

// The current period, adaptation-set and representation numbers of stream type `type` (2 video,
// 3 audio, 4 subtitle); 0, 0, 0 when there are none. 1 when the three were written; 0 when the
// back-end has no entry playing yet (or the handle or an output is missing), which leaves them as
// they were. Called without the controller mutex.
uint32_t DashPb_getCurrentID(uint32_t handle, uint32_t status, uint32_t type, uint32_t* period,
                             uint32_t* adaptationSet, uint32_t* representation);

// Resolves the on-load xlinks of the handle's MPD file until none is left, within a bound of
// cycles. Without the controller mutex, which it takes around the listing and the merge; the
// downloads use copies of the playback's URL and HTTP strings. 0 done, 1 failed.
uint32_t DashPb_Xlink_OnLoad_check(uint32_t handle);
}

extern "C" {
// Stores `timeS` (handle clock, s) as the handle's last refresh. Takes the controller mutex.
// 0, 2 module not initialised, 4 invalid handle.
uint32_t DashPb_SetUpdateTime(uint32_t handle, uint64_t timeS);
}
