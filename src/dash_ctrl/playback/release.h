// The one routine that ends a playback: every path that gives a playback up (Close, a failed or
// cancelled opening, a refused registration, a torn-down playback) goes through it.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_state.h"

namespace zavdash {

// Releases everything the playback owns and frees its record: the player back-end (closed
// without the controller mutex, never from inside one of its own callbacks), the segment table,
// the parser instance, the in-band event lists, the live refresh record and the period ids noted
// for it, the DRM record, the HTTP and TLS strings, and the record itself, whose generation is
// raised so that late results and queued messages of the former playback are dropped. Called with
// the controller mutex held; returns with it held, though it may have opened it around the back-end
// close.
//
// The DRM record is reset first, which ends any wait for the DRM agent; an agent instance that the
// module opened is closed in the same window as the back-end, never under the mutex. The fetcher
// slot's downloads are stopped and its cookie is forgotten, so the next playback of the handle
// starts without the former server's cookie.
//
// On a back-end callback thread, and on the control thread (whose queue the player's threads may
// be waiting to post into while the close waits for them), the close is handed to a closing
// thread of its own and the record is freed at once; the slot is not given out again until that
// close is done (close_pending). When no closing thread can be started, the control thread closes
// in place; a back-end callback cannot, and keeps the record for a later Close. A release that
// finds another one running, or a free record, does nothing. False when the back-end refused to
// close or the record was kept: it then keeps its status and callbacks, so that Close can be tried
// again.
bool release_playback(uint32_t handle, const char* function);

// True while a release is closing a back-end, in place or on a closing thread. Under the mutex.
// Closing threads that are done are joined first: once it answers false, every closing thread has
// exited.
bool playback_releases_running();

// Joins every closing thread not joined yet, waiting for any that is still closing; a hand-over
// and playback_releases_running already join those that are done. Called without the mutex, when
// nothing can hand a close over any more: Terminate calls it once the control thread has ended.
void join_closing_threads();

// True while the former player of the slot is still being closed by a closing thread: Open does
// not claim the slot meanwhile. Under the mutex.
bool close_pending(uint32_t handle);

// Resets the playback's DRM record, which cancels its DRM work (a queued job, a wait for the
// agent), without calling the agent: an instance that the module opened stays in the record for
// the release to close. Under the mutex.
void cancel_drm_work_of(uint32_t handle, dash_ctrl_handle& playback);

// Marks the calling thread as running one of the back-end's callbacks for the scope; the module's
// callbacks given to the back-end open one at their entry.
class BackEndCallbackScope {
 public:
  BackEndCallbackScope();
  ~BackEndCallbackScope();
  BackEndCallbackScope(const BackEndCallbackScope&) = delete;
  BackEndCallbackScope& operator=(const BackEndCallbackScope&) = delete;
};

// True on a thread inside a BackEndCallbackScope.
bool in_back_end_callback();

}  // namespace zavdash
