// The refresh of one live playback's MPD, with the deferred open of a live MPD that had no
// content when it was opened.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"

namespace zavdash {

// Downloads the MPD again, resolves its on-load xlinks, updates the table and brings the
// playback, its clock, its live record, the application and the back-end up to date. Entered on
// the live refresh thread with the controller mutex held through `lock`; the download, the time
// request, back-end calls and notifications run with it released, and a playback released or
// replaced meanwhile is left alone. `now_s` is the handle clock when the record was found due.
// Returns with the mutex held or not, as `lock` says.
void refresh_live_playback(uint32_t handle, uint64_t now_s, ControllerLock& lock);

}  // namespace zavdash
