// The subtitle and EME callback registrations and the subtitle data release. A refusal of the
// back-end is reported to the application by an event and ends the playback; the result is 0.
#include "dash_ctrl/operation_frame.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_ctrl/playback/release.h"
#include "runtime/export.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

// Frame, slot in use and an open player; the callback is stored when given.
template <typename Store>
uint32_t prepare(const OperationFrame& frame, uint32_t& pb_handle, PlaybackTicket& ticket,
                 Store&& store) {
  if (frame.refused()) return frame.result();
  dash_ctrl_handle& playback = frame.playback();
  if (playback.pbHandle == 0) return IZAV_DASH_PB_ERROR_CODE_STATE;
  store(playback);
  pb_handle = playback.pbHandle;
  ticket = ticket_of(frame.handle());
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The event goes to the callback of the refused playback only: the callback and its tag are
// read together with the check that the playback still holds the record, and called without the
// mutex. After a Close and a new Open meanwhile, nothing is sent.
void notify_refusal(const PlaybackTicket& ticket, uint32_t event, const char* function) {
  IZAV_DASH_PB_NOTIFY_CB callback = nullptr;
  uint32_t tag = 0;
  {
    const ControllerLock lock(function);
    if (!still_current(ticket)) return;
    callback = g_dash_ctrl.handles[ticket.handle].notify_cb;
    tag = g_dash_ctrl.handles[ticket.handle].tag;
  }
  if (callback != nullptr) callback(ticket.handle, event, tag, 0);
}

void tear_down(const PlaybackTicket& ticket, const char* function) {
  const ControllerLock lock(function);
  if (still_current(ticket)) release_playback(ticket.handle, function);
}

// The back-end refused: the application hears `event`, the error line follows, and the playback
// is given up. The operation itself answers 0.
uint32_t give_up_refused(const PlaybackTicket& ticket, uint32_t event, const char* function,
                         const char* error_line) {
  notify_refusal(ticket, event, function);
  DASH_LOG_ERROR_AS(function, "%s", error_line);
  tear_down(ticket, function);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::OperationFrame;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_RegisterSubtitleCB(uint32_t handle, uint32_t pbArg,
                                                           IZAV_DASH_PB_SUBTITLE_CB callback) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  zavdash::PlaybackTicket ticket{};
  {
    const OperationFrame frame(__func__, handle);
    const uint32_t result = zavdash::prepare(
        frame, pb_handle, ticket, [callback](dash_ctrl_handle& p) { p.subtitle_cb = callback; });
    if (result != IZAV_DASH_PB_ERROR_CODE_OK) return result;
  }
  if (IZavPb_Ctrl_RegSpCallback(pb_handle, pbArg, DashPb_Sp_Callback) == 0)
    return IZAV_DASH_PB_ERROR_CODE_OK;
  return zavdash::give_up_refused(ticket, IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR, __func__,
                                  "set subtitle call back error !!!\n");
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_RegisterEMEDrm(uint32_t handle, uint32_t pbArg,
                                                       IZAV_DASH_PB_EME_CB callback) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  uint32_t* tag_word = nullptr;
  zavdash::PlaybackTicket ticket{};
  {
    const OperationFrame frame(__func__, handle);
    const uint32_t result =
        zavdash::prepare(frame, pb_handle, ticket, [callback, &tag_word](dash_ctrl_handle& p) {
          p.eme_cb = callback;
          tag_word = &p.pb_tag;
        });
    if (result != IZAV_DASH_PB_ERROR_CODE_OK) return result;
  }
  DASH_LOG_INFO("dash regist EME drm info callback\n");
  if (IZavPb_Ctrl_RegEMEDrmCallback(pb_handle, pbArg, tag_word, DashPb_EMEDrm_Callback) == 0)
    return IZAV_DASH_PB_ERROR_CODE_OK;
  return zavdash::give_up_refused(ticket, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, __func__,
                                  "set eme drm info call back error !!!\n");
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SubtitleDateRelease(uint32_t handle, uint32_t kind,
                                                            uintptr_t data) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  zavdash::PlaybackTicket ticket{};
  {
    const OperationFrame frame(__func__, handle);
    const uint32_t result = zavdash::prepare(frame, pb_handle, ticket, [](dash_ctrl_handle&) {});
    if (result != IZAV_DASH_PB_ERROR_CODE_OK) return result;
  }
  if (IZavPb_Ctrl_SpDataRelease(pb_handle, zavdash::map_subtitle_event(kind), data) == 0)
    return IZAV_DASH_PB_ERROR_CODE_OK;
  return zavdash::give_up_refused(ticket, IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR, __func__,
                                  "subtitle data release error !!!\n");
}
}
