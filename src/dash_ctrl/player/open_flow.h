// The opening of a playback: the control thread's open flow for the open message, and the steps
// of it that the live refresh thread's deferred open repeats once a live MPD has content.
//
// Each step runs on one thread for one playback, takes the controller mutex only around its
// reads and writes of the controller state and the table, and makes no back-end call, download,
// time request, post or notification with it held. After every re-lock a step compares the
// playback's generation with the one taken when the opening began: when it changed, Close has
// released the playback (or a new one took the slot) and the step drops its work. A step that
// fails reports its own failure to the application and answers false; `Opening::keep_playback`
// then says whether the playback stays for Close (the failures that leave it in status 2) or the
// caller gives it up with finish_failed_opening.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_state.h"
#include "zavpb_ctrl.h"

namespace zavdash {

struct Opening {
  uint32_t handle = 0;
  uint32_t generation = 0;     // the playback's, when the opening began
  int64_t download_utc_s = 0;  // handle clock before the MPD download
  bool ms3_location = false;   // the MPD comes from the part of an MS3 URL after "#"
  uint32_t dynamic = 0;        // 1 for a dynamic MPD
  uint32_t player = 0;         // the back-end handle once opened
  bool cancelled = false;      // the playback was released or closed while it was opening
  bool keep_playback = false;  // a failure that leaves the playback for Close
  // The deferred open asked the DRM thread for a licence flow, whose answer decides the keys.
  bool licence_flow_queued = false;
  // The function that the shared steps' log lines name; null: each step's own. The deferred
  // open's lines name the live refresh thread.
  const char* log_function = nullptr;
  IZAV_PB_CTRL_ENGINE_PARAM_T engine_param{};
  uint64_t seek_start_ms = 0;
  uint64_t seek_end_ms = 0;
};

// The handler of the open message on the control thread.
void handle_open_message(uint32_t handle);
// The handler of DASH_CTRL_OPEN_DRM_FLOW_MSG: the opening that waited for its licence flow on the
// DRM thread goes on with the flow's result.
void handle_open_drm_flow_message(uint32_t handle);

// An opening for the playback as it is now. With the controller mutex held.
Opening opening_of(uint32_t handle);

// With the controller mutex held: true when the playback is still the one of the opening. A
// playback closed while it opened (status 0, same generation) is released here and counts as
// gone; so does one released or replaced (generation changed). Either way `cancelled` is set.
bool still_opening(Opening& opening);

// Gives a failed opening up with the one release, unless it was cancelled or is kept for Close.
// Without the controller mutex.
void finish_failed_opening(Opening& opening);

// The URL on which the deferred open of a live playback asks the DRM thread for its licence flow:
// the whole MS3 URL when the opening took its MPD from behind its "#", else empty (the
// playback's own URL). It stays until the handle's next opening.
const char* deferred_licence_url(uint32_t handle);

// Takes the MPD's minimum update period into the live record and its Location, resolved against
// the MPD URL when relative, into `mpd_url`. With the controller mutex held.
void take_dynamic_info(uint32_t handle);

// The steps that the deferred open shares; without the controller mutex unless they say
// otherwise, in this order where both use them.
bool open_player_instance(Opening& opening);  // back-end Open, handle into the record
// With the controller mutex held: the engine record up to its entry provider, and the dynamic
// flag.
void fill_engine_record(Opening& opening);
// With the controller mutex held: the total duration and the buffer size into the engine record,
// and `total_duration`. The presentation duration is left to the caller.
void fill_durations(Opening& opening);
void apply_dash_type(const Opening& opening, uint32_t dynamic);  // with the controller mutex held
bool hand_http_parameters(Opening& opening);      // proxy, user agent, cookie, CA file
bool set_engine_parameters(Opening& opening);     // from here the back-end asks for segments
bool register_player_callback(Opening& opening);  // from here it reports its events
void report_stream_kinds(Opening& opening);       // event 111
void report_mpd_info(Opening& opening);           // event 135
// Status 3 unless the playback was closed meanwhile; then event 100.
bool report_open_done(Opening& opening);
// The encrypt information and agent instance of the record; an application's instance of the
// pre-delivery kinds fixes the mode first, and any application's instance is followed by code 7.
bool hand_encryption(Opening& opening);

// The second half of the control thread's open flow, from the initial tracks to event 100.
bool complete_opening(Opening& opening);

}  // namespace zavdash
