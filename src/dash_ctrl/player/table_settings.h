// What the control side gives a playback's table beside the MPD: the DASH type with the dynamic
// flag, and the MPD anchor of the open options. A table that an update installs starts without
// them, so whoever installs one gives them again.
//
// Both run under the controller mutex, on a handle whose table is installed.
#pragma once

#include <cstdint>

namespace zavdash {

// The anchor block of the handle's open options, as the table takes it: the time flag and the
// time in ms when the block is present, none otherwise.
void apply_mpd_anchor(uint32_t handle);

// After an update: the DASH type (the types 0 and 1 only) with the playback's dynamic flag, and
// the anchor when the open options carry one.
void renew_table_settings(uint32_t handle);

}  // namespace zavdash
