// How many tracks and streams of each kind the current period has, which stream plays, and the
// bandwidth and resolution of a video stream.
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/stream_queries.h"
#include "dash_table/timing_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr char kStateErrorText[] = "state error !!! \n";
constexpr TrackRules kStreamRules{kMissingIsNotInitialised, kOpenStatuses, kStateErrorText};

using StreamCountQuery = uint32_t (*)(uint32_t, int32_t, uint32_t*);
using CurrentStreamQuery = uint32_t (*)(uint32_t, int32_t, uint32_t, uint32_t, uint32_t*);

// The table's answer is passed on; a period with no tracks at all counts those of the next one.
uint32_t track_count(const char* function, uint32_t handle, uint32_t streamType, uint32_t kind,
                     uint32_t* count) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{count}, kInvalidInOpen);
  if (!frame.take_ids(streamType)) return frame.result();
  return IZavDashPb_Table_GetAdaptNumberonPeriod(handle, static_cast<int32_t>(kind),
                                                 frame.ids().period_index(), count);
}

uint32_t stream_count(const char* function, uint32_t handle, uint32_t streamType,
                      StreamCountQuery query, uint32_t* count) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{count}, kRequiredInAny);
  if (!frame.take_ids(streamType)) return frame.result();
  return failed_unless_done(function, query(handle, frame.ids().period_index(), count));
}

uint32_t current_stream(const char* function, uint32_t handle, uint32_t streamType,
                        CurrentStreamQuery query, uint32_t* stream) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{stream}, kStreamRules);
  if (!frame.take_ids(streamType)) return frame.result();
  const StreamIds& ids = frame.ids();
  return failed_unless_done(function,
                            query(handle, ids.period_index(), ids.set, ids.representation, stream));
}

}  // namespace
}  // namespace zavdash

using zavdash::current_stream;
using zavdash::kAudioKind;
using zavdash::kSubtitleKind;
using zavdash::kVideoKind;
using zavdash::stream_count;
using zavdash::track_count;

uint32_t IZavDashPb_Ctrl_GetAudioTrackNumber(uint32_t handle, uint32_t* count) {
  return track_count(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO, kAudioKind, count);
}

uint32_t IZavDashPb_Ctrl_GetSubtitleTrackNumber(uint32_t handle, uint32_t* count) {
  return track_count(__func__, handle, IZAV_PB_CTRL_STREAM_SUBTITLE, kSubtitleKind, count);
}

uint32_t IZavDashPb_Ctrl_GetVideoTrackNumber(uint32_t handle, uint32_t* count) {
  return track_count(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO, kVideoKind, count);
}

uint32_t IZavDashPb_Ctrl_GetSubtitleStreamNum(uint32_t handle, uint32_t* count) {
  return stream_count(__func__, handle, IZAV_PB_CTRL_STREAM_SUBTITLE,
                      IZavDashPb_Table_getSubtitleStreamNum, count);
}

uint32_t IZavDashPb_Ctrl_GetAudioStreamNum(uint32_t handle, uint32_t* count) {
  return stream_count(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO,
                      IZavDashPb_Table_getAudioStreamNum, count);
}

uint32_t IZavDashPb_Ctrl_GetVideoStreamNum(uint32_t handle, uint32_t* count) {
  return stream_count(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO,
                      IZavDashPb_Table_getVideoStreamNum, count);
}

uint32_t IZavDashPb_Ctrl_GetCurrentAudioStream(uint32_t handle, uint32_t* stream) {
  return current_stream(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO,
                        IZavDashPb_Table_getCurrentAudioStream, stream);
}

uint32_t IZavDashPb_Ctrl_GetCurrentVideoStream(uint32_t handle, uint32_t* stream) {
  return current_stream(__func__, handle, IZAV_PB_CTRL_STREAM_VIDEO,
                        IZavDashPb_Table_getCurrentVideoStream, stream);
}

uint32_t IZavDashPb_Ctrl_GetStreamQuality(uint32_t handle, uint32_t stream, uint64_t* bandwidth) {
  DASH_LOG_INFO("handle = %d, index = %d\n", handle, stream);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{bandwidth}, zavdash::kStreamRules);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  return zavdash::failed_unless_done(
      __func__,
      IZavDashPb_Table_getStreamQuality(handle, frame.ids().period_index(), stream, bandwidth));
}

uint32_t IZavDashPb_Ctrl_GetVideoStreamResolution(uint32_t handle, uint32_t stream, uint32_t* width,
                                                  uint32_t* height) {
  DASH_LOG_INFO("handle = %d, index = %d\n", handle, stream);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{width, height},
                            zavdash::kStreamRules);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  return zavdash::failed_unless_done(
      __func__, IZavDashPb_Table_getVideoStreamResolution(handle, frame.ids().period_index(),
                                                          stream, width, height));
}
