// A live presentation on the loopback origin, computed at request time from a clock. The MPD is
// dynamic and slides with the clock; a segment answers 404 before its last byte has been produced
// and after it has left the time-shift window, as a live packager's origin does. The bytes of the
// segments are those of an ffmpeg presentation, looped: the player stand-in does not decode them.
// Every request is logged with its time on the origin's clock and the status it got, so that a test
// can prove that no segment was missed, repeated or asked for early.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/origin_server.h"

namespace zavdash::e2e {

// How the segments of the representation are addressed.
enum class LiveAddressing {
  kNumberWithDuration,  // SegmentTemplate @duration, media "$Number$"
  kTimeWithTimeline,    // SegmentTimeline of the window, media "$Time$"
  kNumberWithTimeline,  // SegmentTimeline of the window, media "$Number$"
};

// The UTCTiming element that the MPD carries; the origin serves its clock at the path.
enum class LiveUtcTiming { kNone, kHttpIso, kHttpXsdate, kHttpHead };

// An event of the MPD's EventStream in the first period.
struct LiveMpdEvent {
  std::string scheme_id_uri = "urn:zavdash:test:event";
  std::string value = "1";
  uint32_t id = 0;
  int64_t presentation_time_ms = 0;  // from the period start, timescale 1000
  int64_t duration_ms = 1000;
  std::string message;  // the element's text
};

// An in-band event: an emsg box (version 0) put in front of the media segment `segment_index` of
// the first period, with an InbandEventStream of its scheme and value on the adaptation set.
struct LiveInbandEvent {
  std::string scheme_id_uri = "urn:zavdash:test:inband";
  std::string value = "1";
  uint32_t id = 0;
  int64_t segment_index = 0;
  uint32_t duration_ticks = 0;  // in the representation's timescale
  std::string message;
};

struct LiveOptions {
  LiveAddressing addressing = LiveAddressing::kNumberWithDuration;
  std::string prefix = "/live";  // the MPD is prefix + "/manifest.mpd"
  // The segment duration in ticks of the timescale: 0.5 s by default; 14000 makes it no whole
  // number of milliseconds.
  uint32_t timescale = 30000;
  uint32_t segment_ticks = 15000;
  uint64_t start_number = 1;  // @startNumber of every period
  // Unix time of availabilityStartTime, on the origin's clock; unset: the whole second a minute
  // before the origin was made.
  std::optional<int64_t> availability_start_unix_ms;
  // How long a segment stays available after it is produced, and the span of a sliding timeline.
  std::chrono::milliseconds time_shift_buffer_depth{10000};
  // The MPD states the depth. With it the module replaces a minimumUpdatePeriod under 10 s by the
  // depth; without it, it takes the period as it is.
  bool announce_time_shift_buffer_depth = true;
  std::chrono::milliseconds minimum_update_period{2000};
  std::chrono::milliseconds min_buffer_time{1000};
  std::optional<std::chrono::milliseconds> suggested_presentation_delay;
  // A second period that starts at this time from availabilityStartTime, a whole number of
  // segments; it is in the MPD once the origin's clock is `new_period_notice` before it.
  std::optional<std::chrono::milliseconds> new_period_start;
  std::chrono::milliseconds new_period_notice{4000};
  // The origin's clock runs this far ahead of the local one (negative: behind). The MPD's times
  // and the availability of the segments follow the origin's clock, as does the UTCTiming answer.
  std::chrono::milliseconds clock_offset{0};
  LiveUtcTiming utc_timing = LiveUtcTiming::kNone;
  // The MPD has no Period until add_content() is called.
  bool starts_empty = false;
  std::vector<LiveMpdEvent> mpd_events;
  std::vector<LiveInbandEvent> inband_events;
};

// One request of a segment of the presentation, as the origin saw it.
struct LiveSegmentRequest {
  int64_t at_unix_ms = 0;  // on the origin's clock
  std::string path;
  int period = 0;                      // 0 the first, 1 the new one
  bool init = false;                   // the initialisation segment
  int64_t index = 0;                   // media: 0 for the segment that starts at the period start
  int status = 0;                      // what the origin answered: 200 or 404
  bool early = false;                  // asked for before its last byte was produced
  bool late = false;                   // asked for after it left the time-shift window
  int64_t available_from_unix_ms = 0;  // when its last byte was produced
};

class LiveOrigin {
 public:
  // Serves the presentation on `server` under `options.prefix`, for as long as the server lives:
  // what answers shares its state with this object and does not need it to live.
  LiveOrigin(test::OriginServer& server, LiveOptions options);
  ~LiveOrigin();
  LiveOrigin(const LiveOrigin&) = delete;
  LiveOrigin& operator=(const LiveOrigin&) = delete;

  std::string mpd_url() const;
  std::string utc_timing_url() const;  // prefix + "/time"

  // The origin's clock (local clock + clock_offset), as Unix milliseconds.
  int64_t now_unix_ms() const;
  int64_t availability_start_unix_ms() const;
  // The start of `period` from availabilityStartTime, in ms; the duration of a segment in ms.
  double period_start_ms(int period) const;
  double segment_duration_ms() const;
  // The newest media segment of `period` that is produced now; -1 when none yet.
  int64_t newest_index(int period) const;

  // From now on the MPD has its periods (after starts_empty).
  void add_content();
  // From now on the MPD is static, its presentation ends with the newest segment produced now,
  // and every segment up to that end stays available.
  void turn_static();
  // From now on the MPD answers `status` with an empty body (0: served again).
  void fail_mpd(int status);
  // The MPD text as the origin would answer it now.
  std::string mpd_now() const;

  // Requests logged so far, in their order.
  std::vector<LiveSegmentRequest> segment_requests() const;
  std::vector<int64_t> mpd_request_times_unix_ms() const;
  // Media requests of `period` answered 200, by index in their order.
  std::vector<int64_t> served_indices(int period) const;

  // What went wrong among the media requests so far, one line each, empty when nothing did: a
  // segment asked for early or late, a segment asked for again after it was served, and a gap
  // between two served segments of a period. Each period's first segment may be any.
  std::string sequence_faults() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zavdash::e2e
