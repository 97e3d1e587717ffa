// The player event callback, DashPb_Ctrl_Callback (declared in player_callbacks.h): one handler
// per back-end event, looked up in a table. A handler updates the playback's flags, hands slow work
// to the control thread as module messages and tells the application through its callback.
//
// Locking: the callback takes the controller mutex for every record access and releases it around
// every message post, notification and back-end call; after taking it again it checks the
// playback's generation before going on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/player_events_window.h"

namespace zavdash {

// Each of a playback's in-band message lists holds at most this many messages; messages already
// due that nobody took make room first, and beyond that new ones are dropped.
inline constexpr size_t kInbandMessagesPerList = 64;

// One event for one playback, with the controller mutex held.
struct EventCall {
  ControllerLock& lock;
  PlaybackTicket ticket;
  uint32_t event;
  uint64_t datum;

  dash_ctrl_handle& playback() const { return playback_of(ticket); }
  // The back-end's record whose address the datum carries, valid during the call; null for 0.
  template <typename Record>
  const Record* record() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the datum is the record's address.
    return reinterpret_cast<const Record*>(static_cast<uintptr_t>(datum));
  }
  bool current() const { return ticket_current(ticket); }
  // Both step out of the mutex; afterwards check current().
  bool post(int32_t id) { return post_unlocked(lock, ticket, id); }
  void notify(uint32_t app_event, uint64_t app_datum) {
    notify_unlocked(lock, ticket, app_event, app_datum);
  }
};

// The in-band event message handler (its own file): copies, files and forwards one emsg box.
int32_t on_emsg_info(EventCall& call);

}  // namespace zavdash
