// The description of an audio or subtitle track of the current period (language, kind, roles,
// @id) and the label of an audio track with its size.
#include <algorithm>
#include <memory>
#include <new>

#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/language_queries.h"
#include "runtime/bounded_copy.h"
#include "runtime/handle.h"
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

// The label size last reported to the application, per playback. A refresh may lengthen a label
// between the size query and the copy; the copy still fits the room that the application made
// from the size it was told. Under the controller mutex.
struct ReportedLabel {
  uint32_t generation = 0;
  uint32_t track = 0;
  uint32_t size = 0;
  bool valid = false;
};
ReportedLabel g_reported_labels[kHandleCount];

void note_reported_size(const TrackFrame& frame, uint32_t track, uint32_t size) {
  g_reported_labels[frame.handle()] = {frame.playback().generation, track, size, true};
}

// The bytes, terminator included, that the application's buffer holds for the label of `track`:
// what it was told for that track in this playback, else the label's own size.
size_t label_room(const TrackFrame& frame, uint32_t track, uint32_t size) {
  const ReportedLabel& reported = g_reported_labels[frame.handle()];
  const bool told = reported.valid && reported.generation == frame.playback().generation &&
                    reported.track == track;
  return static_cast<size_t>(told ? std::min(size, reported.size) : size) + 1;
}

uint32_t copy_label(const TrackFrame& frame, uint32_t track, char* label) {
  const StreamIds& ids = frame.ids();
  uint32_t size = 0;
  if (IZavDashPb_Table_GetAudioLabelSizeByIdx(frame.handle(), ids.period_index(), track, &size) !=
      0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  // The table copies no more than the size it gives for the track.
  const std::unique_ptr<char[]> whole(new (std::nothrow) char[size + 1]());
  if (whole == nullptr || IZavDashPb_Table_GetLabelbyIdx(frame.handle(), ids.period_index(), track,
                                                         ids.representation, whole.get()) != 0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  copy_bounded(label, label_room(frame, track, size), whole.get());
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
  if (IZavDashPb_Table_GetAudioLabelSizeByIdx(handle, period, track, size) != 0)
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  zavdash::note_reported_size(frame, track, *size);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetAudioLabelByIdx(uint32_t handle, uint32_t track, char* label) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{label}, zavdash::kRequiredInAny);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_AUDIO)) return frame.result();
  return zavdash::copy_label(frame, track, label);
}
