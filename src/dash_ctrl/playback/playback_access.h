// Taking a playback again after a window in the controller mutex, and the record's clean state.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"

namespace zavdash {

// A playback as an operation saw it before it opened a window in the mutex.
struct PlaybackTicket {
  uint32_t handle;
  uint32_t generation;
};

// Under the mutex.
inline PlaybackTicket ticket_of(uint32_t handle) {
  return {handle, g_dash_ctrl.handles[handle].generation};
}

// The same playback still holds the record and no release has begun on it. Under the mutex.
inline bool still_current(const PlaybackTicket& ticket) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[ticket.handle];
  return playback.hanle_used != 0 && playback.releasing == 0 &&
         playback.generation == ticket.generation;
}

// Takes the mutex, applies `change` to the record when the ticket's playback still holds it, and
// releases the mutex. True when applied.
template <typename Change>
bool update_playback(const PlaybackTicket& ticket, const char* function, Change&& change) {
  const ControllerLock lock(function);
  if (!still_current(ticket)) return false;
  change(g_dash_ctrl.handles[ticket.handle]);
  return true;
}

// A status written after a back-end call must not overwrite a stop requested or carried out, nor
// a close, that happened during the call: true unless the status moved from `before` to one of
// those.
inline bool may_write_status(const dash_ctrl_handle& playback, uint32_t before) {
  const uint32_t now = playback.hanle_status;
  if (now == before) return true;
  return now != kStatusFree && now != kStatusStopRequested && now != kStatusStopped;
}

// Clears the record as a free slot holds it: everything zero but the presets of -1 and a tag
// that names no handle; the generation is raised. Under the mutex.
void clear_playback_record(dash_ctrl_handle& playback);

// The seek, pause and first-play state that both an opening and a stop start from: no seek under
// way, not paused, the next play the first. Under the mutex.
void reset_seek_and_pause(dash_ctrl_handle& playback);

// Frees the playback's saved in-band event messages and empties their lists. Under the mutex.
void free_inband_lists(dash_ctrl_handle& playback);

// A seek elsewhere than where the streams ended: every stream that an in-band message ended plays
// again, with one line in `function`'s name for each. Under the mutex.
void clear_inband_ends(uint32_t handle, const char* function);

// The period, adaptation-set and representation numbers of a segment entry.
struct EntryIds {
  uint32_t period = 0;
  uint32_t set = 0;
  uint32_t representation = 0;
};

// The current ids of `stream_type` (all 0 when the back-end has none), read with `lock` opened
// around the query; the caller checks its ticket afterwards. Under `lock` on entry and return.
EntryIds read_current_ids(uint32_t handle, uint32_t stream_type, ControllerLock& lock);

}  // namespace zavdash
