// The steps that the refresh and the deferred open share. Each is entered on the live refresh
// thread with the controller mutex held through `lock` and returns with it held unless it says
// otherwise; a step that opened the lock checks the playback's generation after taking it again.
#pragma once

#include <cstdint>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "runtime/clock.h"

namespace zavdash {

// The back-end's notices of the refresh.
inline constexpr uint32_t kDashSetDynamic = 4;
inline constexpr uint32_t kDashSetStatic = 5;
inline constexpr uint32_t kDashSetRefreshed = 6;
inline constexpr uint32_t kDashSetAudioRate = 8;

struct RefreshJob {
  uint32_t handle = 0;
  uint32_t generation = 0;
  uint64_t now_s = 0;  // the handle clock when the record fell due; the new `last_update`
  bool same_playback() const;
};

RefreshJob refresh_job_of(uint32_t handle, uint64_t now_s);

// Downloads the MPD from `mpd_url` into `mpd_file`, without the mutex, on copies of the URL and
// HTTP strings. A slot busy with another transfer of the playback is tried again. False when the
// download failed or the playback went away (see same_playback).
bool download_again(RefreshJob& job, ControllerLock& lock);

// Gives the playback up with event 101 (`reason`), the "Open fail!!" line and the one release.
// Returns false with the mutex released.
bool fail_playback(RefreshJob& job, ControllerLock& lock, uint32_t reason);
// The same without the line, for the failures that have their own. The event comes before the
// release either way: from the release on, the application's callback is no longer called.
bool give_up_playback(RefreshJob& job, ControllerLock& lock, uint32_t reason);
// A failed licence flow: event 101 with the flow's result where the application knows it.
bool fail_licence_flow(RefreshJob& job, ControllerLock& lock, uint32_t result);
// Hands the encrypt information and the agent instance to the back-end when the record holds
// any, unless the answer of a DRM thread's flow waits for the control thread, which hands it over
// itself.
// Protection signalled without key information fails the playback, unless keys were handed over
// before: those stay, and so does `is_EncryptSet`.
bool hand_encryption_again(RefreshJob& job, ControllerLock& lock);

// The time of the UTC timing source and the raw clock at its answer, fetched without the mutex;
// false when the request failed, and the clock is then to be kept.
bool fetch_source_anchor(uint32_t handle, const char* url, uint8_t head_request,
                         ClockAnchor& anchor);
// Anchors the handle's clock to what fetch_source_anchor found. Under the mutex, once the
// playback is known to be the one the time was fetched for.
void publish_source_anchor(uint32_t handle, const ClockAnchor& anchor);

// Milliseconds as a double, truncated into u64 and clamped.
uint64_t truncated_ms(double ms);

// From the clock on: dynamic or static handling, event streams, completion.
void finish_refresh(RefreshJob& job, ControllerLock& lock, uint32_t dynamic);

}  // namespace zavdash
