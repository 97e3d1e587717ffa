// The description of an audio or subtitle track of the current period (language, kind, roles,
// @id) and the label of an audio track with its size.
#include <cstring>
#include <vector>

#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/language_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// The error lines of a track description: the language record, then the @id.
struct DescriptionTexts {
  const char* record_failed;
  const char* id_failed;
};

constexpr DescriptionTexts kAudioTexts{"Get audio info faild \n", "Get audio number ID faild \n"};
constexpr DescriptionTexts kSubtitleTexts{"Get subtitle info failed\n",
                                          "IZavDashPb_Ctrl_GetAdpSetIdNo -Subtitle error\n"};

uint32_t describe_track(const char* function, uint32_t handle, uint32_t streamType, uint32_t kind,
                        uint32_t track, IZAV_DASH_PB_LANG_INFO_T* info,
                        const DescriptionTexts& texts) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{info}, kRequiredInAny);
  if (!frame.take_ids(streamType)) return frame.result();
  const int32_t period = frame.ids().period_index();
  if (IZavDashPb_Table_GetLangsByIdx(handle, kind, period, track, info) != 0) {
    DASH_LOG_ERROR_AS(function, "%s", texts.record_failed);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  if (IZavDashPb_Ctrl_GetAdpSetIdNo(handle, kind, period, track, &info->u4AdaptationSetId) != 0)
    DASH_LOG_ERROR_AS(function, "%s", texts.id_failed);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// Copies the label of audio track `track` into `label`, never more than the size that the size
// query gives for it plus the terminator: the copy goes through a buffer of exactly that size.
uint32_t copy_label(uint32_t handle, const StreamIds& ids, uint32_t track, char* label) {
  uint32_t size = 0;
  if (IZavDashPb_Table_GetAudioLabelSizeByIdx(handle, ids.period_index(), track, &size) != 0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  std::vector<char> bounded(size + 1, '\0');
  if (IZavDashPb_Table_GetLabelbyIdx(handle, ids.period_index(), track, ids.representation,
                                     bounded.data()) != 0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  const size_t length = strnlen(bounded.data(), size);
  std::memcpy(label, bounded.data(), length);
  label[length] = '\0';
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::describe_track;
using zavdash::TrackFrame;

uint32_t IZavDashPb_Ctrl_GetAudioInfoIdx(uint32_t handle, uint32_t track,
                                         IZAV_DASH_PB_LANG_INFO_T* info) {
  return describe_track(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO, zavdash::kAudioKind, track,
                        info, zavdash::kAudioTexts);
}

uint32_t IZavDashPb_Ctrl_GetSubtitleInfoIdx(uint32_t handle, uint32_t track,
                                            IZAV_DASH_PB_LANG_INFO_T* info) {
  return describe_track(__func__, handle, IZAV_PB_CTRL_STREAM_SUBTITLE, zavdash::kSubtitleKind,
                        track, info, zavdash::kSubtitleTexts);
}

uint32_t IZavDashPb_Ctrl_GetAudioLabelSizeByIdx(uint32_t handle, uint32_t track, uint32_t* size) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{size}, zavdash::kRequiredInAny);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_AUDIO)) return frame.result();
  const int32_t period = frame.ids().period_index();
  return IZavDashPb_Table_GetAudioLabelSizeByIdx(handle, period, track, size) != 0
             ? IZAV_DASH_PB_ERROR_CODE_FAIL
             : IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetAudioLabelByIdx(uint32_t handle, uint32_t track, char* label) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{label}, zavdash::kRequiredInAny);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_AUDIO)) return frame.result();
  return zavdash::copy_label(handle, frame.ids(), track, label);
}
