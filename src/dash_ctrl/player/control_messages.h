// The control thread's handlers of the messages that the player event callback and the segment
// entry provider post, so that their work runs here instead of on the back-end's threads. Each
// takes the message's handle, runs with the controller mutex not held, and drops a message whose
// playback has been released since it was posted.
#pragma once

#include <cstdint>

namespace zavdash {

void handle_period_change_message(uint32_t handle);
void handle_first_period_change_message(uint32_t handle);
void handle_playback_error_message(uint32_t handle);
void handle_parental_rating_error_message(uint32_t handle);
void handle_subtitle_show_message(uint32_t handle);
void handle_bitrate_change_message(uint32_t handle);
void handle_seek_range_message(uint32_t handle);
void handle_max_playout_rate_message(uint32_t handle);
void handle_stream_event_check_message(uint32_t handle);
void handle_start_play_position_message(uint32_t handle);
void handle_inband_event_message(uint32_t handle);
void handle_play_done_message(uint32_t handle);
void handle_prepared_done_message(uint32_t handle);
void handle_live_report_error_message(uint32_t handle);

}  // namespace zavdash
