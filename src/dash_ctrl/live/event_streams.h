// The event streams of what is playing, as the application sees them: each MPD EventStream of the
// current period and each in-band event stream of the representations being played is one text
// track, announced with event 130 and withdrawn with event 131. The DVB parental rating of the
// period is decided here against the age and region given at Open, and streams that announce MPD
// updates are recognised. The events themselves are reported by the control thread's due-event
// check.
//
// Locking: both routines are entered with the controller mutex held and return with it held.
// They open a window in it around the current-id query and around each notification, and leave
// the playback alone when its generation changed meanwhile (the result is then 0).
#pragma once

#include <cstdint>

namespace zavdash {

// Results of the two routines.
inline constexpr uint32_t kEventStreamsAllowed = 0;
inline constexpr uint32_t kMpdEventRatingRefused = 20;
inline constexpr uint32_t kInbandEventRatingRefused = 1;

// What an application reads in a text track of an event stream.
inline constexpr uint32_t kEventTextTrackKind = 11;
inline constexpr uint32_t kEventTextTrackMode = 1;

// DashPb_Handle_EventStream for the period at index `period`, once that is known.
uint32_t handle_mpd_event_stream_of_period(uint32_t handle, uint32_t period);

// One stream type's (0 video, 1 audio, 2 subtitle) part of DashPb_Handle_inbandEventStream, for
// the given period, adaptation-set and representation numbers. Tells whether the call goes on
// with the next stream type.
enum class InbandStep { kNextType, kDone, kRefused };
InbandStep handle_inband_event_stream_of(uint32_t handle, uint32_t type, uint32_t period,
                                         uint32_t set, uint32_t representation);

}  // namespace zavdash

extern "C" {

// Brings the MPD event text track in line with the current period and checks its DVB parental
// rating, filling the playback's rating record; a period without a rating leaves the record
// empty. 0, or 20 when the rating is refused.
uint32_t DashPb_Handle_EventStream(uint32_t handle);

// The same for the in-band event streams of the video, audio and subtitle entries being played:
// 0, or 1 when a DVB parental rating was refused.
uint32_t DashPb_Handle_inbandEventStream(uint32_t handle);
}
