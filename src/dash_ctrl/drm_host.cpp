// The control side as the DRM side's host: its controller mutex, the playbacks' DRM records and
// the module message post.
#include "dash_drm/drm_host.h"

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "runtime/message_queue.h"

namespace zavdash::drm_host {
namespace {

constexpr uint32_t kQueueId = 0;
constexpr int32_t kPosted = 0;

bool post(int32_t id, uint32_t handle) {
  const IZavDashPb_MSG_T message{id, handle};
  return IZavDashPb_MSGSND(kQueueId, &message) == kPosted;
}

}  // namespace

void lock(const char* function) { lock_controller(function); }
void unlock(const char* function) { unlock_controller(function); }

bool playback_drm(uint32_t handle, PlaybackDrm* out) {
  if (handle >= kHandleCount) return false;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  // Status 0 with the record still claimed is an opening that Close cancelled: no flow starts
  // for it, so none can wait for the agent after the cancel.
  if (playback.hanle_used == 0 || playback.releasing != 0 || playback.hanle_status == kStatusFree) {
    return false;
  }
  *out = PlaybackDrm{&playback.drm_param, playback.mpd_url, playback.generation};
  return true;
}

bool post_answer(uint32_t handle, bool licence_flow) {
  return post(licence_flow ? DASH_CTRL_SETENCRYPTINFO : DASH_CTRL_NO_DRM_MSG, handle);
}

bool post_opening_answer(uint32_t handle) { return post(DASH_CTRL_OPEN_DRM_FLOW_MSG, handle); }

}  // namespace zavdash::drm_host
