// Settings of a playback: the DASH parameters, the play flags, the multi-stream records, the
// encrypt information and the display rectangles. Records for the back-end pass unchanged.
#include <cstring>

#include "dash_ctrl/operation_frame.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// Play flags, compared as whole values.
enum PlayFlag : uint32_t {
  // The values are single bits but are never combined: a sum such as 3 equals none of the four,
  // and SetPlayFlag then answers OK for a playback in use without changing anything.
  kPauseAtEnd = 1,
  kMultiPlay = 2,
  kMultiPause = 4,
  kMultiPrebuffer = 8,
};

// What differs between the multi-stream setters: the set type that goes to the back-end with the
// record, and the log line for each of its two answers.
struct MultiStreamSetting {
  uint32_t set_type;
  const char* success_line;
  const char* failure_line;
};

constexpr MultiStreamSetting kMultiStreamFlag{IZAV_PB_CTRL_SET_TYPE_MS_FLAG, "set MS flag OK \n",
                                              "set MS flag failed \n"};
constexpr MultiStreamSetting kMultiStreamInfo{IZAV_PB_CTRL_SET_TYPE_MS_INFO, "set MS info OK \n",
                                              "set MS info failed \n"};
constexpr MultiStreamSetting kMultiStreamOffset{IZAV_PB_CTRL_SET_TYPE_MS_OFFSET,
                                                "set MS offset OK \n", "set MS offset failed \n"};
constexpr MultiStreamSetting kFirstPresentTime{IZAV_PB_CTRL_SET_TYPE_FP_TIME,
                                               "set first present time info OK. \n",
                                               "set first present time info Failure. \n"};

// The multi-stream setters: the record goes to the back-end as it came; a refusal is only logged.
template <typename Value>
uint32_t hand_multi_stream_setting(const char* function, uint32_t handle, Value value,
                                   const MultiStreamSetting& setting) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  uint32_t pb_handle = 0;
  {
    // The frame lives only in this block, so its mutex covers the checks and the copy of the
    // back-end handle. The back-end call further down runs after the block has ended.
    const OperationFrame frame(function, handle);
    if (frame.refused()) return frame.result();
    pb_handle = frame.playback().pbHandle;
  }
  // The length handed over is that of the C++ type, 1 for the byte of SetMSflag and the whole
  // structure for the others. Changing a parameter type of a setter therefore changes what the
  // back-end is told.
  uint32_t size = sizeof(Value);
  if (IZavPb_Ctrl_Set(pb_handle, setting.set_type, &value, &size) != 0)
    DASH_LOG_ERROR_AS(function, "%s", setting.failure_line);
  else
    DASH_LOG_INFO_AS(function, "%s", setting.success_line);
  // OK means that the frame accepted the handle. A caller can't learn from the result whether the
  // back-end took the record; that is in the log only.
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The three multi-stream play flags, which a free record may take as well.
bool set_multi_flag(dash_ctrl_handle& playback, uint32_t flags) {
  // Each case raises its own flag and leaves the other two as they are, so several calls can add
  // up to several raised flags. No value of the argument lowers one.
  switch (flags) {
    case kMultiPause:
      playback.is_MultiPause = 1;
      DASH_LOG_MAIN_AS("IZavDashPb_Ctrl_SetPlayFlag", "Set PlayFlags: is_MultiPause to True \n");
      return true;
    case kMultiPlay:
      playback.is_MultiPlay = 1;
      DASH_LOG_MAIN_AS("IZavDashPb_Ctrl_SetPlayFlag", "Set PlayFlags: is_MultiPlay to True \n");
      return true;
    case kMultiPrebuffer:
      playback.is_MultiPrebuffer = 1;
      DASH_LOG_MAIN_AS("IZavDashPb_Ctrl_SetPlayFlag",
                       "Set PlayFlags: is_MultiPrebuffer to True \n");
      return true;
    default:
      // False tells SetPlayFlag that the value is none of the three, and that its test for a
      // record in use and its pause-at-end branch still apply.
      return false;
  }
}

}  // namespace
}  // namespace zavdash

using zavdash::FrameChecks;
using zavdash::OperationFrame;
using zavdash::Requires;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetDashParams(uint32_t* handle,
                                                      IZAV_DASH_PB_PARAM_T params) {
  // This setter takes the mutex itself instead of using a frame and tests the module status and
  // the handle by hand. It does not look at whether the record is in use.
  const zavdash::ControllerLock lock(__func__);
  if (g_dash_ctrl.dash_ctrl_status != 1) {
    DASH_LOG_ERROR("dash_ctrl_status is not INIT STATE\n");
    return IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  }
  // The null test has to come first, since the handle is read through the pointer. The range test
  // then guards the index into the handle table.
  if (handle == nullptr || IZavDashPb_Invalid_Handle(*handle) != 0)
    return IZAV_DASH_PB_ERROR_CODE_INVALID;
  // Of the whole parameter record only the type is kept. The control thread reads it later to
  // decide whether a dynamic presentation counts as live for its event checks.
  g_dash_ctrl.handles[*handle].dashParam.eDashType = params.eDashType;
  DASH_LOG_INFO("g_dash_ctrl.dash_ctrl_handle[%d].dashParam.eDashType : %d \n", *handle,
                params.eDashType);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetPlayFlag(uint32_t handle, uint32_t flags) {
  DASH_LOG_MAIN("handle = %d playFlags = %d\n", handle, flags);
  uint32_t pb_handle = 0;
  {
    // The checks are loosened so that a free record gets through to the multi-stream flags. The
    // test for a record in use is made by hand below, after those flags have been handled.
    const OperationFrame frame(__func__, handle, {}, FrameChecks{false, 0});
    if (frame.refused()) return frame.result();
    DASH_LOG_MAIN("handle = %d will set multi pause play flag = %d\n", handle, flags);
    if (zavdash::set_multi_flag(frame.playback(), flags)) return IZAV_DASH_PB_ERROR_CODE_OK;
    if (frame.playback().hanle_used == 0) return IZAV_DASH_PB_ERROR_CODE_STATE;
    if (flags != zavdash::kPauseAtEnd) {
      DASH_LOG_INFO("Set PlayFlags: do nothing ... \n");
      return IZAV_DASH_PB_ERROR_CODE_OK;
    }
    DASH_LOG_INFO("Set PlayFlags: after play finished, TO pause not to stop ... \n");
    pb_handle = frame.playback().pbHandle;
  }
  // The structure is zeroed first, so every field other than the type reaches the back-end as 0.
  IZAV_PB_CTRL_EXTRA_INFO_T extra{};
  extra.u4Type = IZAV_PB_CTRL_EXTRA_INFO_PAUSE_AT_END;
  if (IZavPb_Ctrl_SetExtraInfo(pb_handle, &extra) != 0) {
    DASH_LOG_ERROR("IZavPb_Ctrl_SetExtraInfo error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetMSflag(uint32_t handle, uint8_t flag) {
  return zavdash::hand_multi_stream_setting(__func__, handle, flag, zavdash::kMultiStreamFlag);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetMSInfo(uint32_t handle, IZAV_DASH_PB_MS_INFO_T info) {
  return zavdash::hand_multi_stream_setting(__func__, handle, info, zavdash::kMultiStreamInfo);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetMSOffset(uint32_t handle,
                                                    IZAV_DASH_PB_MS_OFFSET_T offset) {
  return zavdash::hand_multi_stream_setting(__func__, handle, offset, zavdash::kMultiStreamOffset);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetFPTime(uint32_t handle, IZAV_DASH_PB_FP_TIME_T times) {
  return zavdash::hand_multi_stream_setting(__func__, handle, times, zavdash::kFirstPresentTime);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetEncryptInfo(uint32_t handle, void* record) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  {
    // The record pointer is listed as required, and is then passed on as it came. It is used after
    // the frame has gone, so the caller must keep the record alive until this function returns.
    const OperationFrame frame(__func__, handle, Requires{record});
    if (frame.refused()) return frame.result();
    pb_handle = frame.playback().pbHandle;
  }
  DASH_LOG_MAIN("SetEncryptInfo begin\n");
  if (IZavPb_Ctrl_SetEncryptInfo(pb_handle, record) != 0) {
    DASH_LOG_ERROR("Set encryptInfo error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_MAIN("SetEncryptInfo end\n");
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_SetDisplayRectangle(uint32_t handle,
                                                            const IZAV_DASH_PB_RECT_T* first,
                                                            const IZAV_DASH_PB_RECT_T* second) {
  DASH_LOG_INFO("handle = %d\n", handle);
  uint32_t pb_handle = 0;
  // The rectangles are copied while the frame is held and the back-end gets the addresses of these
  // copies, so the caller's structures are not read again after the block.
  IZAV_PB_CTRL_RECT_T first_copy{};
  IZAV_PB_CTRL_RECT_T second_copy{};
  {
    // Both pointers are required, and the playback must be in one of the five listed statuses,
    // stopped included.
    const OperationFrame frame(
        __func__, handle, Requires{first, second},
        FrameChecks{true,
                    zavdash::statuses({zavdash::kStatusOpenDone, zavdash::kStatusPlayingPrebuffered,
                                       zavdash::kStatusPlaying, zavdash::kStatusPaused,
                                       zavdash::kStatusStopped})});
    if (frame.refused()) return frame.result();
    // The copy is word for word and its length is that of the back-end's array, so the array in
    // the public rectangle must be at least as long.
    std::memcpy(first_copy.au4Words, first->au4Words, sizeof(first_copy.au4Words));
    std::memcpy(second_copy.au4Words, second->au4Words, sizeof(second_copy.au4Words));
    pb_handle = frame.playback().pbHandle;
  }
  if (IZavPb_Ctrl_SetDisplayRectangleEx(pb_handle, &first_copy, &second_copy) != 0) {
    DASH_LOG_ERROR("set lorq displayRectangle error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
}
