#include "dash_table/template_number.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "dash_table/lookup_cache.h"
#include "dash_table/segment_search.h"
#include "dash_table/segment_timing.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

uint64_t g_start_number_time[zavdash::kHandleCount][zavdash::kTrackTypeCount] = {};
uint8_t g_shoulddelay[zavdash::kHandleCount] = {};

namespace zavdash {
namespace {

// Without units the segment's millisecond forms are counted, as at a timescale of 1000.
constexpr uint32_t kMillisecondTimescale = 1000;
constexpr uint64_t kDelaySegments = 3;
constexpr uint64_t kLeastDefaultDelayMs = 12000;
constexpr uint64_t kShortestDelayS = 11;
constexpr uint64_t kLeastGuardDepthS = 2;
constexpr size_t kNumberTextSize = 50;
constexpr size_t kDefaultUrlSize = 1024;

struct TrackNumbering {
  bool handed_out = false;       // a number was handed out since the playback opened
  uint64_t segment_number = 0;   // the number last handed out
  uint64_t prev_entry_time = 0;  // request time of the previous call, ms
  uint64_t first_play_time = 0;  // wall clock at the last first play or MPD update, s
};

struct HandleNumbering {
  TrackNumbering track[kTrackTypeCount];
};

HandleNumbering g_numbering[kHandleCount];

uint64_t seconds_to_ms(uint64_t seconds) {
  return seconds > UINT64_MAX / kMsPerSecond ? UINT64_MAX : seconds * kMsPerSecond;
}

uint64_t multiply(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// What one call works with.
struct Numbering {
  uint32_t handle;
  IZAV_DASH_TABLE_LOOKUP_T& lookup;
  const IZAV_DASH_SEGMENT_T& segment;
  uint64_t period_start_ms;
  bool period_changed;
  uint32_t type;
  uint32_t timescale;
  uint64_t duration_units;  // never 0
  uint64_t depth_s;         // time-shift buffer depth
  bool timeline;
  bool anchor;
  IZAV_DASH_SEGMENT_T found{};  // the segment of the last position lookup in a timeline list
  TrackNumbering& state;
};

// The live point as an offset into the period: the wall clock since the availability start,
// less the period start.
uint64_t wall_offset_ms(const Numbering& n) {
  const uint64_t now_s = n.lookup.u8CurTime;
  const uint64_t available_s = n.lookup.u8AvailableStartTime;
  const uint64_t since_ms = seconds_to_ms(now_s > available_s ? now_s - available_s : 0);
  return since_ms > n.period_start_ms ? since_ms - n.period_start_ms : 0;
}

// Where a playback that goes to the live point starts: without a timeline the newest segment
// produced whole, as the first request does; the one that holds the live point is still being
// made, and each 404 for it would only bring it back again. A timeline lists no more than has
// been made.
uint64_t live_edge_offset_ms(const Numbering& n) {
  const uint64_t offset_ms = wall_offset_ms(n);
  if (n.timeline) return offset_ms;
  const uint64_t lag_ms = live_edge_lag_ms(timescale_to_ms(n.duration_units, n.timescale));
  return offset_ms > lag_ms ? offset_ms - lag_ms : 0;
}

uint64_t offset_of(const Numbering& n, uint64_t time_ms) {
  return time_ms > n.period_start_ms ? time_ms - n.period_start_ms : 0;
}

// The position of an offset into the period: in a timeline list by search, else by division.
// -1 when the search fails.
int64_t position_at_offset(Numbering& n, uint64_t offset_ms) {
  if (n.timeline)
    return DashPb_Table_findOffsetNumber(saturating_add(n.period_start_ms, offset_ms), &n.segment,
                                         &n.found);
  return static_cast<int64_t>(ms_to_timescale(offset_ms, n.timescale) / n.duration_units);
}

int64_t position_of_time(Numbering& n, uint64_t time_ms) {
  return position_at_offset(n, offset_of(n, time_ms));
}

bool fail_position() {
  DASH_LOG_ERROR("find offset number fail \n");
  return false;
}

// A seek across periods after an update or period change plays the number of its own time.
bool apply_multi_period_seek(Numbering& n) {
  const uint64_t time_ms = n.lookup.u8Time;
  if (n.depth_s == 0 || n.lookup.fgSeekMultiPeriod == 0 || time_ms >= seconds_to_ms(n.depth_s))
    return true;
  const int64_t position = position_of_time(n, time_ms);
  if (position < 0) return fail_position();
  n.state.segment_number = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  DASH_LOG_MAIN("seeked in multi period & mpd update done, new_index[%d]=%llu\n", n.type,
                static_cast<unsigned long long>(n.state.segment_number));
  return true;
}

void log_delay(const Numbering& n) {
  const uint64_t delay_s = DashPb_Table_adjustDelayTm(
      n.lookup.u8PresentationDelay, timescale_to_ms(n.duration_units, n.timescale),
      g_shoulddelay[n.handle]);
  if (n.lookup.u8CurTime > saturating_add(n.lookup.u8AvailableStartTime, delay_s) &&
      n.lookup.au4FirstPlay[n.type] == 1 && delay_s <= kShortestDelayS)
    DASH_LOG_ERROR("presentationDelay < 12s\n");
  DASH_LOG_MAIN("[tType == %d]--presentationDelay = %llu, g_ntp_offset = %llu\n", n.type,
                static_cast<unsigned long long>(delay_s),
                static_cast<unsigned long long>(g_ntp_offset[n.handle]));
}

// Moves `number`, that of the live point, back to the live edge, though never below a number
// handed out before; false when the position lookup fails.
bool live_edge_number(Numbering& n, bool reusable, uint64_t& number) {
  const int64_t position = position_at_offset(n, live_edge_offset_ms(n));
  if (position < 0) return false;
  const uint64_t edge = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  number = reusable ? std::max(edge, n.state.segment_number) : edge;
  return true;
}

// The number that the first request of a playback, or the first after an MPD update, works out.
struct StartNumber {
  bool updated;            // the request is the first after an MPD update
  uint64_t offset_ms = 0;  // the offset into the period that `number` was found at
  uint64_t number = 0;
  uint64_t time_number = 0;    // the number of the request's own time
  bool at_live_point = false;  // `number` is still that of the live point
  bool same_time = false;      // the request asks again for the time of the one before
};

void note_first_play(Numbering& n) {
  const IZAV_DASH_TABLE_LOOKUP_T& lookup = n.lookup;
  log_delay(n);
  n.state.first_play_time = lookup.u8CurTime;
  DASH_LOG_MAIN("[tType == %d]--FirstPlayTime=%llu s, FirstAvailableStartTime=%llu\n", n.type,
                static_cast<unsigned long long>(lookup.u8CurTime),
                static_cast<unsigned long long>(lookup.u8AvailableStartTime));
}

// The number at the live point after an update, else at the request's time; a timeline that
// does not reach the live point falls back to the request's time. False when the lookup fails.
bool number_at_first_offset(Numbering& n, StartNumber& start) {
  const uint64_t time_ms = n.lookup.u8Time;
  start.offset_ms = !n.anchor && start.updated ? wall_offset_ms(n) : offset_of(n, time_ms);
  DASH_LOG_INFO("first playoffsetTime is (%llu) \n",
                static_cast<unsigned long long>(start.offset_ms));
  int64_t position = position_at_offset(n, start.offset_ms);
  if (n.timeline) {
    DASH_LOG_MAIN("timeline & start number exist\n");
    if (position < 0) {
      position = position_of_time(n, time_ms);
      start.offset_ms = offset_of(n, time_ms);
    }
  }
  if (position < 0) return false;
  start.number = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  // A timeline holds the live point's number as it stands.
  start.at_live_point = !n.anchor && start.updated && !n.timeline && !n.period_changed;
  return true;
}

// After an update the number never goes back. Only a number handed out before is reused: the
// first request of a playback has none.
void never_below_handed_out(const Numbering& n, StartNumber& start) {
  if (start.updated && !n.period_changed && n.state.handed_out &&
      n.state.segment_number > start.number) {
    start.number = n.state.segment_number;
    start.at_live_point = false;
  }
}

bool number_of_request_time(Numbering& n, StartNumber& start) {
  const int64_t position = position_of_time(n, n.lookup.u8Time);
  if (position < 0) return false;
  start.time_number = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  return true;
}

// A request for the same time again after an update gets the same number, unless the number
// found lies more than the time-shift depth past that of the request's time.
void repeat_for_same_time(const Numbering& n, StartNumber& start) {
  const bool guard =
      n.depth_s >= kLeastGuardDepthS &&
      multiply(n.depth_s, n.timescale) / n.duration_units + start.time_number < start.number &&
      !n.anchor;
  start.same_time = n.state.handed_out && n.state.prev_entry_time == n.lookup.u8Time;
  if (start.updated && !n.period_changed && start.same_time && !guard) {
    start.number = n.state.segment_number;
    start.at_live_point = false;
    DASH_LOG_MAIN("After MPD update, request same time. so give same index(%llu)\n",
                  static_cast<unsigned long long>(start.number));
  }
}

// After an update a request time within the time-shift depth of the offset found plays its own
// number.
void follow_request_time(const Numbering& n, StartNumber& start) {
  const uint64_t time_ms = n.lookup.u8Time;
  const uint64_t drift_ms =
      start.offset_ms > time_ms ? start.offset_ms - time_ms : time_ms - start.offset_ms;
  if (!start.updated || (n.depth_s != 0 && drift_ms >= seconds_to_ms(n.depth_s))) return;
  DASH_LOG_MAIN("playoffset(%lld), u8Time(%lld), retrySameTime(%d)\n",
                static_cast<long long>(start.offset_ms), static_cast<long long>(time_ms),
                start.same_time ? 1 : 0);
  start.number = start.same_time ? n.state.segment_number : start.time_number;
  start.at_live_point = false;
}

// Hands out the number, never below the first, with the start time of its segment.
void record_start_number(Numbering& n, uint64_t number) {
  const uint64_t first_number = n.segment.u4StartNumber;
  n.state.segment_number = std::max(number, first_number);
  number = n.state.segment_number;
  uint64_t& start_time = g_start_number_time[n.handle][n.type];
  start_time =
      n.timeline ? n.found.u8StartTimeMs
                 : timescale_to_ms(multiply(number - first_number, n.duration_units), n.timescale);
  DASH_LOG_MAIN("[tType == %d]--FirstStartIndex=%llu, StartNumberTime=%llu s\n", n.type,
                static_cast<unsigned long long>(number),
                static_cast<unsigned long long>(start_time));
}

// The first request of a playback, or the first after an MPD update.
bool number_at_start(Numbering& n) {
  StartNumber start{n.lookup.au1MpdUpdate[n.type] != 0};
  note_first_play(n);
  if (!number_at_first_offset(n, start)) return fail_position();
  never_below_handed_out(n, start);
  if (!number_of_request_time(n, start)) return fail_position();
  repeat_for_same_time(n, start);
  follow_request_time(n, start);
  if (start.at_live_point && !live_edge_number(n, n.state.handed_out, start.number))
    return fail_position();
  record_start_number(n, start.number);
  if (n.period_changed || start.updated) return apply_multi_period_seek(n);
  return true;
}

void log_period_change(const Numbering& n) {
  DASH_LOG_MAIN(
      "curTime=%llu,avalStTm=%llu,g_ntp_offset=%llu,curPeriodStartTimeMs=%llu,segmentStartNumber=%"
      "d\n",
      static_cast<unsigned long long>(n.lookup.u8CurTime),
      static_cast<unsigned long long>(n.lookup.u8AvailableStartTime),
      static_cast<unsigned long long>(g_ntp_offset[n.handle]),
      static_cast<unsigned long long>(n.period_start_ms), n.segment.u4StartNumber);
  DASH_LOG_MAIN("[tType == %d]--Period change, new_index=%llu\n", n.type,
                static_cast<unsigned long long>(n.state.segment_number));
}

bool number_after_period_change(Numbering& n) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = n.lookup;
  const uint64_t now_s = lookup.u8CurTime;
  const uint64_t since_s =
      now_s > lookup.u8AvailableStartTime ? now_s - lookup.u8AvailableStartTime : 0;
  // The request time carries on from the end of the period before; the wall clock would skip the
  // segments made since the new period began. Only a time that has left the window follows it.
  const bool time_left_window =
      n.depth_s != 0 && since_s > n.depth_s && lookup.u8Time < seconds_to_ms(since_s - n.depth_s);
  const uint64_t offset_ms =
      time_left_window ? live_edge_offset_ms(n) : offset_of(n, lookup.u8Time);
  int64_t position = position_at_offset(n, offset_ms);
  if (position < 0 && n.timeline) position = position_of_time(n, lookup.u8Time);
  if (position < 0) return fail_position();
  if (position < 1) {
    DASH_LOG_INFO("[tType=%d]--new period first segment\n", n.type);
    n.state.segment_number = n.segment.u4StartNumber;
  } else {
    n.state.segment_number = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  }
  log_period_change(n);
  return apply_multi_period_seek(n);
}

bool number_of_next_request(Numbering& n) {
  const int64_t position = position_of_time(n, n.lookup.u8Time);
  if (position < 0) return fail_position();
  // Past the end of a timeline the search answers its last segment, handed out already: the one
  // asked for is not in the MPD yet.
  if (n.timeline &&
      n.lookup.u8Time >= saturating_add(n.found.u8StartTimeMs, n.found.u8DurationMs)) {
    DASH_LOG_INFO("[tType == %d]--time %llu past the timeline, wait for the next MPD\n", n.type,
                  static_cast<unsigned long long>(n.lookup.u8Time));
    return false;
  }
  const uint64_t number = static_cast<uint64_t>(position) + n.segment.u4StartNumber;
  if (number != n.state.segment_number + 1)
    DASH_LOG_MAIN("[tType == %d]--Seek Get Entry(seekIndex = %llu, candidateIndex = %llu) ...\n",
                  n.type, static_cast<unsigned long long>(number),
                  static_cast<unsigned long long>(n.state.segment_number + 1));
  n.state.segment_number = number;
  return true;
}

// The URL with `number` over its number span, padded with zeros to the span's width.
char* write_number(const Numbering& n, uint64_t number) {
  const IZAV_DASH_SEGMENT_T& segment = n.segment;
  const int width = segment.i4NumberLast - segment.i4NumberFirst + 1;
  char text[kNumberTextSize];
  std::snprintf(text, sizeof(text), "%0*" PRIu64, width > 0 ? width : 1, number);
  const size_t url_length = std::strlen(segment.pu1Url);
  const size_t number_length = std::strlen(text);
  size_t size = kDefaultUrlSize;
  if (url_length + number_length + 1 >= kDefaultUrlSize) {
    size = url_length + number_length + 1;
    DASH_LOG_INFO(
        "[tType == %d]--MHP replaceUrl change default newUrl Length(new len == %d) ... \n", n.type,
        static_cast<int>(size));
  }
  char* const url = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(size)));
  if (url == nullptr) {
    DASH_LOG_ERROR("[tType == %d]--MHP replaceUrl failed ... \n", n.type);
    return nullptr;
  }
  const size_t before = static_cast<size_t>(segment.i4NumberFirst);
  const size_t after = std::min(url_length, static_cast<size_t>(segment.i4NumberLast) + 1);
  std::snprintf(url, size, "%.*s%s%s", static_cast<int>(before), segment.pu1Url, text,
                segment.pu1Url + after);
  url[size - 1] = '\0';
  DASH_LOG_INFO("[tType == %d]--new segment url is : %s... \n", n.type, url);
  return url;
}

// The segment at `position` of the list, or its last one; a copy without its link.
IZAV_DASH_SEGMENT_T segment_at(const IZAV_DASH_SEGMENT_T& list, uint64_t position) {
  const IZAV_DASH_SEGMENT_T* segment = &list;
  for (uint64_t i = 0; i < position && segment->ptNext != nullptr; i++) segment = segment->ptNext;
  IZAV_DASH_SEGMENT_T copy = *segment;
  copy.ptNext = nullptr;
  return copy;
}

bool has_number_span(const IZAV_DASH_SEGMENT_T* segment) {
  return segment != nullptr && segment->pu1Url != nullptr && segment->i4NumberFirst >= 0 &&
         segment->i4NumberLast >= segment->i4NumberFirst &&
         static_cast<size_t>(segment->i4NumberFirst) <= std::strlen(segment->pu1Url);
}

// The lines of the numbering steps that belong to the operation itself.
constexpr char kReplaceUrl[] = "DashPb_Table_replaceUrl";

// What numbers are counted in: without a timescale the millisecond forms stand in, so no divisor
// is ever 0. A duration of 0 leaves the segment without a number.
struct NumberUnits {
  uint32_t timescale;
  uint64_t duration_units;
};

NumberUnits number_units(const IZAV_DASH_SEGMENT_T& segment) {
  const uint32_t rep_timescale = g_lookup_rep != nullptr ? g_lookup_rep->u4TimeScale : 0;
  if (rep_timescale != 0 && segment.u8Duration != 0) return {rep_timescale, segment.u8Duration};
  return {kMillisecondTimescale, segment.u8DurationMs};
}

bool can_number(uint32_t handle, const IZAV_DASH_TABLE_LOOKUP_T* lookup,
                const IZAV_DASH_SEGMENT_T* segment, const uint64_t* number,
                const uint64_t* periodStart) {
  return handle < kHandleCount && lookup != nullptr && number != nullptr &&
         periodStart != nullptr && lookup->tType < kTrackTypeCount && has_number_span(segment) &&
         number_units(*segment).duration_units != 0;
}

Numbering numbering_for(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T& lookup,
                        const IZAV_DASH_SEGMENT_T& segment, uint64_t period_start_ms,
                        bool period_changed) {
  const uint32_t type = lookup.tType;
  const NumberUnits units = number_units(segment);
  const double depth_s = table_facts(handle).time_shift_buffer_depth_s;
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  return Numbering{handle,
                   lookup,
                   segment,
                   period_start_ms,
                   period_changed,
                   type,
                   units.timescale,
                   units.duration_units,
                   depth_s > 0 ? static_cast<uint64_t>(depth_s) : 0,
                   segment.fgTimeline == 1,
                   table != nullptr && table->fgMpdAnchor != 0,
                   {},
                   g_numbering[handle].track[type]};
}

void log_numbering(const Numbering& n) {
  DASH_LOG_INFO_AS(kReplaceUrl,
                   "[tType == %d]--cur_time(%llu) availableStartTm(%llu), period_time(%lld)\n",
                   n.type, static_cast<unsigned long long>(n.lookup.u8CurTime),
                   static_cast<unsigned long long>(n.lookup.u8AvailableStartTime),
                   static_cast<long long>(n.period_start_ms));
  DASH_LOG_INFO_AS(kReplaceUrl, "[tType == %d]--cur period first segment url is : %s... \n", n.type,
                   n.segment.pu1Url);
}

bool number_request(Numbering& n) {
  if (n.lookup.au4FirstPlay[n.type] == 1 || n.lookup.au1MpdUpdate[n.type] != 0)
    return number_at_start(n);
  if (n.period_changed) return number_after_period_change(n);
  return number_of_next_request(n);
}

// Notes the number handed out; in a timeline the request takes the timing of its segment.
void hand_out_number(Numbering& n) {
  // A number handed out before under another @startNumber never goes below this one.
  n.state.segment_number = std::max(n.state.segment_number, uint64_t{n.segment.u4StartNumber});
  n.state.handed_out = true;
  n.lookup.au1MpdUpdate[n.type] = 0;
  n.state.prev_entry_time = n.lookup.u8Time;
  if (!n.timeline) return;
  n.found = segment_at(n.segment, n.state.segment_number - n.segment.u4StartNumber);
  n.lookup.u8DurationMs = n.found.u8DurationMs;
  n.lookup.u8Time = n.found.u8StartTimeMs;
  DASH_LOG_MAIN_AS(kReplaceUrl, "u8Duration=%llu, start time is=%llu\n",
                   static_cast<unsigned long long>(n.lookup.u8DurationMs),
                   static_cast<unsigned long long>(n.lookup.u8Time));
}

}  // namespace

uint64_t live_edge_lag_ms(uint64_t segment_duration_ms) {
  return saturating_add(saturating_add(segment_duration_ms, kDurationCutMs), kHandleClockLeadMs);
}

void reset_template_numbers(uint32_t handle) {
  if (handle >= kHandleCount) return;
  g_numbering[handle] = HandleNumbering{};
  for (uint64_t& time : g_start_number_time[handle]) time = 0;
}

}  // namespace zavdash

extern "C" {

char* DashPb_Table_replaceUrl(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup,
                              IZAV_DASH_SEGMENT_T* segment, uint64_t* number,
                              const uint64_t* periodStart, uint32_t periodChanged) {
  using namespace zavdash;
  if (!can_number(handle, lookup, segment, number, periodStart)) {
    DASH_LOG_ERROR("MHP replaceUrl NO number to replace ... \n");
    return nullptr;
  }
  Numbering n = numbering_for(handle, *lookup, *segment, *periodStart, periodChanged == 1);
  log_numbering(n);
  if (!number_request(n)) return nullptr;
  hand_out_number(n);
  *number = n.state.segment_number;
  return write_number(n, *number);
}

int64_t DashPb_Table_findOffsetNumber(uint64_t timeMs, const IZAV_DASH_SEGMENT_T* list,
                                      IZAV_DASH_SEGMENT_T* out) {
  if (list == nullptr || out == nullptr) {
    DASH_LOG_ERROR("The input parameter in findOffsetNumber is invalid \n");
    return -1;
  }
  int64_t position = 0;
  const IZAV_DASH_SEGMENT_T* segment = list;
  for (;; segment = segment->ptNext, position++) {
    if (segment->u8StartTimeMs <= timeMs &&
        timeMs < zavdash::saturating_add(segment->u8StartTimeMs, segment->u8DurationMs)) {
      DASH_LOG_INFO("we find segment offsetNumber (%lld)!\n", static_cast<long long>(position));
      break;
    }
    if (segment->ptNext == nullptr) {
      DASH_LOG_ERROR(
          "playoffsetTime %llu > mpdTimeLine_endtime %llu, we should wait for server produce mpd\n",
          static_cast<unsigned long long>(timeMs),
          static_cast<unsigned long long>(zavdash::segment_end(*segment)));
      break;
    }
  }
  *out = *segment;
  out->ptNext = nullptr;
  return position;
}

uint64_t DashPb_Table_adjustDelayTm(uint64_t delay, uint64_t durationMs, uint8_t shouldDelay) {
  if (delay != 0) {
    DASH_LOG_INFO("MPD has suggested delay time .\n");
    return delay;
  }
  if (shouldDelay != 1) return 0;
  DASH_LOG_INFO("MPD has not suggested delay time.\n");
  const uint64_t three = zavdash::kDelaySegments * durationMs;
  return (three > zavdash::kLeastDefaultDelayMs ? three : zavdash::kLeastDefaultDelayMs) /
         zavdash::kMsPerSecond;
}
}
