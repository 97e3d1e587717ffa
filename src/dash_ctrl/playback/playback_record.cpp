#include "dash_ctrl/playback/playback_access.h"

namespace zavdash {

constexpr int32_t kNoPreset = -1;
// Names no handle: a player that is still being closed finds no playback through its tag.
constexpr uint32_t kNoTag = 0xFFFFFFFFu;
constexpr int32_t kNoStopSeek = -1;

void clear_playback_record(dash_ctrl_handle& playback) {
  const uint32_t generation = playback.generation;
  playback = dash_ctrl_handle{};
  playback.generation = generation + 1;
  playback.video_rep_id = kNoPreset;
  playback.audio_set_id = kNoPreset;
  playback.subtitle_set_id = kNoPreset;
  playback.pb_tag = kNoTag;
}

void reset_seek_and_pause(dash_ctrl_handle& playback) {
  playback.is_first_play = 1;
  playback.report_enable = 1;
  playback.is_seeking = 0;
  playback.is_track_seek = 0;
  playback.is_period_offset_seek = 0;
  playback.is_special_seek = 0;
  playback.stop_seek_time = kNoStopSeek;
  playback.is_pb_paused = 0;
  playback.is_stream_inactive = 0;
}

}  // namespace zavdash
