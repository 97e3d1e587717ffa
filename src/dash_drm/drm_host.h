// What the DRM side needs of the control side that hosts it. The control side defines these
// against its controller state; the DRM side sees no controller header.
//
// The controller mutex is taken through lock/unlock only, never held across an agent call or a
// message post, and never taken while the DRM thread's own mutex or the flow mutex is held.
#pragma once

#include <cstdint>

#include "dash_drm/drm_record.h"

namespace zavdash::drm_host {

// Takes and releases the controller mutex on behalf of `function`.
void lock(const char* function);
void unlock(const char* function);

// A playback as the DRM side sees it, valid while the controller mutex is held.
struct PlaybackDrm {
  IZavDashPb_Drm_INFO_T* record;
  char* mpd_url;  // 1024 bytes
  uint32_t generation;
};

// With the controller mutex held: false when the handle names no playback in use (or one that is
// being released); else the playback's record, URL buffer and generation.
bool playback_drm(uint32_t handle, PlaybackDrm* out);

// Posts the DRM thread's answer for `handle` to the control thread: DASH_CTRL_SETENCRYPTINFO after
// a licence flow, DASH_CTRL_NO_DRM_MSG when none was needed. Without the controller mutex; true
// when queued.
bool post_answer(uint32_t handle, bool licence_flow);
// Posts DASH_CTRL_OPEN_DRM_FLOW_MSG: the licence flow that the opening of `handle` waits for has
// run. Without the controller mutex; true when queued.
bool post_opening_answer(uint32_t handle);

// Holds the controller mutex for a scope.
class Lock {
 public:
  explicit Lock(const char* function) : function_(function) { lock(function_); }
  ~Lock() { unlock(function_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  const char* function_;
};

}  // namespace zavdash::drm_host
