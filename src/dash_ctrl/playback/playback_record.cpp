/*
 * Puts a playback's record, event lists and live end marks back to a starting state, and reads its
 * current segment ids from the back-end with the mutex opened for the query.
 */
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_table/record_memory.h"
#include "runtime/log.h"

namespace zavdash {

constexpr int32_t kNoPreset = -1;
// Names no handle: a player that is still being closed finds no playback through its tag.
constexpr uint32_t kNoTag = 0xFFFFFFFFu;
constexpr int32_t kNoStopSeek = -1;
constexpr uint32_t kInbandEndReached = 1;

void clear_playback_record(dash_ctrl_handle& playback) {
  // Carried over the wipe so that old tickets stop matching: one taken at generation 4 fails
  // still_current once the record holds 5.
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
  // Play takes this as its start position only when it is above 0, so -1 leaves the requested time
  // in force.
  playback.stop_seek_time = kNoStopSeek;
  playback.is_pb_paused = 0;
  playback.is_stream_inactive = 0;
}

void free_inband_lists(dash_ctrl_handle& playback) {
  for (IZAV_DASH_INBANDEVENTMSG_T& head : playback.inband_msg_lists) {
    // The head lies inside the record, so only the nodes linked behind it are freed.
    IZavDashPb_Table_free_InbandEventMsg(head.ptNext);
    head.ptNext = nullptr;
  }
}

void clear_inband_ends(uint32_t handle, const char* function) {
  for (uint32_t& word : g_dash_live_update[handle].inband_end) {
    if (word != kInbandEndReached) continue;
    word = 0;
    DASH_LOG_MAIN_AS(function, "seek other time\n");
  }
}

EntryIds read_current_ids(uint32_t handle, uint32_t stream_type, ControllerLock& lock) {
  // Copied while the mutex is still held, as the record may change once it is released.
  const uint32_t status = g_dash_ctrl.handles[handle].hanle_status;
  EntryIds ids;
  lock.release();
  DashPb_getCurrentID(handle, status, stream_type, &ids.period, &ids.set, &ids.representation);
  lock.reacquire();
  return ids;
}

}  // namespace zavdash
