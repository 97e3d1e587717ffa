// The control thread's handlers of the DRM thread's answers. The outcome of a licence flow is
// taken from the playback's record under the controller mutex; the back-end calls and the
// notifications are made without it, on the taken copy, and every later write checks that the
// playback is still the same. A failed flow is reported and the playback's table torn down.
#include "dash_ctrl/player/drm_handover.h"

#include <cstring>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/playback/http_params.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_ctrl/playback/release.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/drm_queries.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "runtime/common_ssl.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr uint32_t kPushDownBufferedData = 7;
constexpr uint64_t kNoDatum = 0;
constexpr uint64_t kDrmErrorGeneral = 12;
constexpr int32_t kFlowOk = 0;
constexpr uint32_t kTableProtected = 0;
// Flow results that reach the application as they are; any other is reported as 12.
constexpr int32_t kPassedFlowResults[] = {10, 12, 13, 14, 15, 16, 17, 18, 22};

uint64_t drm_error_datum(int32_t result) {
  for (int32_t passed : kPassedFlowResults)
    if (passed == result) return static_cast<uint64_t>(result);
  return kDrmErrorGeneral;
}

// What the hand-over took from the playback record.
struct Handover {
  PlaybackTicket ticket{};
  uint32_t player = 0;
  int32_t result = 0;
  uint32_t instance = 0;
  bool application_instance = false;
  TakenKeys keys;
};

// The checks both handlers share, under the mutex; a refused message has released it. A message
// that finds no pending answer belongs to a former playback and is dropped.
bool admit(uint32_t handle, ControllerLock& lock, bool encrypt_message) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) {
    lock.release();
    DASH_LOG_ERROR("hanle is invalid (%d)\n", static_cast<int>(handle));
    return false;
  }
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.hanle_used == 0) {
    lock.release();
    if (encrypt_message)
      DASH_LOG_ERROR("hanle_used is false!!!\n");
    else
      DASH_LOG_ERROR("(%d)hanle_used is false!!!\n", static_cast<int>(handle));
    return false;
  }
  if (g_dash_ctrl.dash_ctrl_status == 0) {
    playback.hanle_status = playback.saved_status;
    lock.release();
    DashPb_Notify_App(IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED, kNoDatum, handle);
    DASH_LOG_ERROR("hanle_status is unint!!!\n");
    return false;
  }
  // A stopped playback still takes its keys: Play pushes them down when it restarts.
  if (playback.hanle_status == kStatusFree || playback.releasing != 0) {
    const uint32_t status = playback.hanle_status;  // a Close may change it once unlocked
    lock.release();
    DASH_LOG_ERROR("hanle_status is wrong (%u)\n", status);
    return false;
  }
  if (playback.drm_param.answer_pending != 0) return true;
  lock.release();
  DASH_LOG_INFO("drm answer of a former playback dropped (%d)\n", static_cast<int>(handle));
  return false;
}

// Under the mutex. Without a player there is nobody to hand the keys to yet: they stay in the
// record for the opening that opens one.
void take_outcome(uint32_t handle, Handover& handover) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  IZavDashPb_Drm_INFO_T& drm = playback.drm_param;
  handover.ticket = ticket_of(handle);
  handover.player = playback.pbHandle;
  handover.result = drm.i4DrmErrorType;
  handover.instance = drm.u4DrmHandle;
  handover.application_instance = drm.is_ApsetDRM != 0;
  if (handover.result != kFlowOk || handover.player == 0) return;
  handover.keys.take_from(drm);
}

void finish(const PlaybackTicket& ticket) {
  update_playback(ticket, "DashPb_Drm_Handover",
                  [](dash_ctrl_handle& playback) { playback.drm_param.answer_pending = 0; });
}

void notify(const PlaybackTicket& ticket, uint32_t event, uint64_t datum) {
  DashPb_Notify_App(event, datum, ticket.handle);
}

void report_failed_flow(const Handover& handover) {
  bool still_playing = false;
  update_playback(handover.ticket, "DashPb_Drm_Handover", [&](dash_ctrl_handle& playback) {
    still_playing = playback.hanle_status != kStatusFree;
  });
  if (still_playing)
    notify(handover.ticket, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, drm_error_datum(handover.result));
  give_up_protected_content(handover.ticket, false);
}

// The status in which the back-end is told to push its data down at once; in the others Play
// tells it when it starts the playback.
bool pushes_down_now(const dash_ctrl_handle& playback) {
  const uint32_t status = playback.hanle_status;
  return status == kStatusPlaying || status == kStatusPaused || status == kStatusStopped ||
         playback.drm_param.plays_starting != 0;
}

// The flag and the mode change together, so that the encryption query never answers a flag of one
// hand-over with the mode of another. They are set once the back-end holds the keys, and in the
// same step as the status is read: a Play that read the flag before pushes nothing down and is
// still counted as starting, one that reads it after pushes down itself. A failed hand-over resets
// the record, and both with it. False when the playback has gone.
bool set_encrypt_state(const PlaybackTicket& ticket, uint8_t value, uint32_t mode,
                       bool* push_down) {
  return update_playback(ticket, "DashPb_Drm_Handover", [&](dash_ctrl_handle& playback) {
    playback.drm_param.is_EncryptSet = value;
    playback.drm_param.handed_encrypt_mode = mode;
    *push_down = pushes_down_now(playback);
  });
}

bool hand_keys_to_player(Handover& handover, bool* push_down) {
  const uint32_t mode = handover.keys.info.eEncryptMode;
  notify(handover.ticket, IZAV_DASH_PB_CTRL_EVENT_ENCRYPT_MODE, mode);
  if (IZavPb_Ctrl_SetEncryptInfo(handover.player, &handover.keys.info) == kBackEndOk &&
      IZavPb_Ctrl_SetDrmHandle(handover.player, handover.instance) == kBackEndOk)
    return set_encrypt_state(handover.ticket, 1, mode, push_down);
  DASH_LOG_ERROR_AS("handle_encrypt_info_message", "SetDrmType or SetDrmHnalde error!\n");
  notify(handover.ticket, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, kDrmErrorGeneral);
  give_up_protected_content(handover.ticket, true);
  return false;
}

// Mode 0 is fine for clear content and for the application's own instance, not otherwise.
bool accept_no_keys(const Handover& handover, bool* push_down) {
  DASH_LOG_INFO_AS("handle_encrypt_info_message", "eEncryptMode type is unknow!\n");
  bool protected_without_keys = false;
  const bool present =
      update_playback(handover.ticket, "DashPb_Drm_Handover", [&](dash_ctrl_handle& playback) {
        protected_without_keys =
            !handover.application_instance &&
            IZavDashPb_Table_DrmExist(handover.ticket.handle) == kTableProtected;
        *push_down = pushes_down_now(playback);
      });
  if (!present) return false;
  if (!protected_without_keys) return true;
  notify(handover.ticket, IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, kDrmErrorGeneral);
  DASH_LOG_ERROR_AS("handle_encrypt_info_message", "drm info exist but not key info\n");
  give_up_protected_content(handover.ticket, true);
  return false;
}

void push_down(uint32_t player, const char* line) {
  if (player == 0) return;
  DASH_LOG_MAIN_AS("DashPb_Drm_Handover", "%s", line);
  IZavPb_Ctrl_DASH_Set(player, kPushDownBufferedData);
}

void hand_over(Handover& handover) {
  DASH_LOG_INFO_AS("handle_encrypt_info_message", "drm encryptMode is (%d) \n",
                   static_cast<int>(handover.keys.info.eEncryptMode));
  bool push = false;
  set_encrypt_state(handover.ticket, 0, IZAV_PB_CTRL_ENCRYPT_MODE_NONE, &push);
  const bool keys = handover.keys.info.eEncryptMode != IZAV_PB_CTRL_ENCRYPT_MODE_NONE;
  if (keys ? !hand_keys_to_player(handover, &push) : !accept_no_keys(handover, &push)) return;
  if (push)
    push_down(handover.player, "DashPlayer Inform LORQ to push down buffer date & DRM case.\n");
}

void run_encrypt_info(uint32_t handle) {
  Handover handover;
  {
    ControllerLock lock(__func__);
    if (!admit(handle, lock, true)) return;
    take_outcome(handle, handover);
  }
  DASH_LOG_INFO_AS("handle_encrypt_info_message", "DRM error type is %d\n", handover.result);
  if (handover.result != kFlowOk)
    report_failed_flow(handover);
  else if (handover.player != 0)
    hand_over(handover);
  finish(handover.ticket);
}

void run_no_drm(uint32_t handle) {
  PlaybackTicket ticket{};
  uint32_t player = 0;
  {
    ControllerLock lock(__func__);
    if (!admit(handle, lock, false)) return;
    ticket = ticket_of(handle);
    player = g_dash_ctrl.handles[handle].pbHandle;
  }
  // Whatever the status: a clear playback waits for nothing else.
  if (update_playback(ticket, "DashPb_Drm_Handover", [](dash_ctrl_handle&) {}))
    push_down(player, "DashPlayer Inform LORQ to push down buffer date & normal case.\n");
  finish(ticket);
}

}  // namespace

TakenKeys::~TakenKeys() {
  for (char* copy : content_ids_) IZavDashPb_free(copy);
}

void TakenKeys::take_from(IZavDashPb_Drm_INFO_T& drm) {
  for (char* copy : content_ids_) IZavDashPb_free(copy);
  info = drm.lorq_drm;
  std::memcpy(content_ids_, drm.content_id_copies, sizeof content_ids_);
  std::memset(drm.content_id_copies, 0, sizeof drm.content_id_copies);
  std::memset(&drm.lorq_drm, 0, sizeof drm.lorq_drm);
}

// The live refresh goes too, as it would otherwise bring the same keys back.
void give_up_protected_content(const PlaybackTicket& ticket, bool release_drm) {
  uint32_t opened_instance = 0;
  {
    const ControllerLock lock("DashPb_Drm_Handover");
    if (!still_current(ticket)) return;
    dash_ctrl_handle& playback = g_dash_ctrl.handles[ticket.handle];
    if (release_drm) opened_instance = reset_drm_record(ticket.handle, playback.drm_param);
    DashPb_Free_CommonSsl();
    clear_playback_tls(ticket.handle);
    DashPb_Free_HttpParam(playback.http_param);
    IZavDashPb_Table_destroy(ticket.handle);
    g_dash_live_update[ticket.handle].active = 0;
  }
  close_drm_instance(ticket.handle, opened_instance);
}

void handle_encrypt_info_message(uint32_t handle) {
  DASH_LOG_INFO("Main recived MSG: Encrypt case !! \n");
  DASH_LOG_MAIN("DASH_CTRL_SETENCRYPTINFO handle=%d\n", static_cast<int>(handle));
  run_encrypt_info(handle);
}

void handle_no_drm_message(uint32_t handle) {
  DASH_LOG_INFO("Main recived MSG: normal case !! \n");
  run_no_drm(handle);
}

}  // namespace zavdash
