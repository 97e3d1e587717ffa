// The control thread's handlers of the DRM thread's two answers: the keys of a licence flow are
// handed to the playback's player back-end, which is then told to push down its buffered data.
// Run on the control thread with the controller mutex not held.
//
// Also what every hand-over of keys shares, whichever thread makes it: the keys taken out of the
// record for a back-end call made without the mutex, and the clean-up of a playback whose keys
// cannot be used.
#pragma once

#include <cstdint>

#include "dash_ctrl/playback/playback_access.h"
#include "dash_drm/drm_record.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// DASH_CTRL_SETENCRYPTINFO: the handle's licence flow has ended.
void handle_encrypt_info_message(uint32_t handle);
// DASH_CTRL_NO_DRM_MSG: the handle needed no licence flow.
void handle_no_drm_message(uint32_t handle);

// Encrypt information taken out of a playback's record, together with the content-id copies that
// it points to: the back-end copies them during its call, and a Close meanwhile cannot free them
// under it. They are freed with this object.
class TakenKeys {
 public:
  TakenKeys() = default;
  ~TakenKeys();
  TakenKeys(const TakenKeys&) = delete;
  TakenKeys& operator=(const TakenKeys&) = delete;

  // Under the controller mutex: moves the record's encrypt information here and leaves the
  // record's cleared, as the back-end will hold its own copy.
  void take_from(IZavDashPb_Drm_INFO_T& drm);

  IZAV_PB_CTRL_ENCRYPT_INFO_T info{};

 private:
  char* content_ids_[IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT] = {};
};

// A protected playback whose keys cannot be used: its segment table, TLS settings, HTTP strings,
// live refresh and (with `release_drm`) DRM record go; its status, slot and player stay, and the
// application closes it on the event it was given. Nothing when the ticket's playback is gone.
// Without the controller mutex.
void give_up_protected_content(const PlaybackTicket& ticket, bool release_drm);

}  // namespace zavdash
