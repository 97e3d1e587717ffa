// The application's audio and video track changes. A change is recorded for the segment lookup
// and the back-end is told that the selection changed, so that it asks for the following segments
// anew; turning a track off, and choosing the video track already playing, go to the back-end's
// own track switch instead.
#include "dash_ctrl/player/track_selection.h"
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/stream_queries.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// The track index that turns a kind off.
constexpr uint32_t kTrackOff = 255;
constexpr uint32_t kNoPreselection = static_cast<uint32_t>(-1);
constexpr int32_t kNoComponent = -1;
constexpr uint32_t kSwitchByteBits = 8;
constexpr uint32_t kSwitchByteMask = 0xFF;

// Selection-changed codes of the back-end.
constexpr uint32_t kVideoSelectionChanged = 1;
constexpr uint32_t kAudioSelectionChanged = 2;
constexpr uint32_t kSubtitleSelectionChanged = 3;

using StreamCountOperation = uint32_t (*)(uint32_t, uint32_t*);

// The back-end's track switch value: the number of streams of the kind in the high byte, the
// track in the low one. Called without the controller mutex.
uint16_t switch_value(uint32_t handle, StreamCountOperation count_streams, uint32_t track) {
  uint32_t count = 0;
  count_streams(handle, &count);
  return static_cast<uint16_t>(((count & kSwitchByteMask) << kSwitchByteBits) |
                               (track & kSwitchByteMask));
}

uint32_t refused_unless_zero(int32_t answer) {
  return answer == 0 ? IZAV_DASH_PB_ERROR_CODE_OK : IZAV_DASH_PB_ERROR_CODE_FAIL;
}

uint32_t audio_off(TrackFrame& frame, uint8_t* direct) {
  uint16_t value = 0;
  if (!frame.unlocked([&] {
        value = switch_value(frame.handle(), IZavDashPb_Ctrl_GetAudioStreamNum, kTrackOff);
      }))
    return frame.result();
  if (direct != nullptr) *direct = 1;
  IZavDashPb_Table_SetPreselect_ActiveIndex(frame.handle(), kNoPreselection);
  frame.release();
  return refused_unless_zero(IZavPb_Ctrl_SetAudTrack(frame.player(), value));
}

// The choice waits in the live record for the back-end's switch point.
uint32_t audio_change(TrackFrame& frame, int32_t track) {
  const uint32_t handle = frame.handle();
  g_dash_live_update[handle].req_audio_index = static_cast<uint32_t>(track);
  frame.playback().audio_choice_pending = 1;
  const bool by_preselection = frame.playback().preselect_audio != 0;
  if (by_preselection) {
    const int32_t components[kPreselectionComponentCount] = {track, kNoComponent, kNoComponent};
    if (!frame.unlocked([&] { DashPb_SetAudioPreInfoToLorq(handle, 1, components); }))
      return frame.result();
    IZavDashPb_Table_SetPreselect_ActiveIndex(handle, kNoPreselection);
    return IZAV_DASH_PB_ERROR_CODE_OK;
  }
  int32_t answer = 0;
  if (!frame.unlocked(
          [&] { answer = IZavPb_Ctrl_DASH_Set(frame.player(), kAudioSelectionChanged); }))
    return frame.result();
  return refused_unless_zero(answer);
}

// The subtitles are asked for anew with the audio, when the presentation has any.
void renew_subtitles(TrackFrame& frame) {
  if (IZavDashPb_Table_GetAdaptationSetNumber(frame.handle(), kSubtitleKind) == 0) return;
  frame.release();
  IZavPb_Ctrl_DASH_Set(frame.player(), kSubtitleSelectionChanged);
}

uint32_t video_switch(TrackFrame& frame, uint32_t track, uint8_t* direct) {
  DASH_LOG_INFO_AS(frame.function(), "set video is playing now, disable video\n");
  frame.release();
  const uint16_t value = switch_value(frame.handle(), IZavDashPb_Ctrl_GetVideoStreamNum, track);
  if (direct != nullptr) *direct = 1;
  return refused_unless_zero(IZavPb_Ctrl_SetVidTrack(frame.player(), value));
}

// Only a track of the period being played is recorded.
uint32_t video_change(TrackFrame& frame, uint32_t track) {
  uint32_t count = 0;
  const bool recorded =
      IZavDashPb_Table_GetAdaptNumberonPeriod(frame.handle(), static_cast<int32_t>(kVideoKind),
                                              frame.ids().period_index(), &count) == 0 &&
      track < count &&
      IZavDashPb_Table_SetAdaptIdx(frame.handle(), kVideoKind, static_cast<int32_t>(track)) == 0;
  if (!recorded) {
    DASH_LOG_ERROR_AS(frame.function(), "failed\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  frame.release();
  return refused_unless_zero(IZavPb_Ctrl_DASH_Set(frame.player(), kVideoSelectionChanged));
}

}  // namespace
}  // namespace zavdash

uint32_t IZavDashPb_Ctrl_SetAudioTrack(uint32_t handle, int32_t track, uint8_t* direct) {
  DASH_LOG_INFO("handle = %d index = %d\n", handle, track);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{}, zavdash::kInvalidInOpen);
  if (frame.refused()) return frame.result();
  DASH_LOG_MAIN("pre_index = %d.\n", IZavDashPb_Ctrl_GetAudioSetIndex(handle));
  frame.playback().is_stream_inactive = 0;
  if (static_cast<uint32_t>(track) == zavdash::kTrackOff) return zavdash::audio_off(frame, direct);
  const uint32_t result = zavdash::audio_change(frame, track);
  // The subtitles are renewed even when the back-end refused the audio change.
  if (frame.refused()) return frame.result();
  zavdash::renew_subtitles(frame);
  return result;
}

uint32_t IZavDashPb_Ctrl_SetVideoTrack(uint32_t handle, uint32_t track, uint8_t* direct) {
  DASH_LOG_INFO("handle = %d, index = %d\n", handle, track);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{}, zavdash::kInvalidInAny);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  if (track == zavdash::kTrackOff || track == frame.ids().set)
    return zavdash::video_switch(frame, track, direct);
  return zavdash::video_change(frame, track);
}
