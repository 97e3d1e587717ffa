// What both back-end callbacks (the event callback and the entry provider) do when they step out
// of the controller mutex: post a module message or notify the application, then take the mutex
// again and make sure the playback they were serving is still the same one.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/playback/playback_access.h"

namespace zavdash {

// True, with the controller mutex held, while the ticket's playback has been neither released
// nor replaced.
bool ticket_current(const PlaybackTicket& ticket);
dash_ctrl_handle& playback_of(const PlaybackTicket& ticket);

// Releases `lock`, posts message `id` for the ticket's handle (the once-only messages through
// post_once), and takes `lock` again. False when the message could not be queued.
bool post_unlocked(ControllerLock& lock, const PlaybackTicket& ticket, int32_t id);
// Releases `lock`, notifies the application and takes `lock` again.
void notify_unlocked(ControllerLock& lock, const PlaybackTicket& ticket, uint32_t event,
                     uint64_t datum);

}  // namespace zavdash
