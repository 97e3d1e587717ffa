// The control thread's handlers of the DRM thread's two answers: the keys of a licence flow are
// handed to the playback's player back-end, which is then told to push down its buffered data.
// Run on the control thread with the controller mutex not held.
#pragma once

#include <cstdint>

namespace zavdash {

// DASH_CTRL_SETENCRYPTINFO: the handle's licence flow has ended.
void handle_encrypt_info_message(uint32_t handle);
// DASH_CTRL_NO_DRM_MSG: the handle needed no licence flow.
void handle_no_drm_message(uint32_t handle);

}  // namespace zavdash
