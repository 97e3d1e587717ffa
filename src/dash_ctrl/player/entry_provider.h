// The segment entry provider, DashPb_Get_Entry_Fct (declared in player_callbacks.h): the back-end
// asks it for the next piece of a stream and it answers with the media segment and, where the
// MPD has them, the index and initialisation segments of the same representation.
//
// One request runs as a list of named steps over an EntryRequest. A step that settles the answer
// returns false after recording it: -1 (the request cannot be handled), 0 with the stream ended,
// or 0 with nothing yet ("wait": the back-end asks again).
//
// Locking: the steps hold the controller mutex; they release it only around message posts,
// back-end calls, the application's callback and the download of an on-request xlink, and check
// the playback's generation each time they take it again.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/player_events_window.h"
#include "dash_table/lookup_record.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// Timing modes of a live request, as the lookup takes them.
enum RequestTiming : uint32_t {
  kTimingAvailability = 0,    // times on the MPD's availability time line
  kTimingFromFirstStart = 1,  // times counted from the first availability start
  kTimingStatic = 2,
};

struct EntryRequest {
  EntryRequest(ControllerLock& held, IZAV_PB_CTRL_DASH_ENTRY_T* list) : lock(held), entry(list) {}

  ControllerLock& lock;
  IZAV_PB_CTRL_DASH_ENTRY_T* entry;
  PlaybackTicket ticket{};
  uint32_t player = 0;
  uint32_t stream_type = 0;  // 2, 3 or 4
  uint32_t track = 0;        // 0, 1 or 2
  int32_t audio_index = -1;
  uint64_t time_ms = 0;
  uint64_t now_s = 0;
  uint64_t availability_start_s = 0;
  uint64_t availability_end_s = 0;
  bool first_subtitle = false;
  IZAV_DASH_TABLE_LOOKUP_T lookup{};
  int32_t result = 0;
  int32_t media_result = 0;  // of the media lookup
  // A message to post once the mutex is finally released; 0 for none.
  int32_t final_message = 0;

  dash_ctrl_handle& playback() const { return playback_of(ticket); }
  bool first_request() const { return lookup.au4FirstPlay[track] == 1; }
};

// Settling the answer; each returns false, so that a step can end the flow with it.
bool answer(EntryRequest& request, int32_t result);
bool end_stream(EntryRequest& request);
bool wait_for_later(EntryRequest& request);

// The live steps (entry_provider_live.cpp): the availability window and the request's timing.
bool within_availability(EntryRequest& request);
bool set_request_timing(EntryRequest& request);
// The on-request xlink (entry_provider_xlink.cpp): downloads, merges and looks up again.
bool resolve_xlink_period(EntryRequest& request, IZAV_DASH_XLINK_ENTRY_T& xlink,
                          int32_t* lookup_result);

}  // namespace zavdash
