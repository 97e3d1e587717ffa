#include "dash_ctrl/playback/playback_access.h"

namespace zavdash {

constexpr int32_t kNoPreset = -1;
// Names no handle: a player that is still being closed finds no playback through its tag.
constexpr uint32_t kNoTag = 0xFFFFFFFFu;

void clear_playback_record(dash_ctrl_handle& playback) {
  const uint32_t generation = playback.generation;
  playback = dash_ctrl_handle{};
  playback.generation = generation + 1;
  playback.video_rep_id = kNoPreset;
  playback.audio_set_id = kNoPreset;
  playback.subtitle_set_id = kNoPreset;
  playback.pb_tag = kNoTag;
}

}  // namespace zavdash
