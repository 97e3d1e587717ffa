// The track index of the audio, subtitle and video track being played.
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/audio_choice.h"
#include "runtime/log.h"

namespace {
// Given as a track index together with an OK result, so a caller tells hidden subtitles by the
// value and not by the return code.
constexpr int32_t kSubtitlesHidden = -1;
}

uint32_t IZavDashPb_Ctrl_GetAudioCurIndex(uint32_t handle, int32_t* track) {
  DASH_LOG_INFO("handle = %d\n", handle);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{track}, zavdash::kInvalidInOpen);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_AUDIO)) return frame.result();
  // A choice of the application that the segment lookup has not taken up yet is reported as
  // the track being played.
  uint32_t pending = 0;
  // Nonzero means that the change is still pending: with set 0 playing and set 2 chosen, the
  // answer is 2.
  if (IZavDashPb_Table_CheckAudioChangeDone(handle, &pending) != 0) {
    *track = static_cast<int32_t>(pending);
    DASH_LOG_MAIN("GetAudioCurindex,not change done. index = %d\n", *track);
  } else {
    *track = static_cast<int32_t>(frame.ids().set);
  }
  DASH_LOG_INFO("handle = %d,index = %d\n", handle, *track);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetSubtitleCurIndex(uint32_t handle, int32_t* track) {
  DASH_LOG_INFO("handle = %d\n", handle);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{track}, zavdash::kInvalidInOpen);
  // The frame must have been accepted before its playback record is read below.
  if (frame.refused()) return frame.result();
  // Answered before any stream ids are taken, so hidden subtitles give -1 even where the ids could
  // not be had.
  if (frame.playback().subtitle_shown == 0) {
    *track = kSubtitlesHidden;
    return IZAV_DASH_PB_ERROR_CODE_OK;
  }
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_SUBTITLE)) return frame.result();
  *track = static_cast<int32_t>(frame.ids().set);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// Unlike the audio query, this one looks for no pending choice: it reports the set of the stream
// ids as they stand.
uint32_t IZavDashPb_Ctrl_GetVideoCurIndex(uint32_t handle, int32_t* track) {
  DASH_LOG_INFO("handle = %d\n", handle);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{track}, zavdash::kInvalidInOpen);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  *track = static_cast<int32_t>(frame.ids().set);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
