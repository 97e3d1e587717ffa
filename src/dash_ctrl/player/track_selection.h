// The tracks that a playback starts with, chosen once its table is built and before its player
// back-end exists: either the MPD anchor of the open options or, when there is none, the
// browser presets with the preferred language and the impairment flags. The two never mix.
#pragma once

#include <cstdint>

extern "C" {

// Records the choice in the handle's track-index record. With the controller mutex held; the
// handle is valid and has a table.
void DashPb_Set_TrackInfo(uint32_t handle);

// Hands the audio components of a preselection (at most three adaptation-set indices, -1 where
// none) to the playback's player back-end. Without the controller mutex: the back-end handle is
// read under it.
void DashPb_SetAudioPreInfoToLorq(uint32_t handle, uint32_t count, const int32_t indices[3]);
}
