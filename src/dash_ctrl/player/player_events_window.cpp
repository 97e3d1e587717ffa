/*
 * Steps out of a held controller lock for one post or one application notification. Neither helper
 * tests the ticket after taking the lock again, so the caller calls ticket_current before it
 * touches the record that playback_of gives.
 */
#include "dash_ctrl/player/player_events_window.h"

#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/player/control_thread.h"
#include "runtime/message_queue.h"

namespace zavdash {
namespace {

// The messages that a position report would otherwise pile up in the queue.
bool posted_once_only(int32_t id) {
  return id == DASH_CTRL_SEEK_RANGE_MSG || id == DASH_CTRL_STREAMEVENT_CHECK_MSG;
}

bool post(uint32_t handle, int32_t id) {
  return posted_once_only(id) ? post_once(handle, id) : post_message(handle, id);
}

}  // namespace

// The slot number alone is not enough, because another playback may take the same slot: a ticket
// of generation 4 fails once the record shows 5.
bool ticket_current(const PlaybackTicket& ticket) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[ticket.handle];
  return playback.generation == ticket.generation && playback.hanle_used != 0 &&
         playback.hanle_status != kStatusFree;
}

dash_ctrl_handle& playback_of(const PlaybackTicket& ticket) {
  return g_dash_ctrl.handles[ticket.handle];
}

// A true result speaks of the queue only, not of the ticket.
bool post_unlocked(ControllerLock& lock, const PlaybackTicket& ticket, int32_t id) {
  lock.release();
  const bool posted = post(ticket.handle, id);
  lock.reacquire();
  return posted;
}

void notify_unlocked(ControllerLock& lock, const PlaybackTicket& ticket, uint32_t event,
                     uint64_t datum) {
  lock.release();
  DashPb_Notify_App(event, datum, ticket.handle);
  lock.reacquire();
}

}  // namespace zavdash
