// The DRM record of a playback: the agent instance it uses, the licence parameters copied from
// the open options, and the encrypt information that the control thread hands to the player
// back-end. One lives in each playback record; the controller mutex guards it.
#pragma once

#include <cstdint>

#include "zavpb_ctrl.h"

extern "C" {

// DRM flow types of a playback.
enum IZAV_DASH_DRM_TYPE : uint32_t {
  IZAV_DASH_DRM_NONE = 0,
  IZAV_DASH_DRM_UNKNOWN = 1,  // treated as none
  IZAV_DASH_DRM_CENC = 2,     // common encryption without a key flow
  IZAV_DASH_DRM_PLAYREADY20 = 0x1002,
  IZAV_DASH_DRM_MARLIN_VORPELIX = 0x3001,
  IZAV_DASH_DRM_EME_CLEARKEY = 0x4001,
  IZAV_DASH_DRM_EME_PLAYREADY = 0x4002,
  IZAV_DASH_DRM_EME_WIDEVINE = 0x4003,
};

struct IZavDashPb_Drm_INFO_T {
  uint32_t u4DrmHandle;     // agent instance; 0 none
  uint8_t is_DashOpenDRM;   // the PlayReady flow opened the instance; only then is it closed
  int32_t i4ProcessResult;  // last asynchronous processing result; -1 after release
  char* u4actiontoken;      // Marlin action token copy, NUL-terminated; null when none
  uint32_t eDrmType;        // an IZAV_DASH_DRM_TYPE
  uint32_t u4actiontoken_len;
  char* LA_URL;
  uint32_t LA_URL_len;
  char* CUSTOMER_DATA;
  uint32_t CUSTOMER_DATA_len;  // the whole length: custom data and user agent are never cut
  char* USER_AGENT;
  uint32_t USER_AGENT_len;
  IZAV_PB_CTRL_ENCRYPT_INFO_T lorq_drm;
  uint8_t is_EncryptSet;  // encrypt information was handed to the player back-end
  uint8_t is_MS3;
  uint8_t is_ApsetDRM;  // the application's instance was reported valid by the agent
  uint8_t is_PostedDRM;
  int32_t i4DrmErrorType;  // result of the last licence flow run by the DRM thread
  // The content-id copies that the module made for `lorq_drm`, by entry index. They are freed from
  // here and never through the encrypt information, whose entries change their layout with the
  // mode.
  char* content_id_copies[IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT];
  // Not 0 from the moment the DRM thread has committed its answer until the control thread has
  // handed it over (an IZAV_DASH_DRM_ANSWER value); the thread runs no further flow for the
  // playback meanwhile, and a message that finds it 0 belongs to a former playback and is dropped.
  uint8_t answer_pending;
  // The encrypt mode last handed to the player back-end, which the encryption query reports. The
  // hand-over takes `lorq_drm` and clears it, so the mode is kept here until the record is reset.
  uint32_t handed_encrypt_mode;
  // How many Plays have read `is_EncryptSet` and not yet written their status. Keys handed over
  // meanwhile are pushed down by the hand-over, as such a Play does not push them down itself.
  uint8_t plays_starting;
};

// Values of `answer_pending`. Any non-zero value holds the playback's further DRM thread jobs back.
enum IZAV_DASH_DRM_ANSWER : uint8_t {
  IZAV_DASH_DRM_ANSWER_NONE = 0,
  // A flow's answer: its outcome is the control thread's to hand over. Also the mark of a job
  // that is still running, whose answer may bring keys.
  IZAV_DASH_DRM_ANSWER_OF_FLOW = 1,
  IZAV_DASH_DRM_ANSWER_NO_FLOW = 2,  // no licence flow ran: the answer brings no keys
};
}
