// The format texts of the tracks being played (MIME type, codecs, sampling and frame rate), the
// walk over the audio tracks' codecs, and the container kind of the presentation.
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/format_queries.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

using FormatQuery = uint32_t (*)(uint32_t, int32_t, uint32_t, uint32_t, char*, uint32_t*);

// Container kinds of the table and the media stream types that the application is given.
constexpr uint32_t kTableContainerMp4 = 11;
constexpr uint32_t kTableContainerTransportStream = 3;
constexpr uint32_t kMediaStreamOther = 0;
constexpr uint32_t kMediaStreamMp4 = 1;
constexpr uint32_t kMediaStreamTransportStream = 2;

uint32_t format_text(const char* function, uint32_t handle, uint32_t streamType, FormatQuery query,
                     char* text, uint32_t* length) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{text, length}, kRequiredInOpen);
  if (!frame.take_ids(streamType)) return frame.result();
  const StreamIds& ids = frame.ids();
  return failed_unless_done(
      function, query(handle, ids.period_index(), ids.set, ids.representation, text, length));
}

// A track without codecs text stops the walk only once: the cursor steps past it, wrapping after
// the period's last audio track (or at once when it lies beyond them), so that the next call
// reads the following track.
void step_past_track(uint32_t handle, int32_t period) {
  uint32_t count = 0;
  IZAV_DASH_TRACK_INDEX_T& index = dash_track_index[handle];
  if (IZavDashPb_Table_GetAdaptNumberonPeriod(handle, static_cast<int32_t>(kAudioKind), period,
                                              &count) != 0)
    return;
  const uint32_t next = index.audio_codec_cursor + 1;
  index.audio_codec_cursor = next < count ? next : 0;
}

uint32_t media_stream_type(uint32_t container) {
  if (container == kTableContainerMp4) return kMediaStreamMp4;
  if (container == kTableContainerTransportStream) return kMediaStreamTransportStream;
  return kMediaStreamOther;
}

}  // namespace
}  // namespace zavdash

using zavdash::format_text;
using zavdash::TrackFrame;

uint32_t IZavDashPb_Ctrl_GetVideoFormat(uint32_t handle, char* mime, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO, IZavDashPb_Table_getVideoFormat,
                     mime, length);
}

uint32_t IZavDashPb_Ctrl_GetAudioFormat(uint32_t handle, char* mime, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO, IZavDashPb_Table_getAudioFormat,
                     mime, length);
}

uint32_t IZavDashPb_Ctrl_GetVideoCodecs(uint32_t handle, char* codecs, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO, IZavDashPb_Table_getVideoCodecs,
                     codecs, length);
}

uint32_t IZavDashPb_Ctrl_GetCurAudioCodec(uint32_t handle, char* codecs, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO, IZavDashPb_Table_getCurAudioCodec,
                     codecs, length);
}

uint32_t IZavDashPb_Ctrl_GetAudioSampleRate(uint32_t handle, char* rate, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO,
                     IZavDashPb_Table_getAudioSampleRate, rate, length);
}

uint32_t IZavDashPb_Ctrl_GetVideoFrameRate(uint32_t handle, char* rate, uint32_t* length) {
  return format_text(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO,
                     IZavDashPb_Table_getVideoFrameRate, rate, length);
}

uint32_t IZavDashPb_Ctrl_GetAudioCodec(uint32_t handle, char* codecs, uint32_t size) {
  const char* const size_given = size != 0 ? codecs : nullptr;
  TrackFrame frame(__func__, handle, zavdash::Requires{size_given}, zavdash::kRequiredInOpen);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_AUDIO)) return frame.result();
  const int32_t period = frame.ids().period_index();
  const uint32_t found = IZavDashPb_Table_getAudioCodec(handle, period, codecs, size);
  if (found != 0) zavdash::step_past_track(handle, period);
  return zavdash::failed_unless_done(__func__, found);
}

uint32_t IZavDashPb_Ctrl_GetMediaStreamType(uint32_t handle, uint32_t* type) {
  DASH_LOG_INFO("handle = %d\n", handle);
  const TrackFrame frame(__func__, handle, zavdash::Requires{type}, zavdash::kRequiredInAny);
  if (frame.refused()) return frame.result();
  uint32_t container = 0;
  if (IZavDashPb_Table_container(handle, &container) != 0) {
    DASH_LOG_ERROR("get container error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  *type = zavdash::media_stream_type(container);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
