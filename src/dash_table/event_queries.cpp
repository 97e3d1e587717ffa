/*
 * Answers event questions against the parsed presentation: which timed event is due now, which
 * event streams a period has, and whether a track's adaptation set or representation declares
 * inband events. Each query opens a QueryFrame, leaves with its result when it refuses, and then
 * takes the period from it. The cue query converts event times to milliseconds, searches the
 * streams in order and fills the caller's cue from the first event that is due. It then sets that
 * event's sent flag in the table, so repeated calls step through overlapping events one at a time.
 * The other two queries leave the table unchanged and hand out pointers into it, not copies.
 */
#include "dash_table/event_queries.h"

#include <cstring>

#include "dash_table/timing_queries.h"
#include "dash_table/track_queries.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

constexpr uint32_t kCueTrackKind = 11;
constexpr uint32_t kCueTrackMode = 1;
// Tested as a mask, so an ntpLive of 3 counts as live just as 1 does.
constexpr uint8_t kNtpLiveBit = 0x1;
constexpr size_t kDispatchTypeLen = IZAV_DASH_EVENT_CUE_DISPATCH_TYPE_LEN;
constexpr size_t kMessageLen = IZAV_DASH_EVENT_CUE_MESSAGE_LEN;
// Tells the caller through u4Level where the inband declaration was found.
enum InbandLevel : uint32_t { kLevelAdaptationSet = 0, kLevelRepresentation = 1 };

using tracks::EmptyPeriods;
using tracks::PeriodCheck;
using tracks::QueryRefusals;

// The cue query takes the period at its index as it is; the stream queries skip empty periods
// and answer 1 without a presentation.
constexpr QueryRefusals kCueRefusals{{tracks::kTableIsNullText}, {"table's mpd is null\n"}};
constexpr PeriodCheck kCuePeriod{EmptyPeriods::kTaken, {"mpd's period is null \n"}};
constexpr QueryRefusals kStreamRefusals{{tracks::kTableIsNullText},
                                        {"mpd is null \n", tracks::kQueryNone}};
constexpr PeriodCheck kStreamPeriod{EmptyPeriods::kSkipped,
                                    {"period is null \n", tracks::kQueryNone}};

// A half-open window: the start belongs to the cue, the end does not.
struct CueTimes {
  uint64_t start_ms;
  uint64_t end_ms;
};

// An event without a duration lasts to the end of the presentation.
CueTimes cue_times(const IZAV_DASH_EVENT_T& event, uint32_t timescale, uint64_t totalMs) {
  const uint64_t start = timescale_to_ms(event.u8PresentationTime, timescale);
  // The largest value stands for no end of its own, so the final minimum picks the total duration.
  uint64_t end = UINT64_MAX;
  if (event.u8Duration != 0) {
    uint64_t length = timescale_to_ms(event.u8Duration, timescale);
    // Very short events are stretched to the minimum, so that a caller asking at intervals has a
    // chance to meet them.
    if (length < kMinimumEventDurationMs) length = kMinimumEventDurationMs;
    // Saturating keeps a huge duration from wrapping round to an end before the start.
    end = saturating_add(start, length);
  }
  // With a total of 60000 ms, a start of 50000 and a length of 20000 give an end of 60000, not
  // 70000. An event starting at or after the total gets an empty window and is not found due.
  return {start, end < totalMs ? end : totalMs};
}

// A null event means nothing was found. Both pointers refer to table records, and the event is not
// const because the query sets its sent flag after filling the cue.
struct DueEvent {
  const IZAV_DASH_EVENTSTREAM_T* stream = nullptr;
  IZAV_DASH_EVENT_T* event = nullptr;
  CueTimes times{};
};

// What the cue query looks for: an event not yet sent whose cue holds the current time.
struct DueQuery {
  uint64_t cur_time_ms;
  bool skip;  // no event is due
  uint8_t ntp_live;
  // Upper limit for the end of each cue; while it is 0, every window is empty and nothing is due.
  uint64_t total_ms;
};

// The lines of the search belong to the cue query.
constexpr char kCueQuery[] = "IZavDashPb_Ctrl_GetEventStream";

void log_stream(const IZAV_DASH_EVENTSTREAM_T& stream, uint32_t timescale) {
  DASH_LOG_DEBUG_AS(kCueQuery, "MSG_BOX: u4TimeScale is %d !\n", timescale);
  DASH_LOG_DEBUG_AS(kCueQuery, "MSG_BOX: scheme_id_uri is %s !\n",
                    stream.pu1SchemeIdUri != nullptr ? stream.pu1SchemeIdUri : "");
  DASH_LOG_DEBUG_AS(kCueQuery, "MSG_BOX: Value is %s !\n",
                    stream.pu1Value != nullptr ? stream.pu1Value : "");
}

// Logs the event before deciding, so the skipped and already sent ones show in the log too. Of two
// cues 0 to 5000 and 5000 to 9000, a current time of 5000 matches just the second.
bool is_due(const IZAV_DASH_EVENT_T& event, const CueTimes& times, const DueQuery& query) {
  DASH_LOG_INFO_AS(kCueQuery,
                   "current(%llu) cue event startTime(%llu), Duration(%llu), EndTime(%llu), "
                   "ID(%u), Send(%d) \n",
                   static_cast<unsigned long long>(query.cur_time_ms),
                   static_cast<unsigned long long>(times.start_ms),
                   static_cast<unsigned long long>(event.u8Duration),
                   static_cast<unsigned long long>(times.end_ms), event.u4Id, event.fgSend);
  DASH_LOG_INFO_AS(kCueQuery, "NTPLive status(%d) \n", query.ntp_live);
  return !query.skip && event.fgSend == 0 && times.start_ms <= query.cur_time_ms &&
         query.cur_time_ms < times.end_ms;
}

// The first due event of the stream at index `s` of its period.
DueEvent due_in_stream(const IZAV_DASH_EVENTSTREAM_T& stream, uint32_t s, const DueQuery& query) {
  // A timescale of 0 counts as 1, which reads the event times as whole seconds.
  const uint32_t timescale = stream.u4TimeScale == 0 ? 1 : stream.u4TimeScale;
  log_stream(stream, timescale);
  if (stream.u4EventSize == 0 || stream.ptEvents == nullptr) {
    DASH_LOG_ERROR_AS(kCueQuery, "eventStream(%u) hasn't cue event! go to next one\n", s);
    // An empty result makes the caller go on to the next stream, so one stream without events does
    // not end the search.
    return {};
  }
  for (uint32_t e = 0; e < stream.u4EventSize; ++e) {
    IZAV_DASH_EVENT_T& event = stream.ptEvents[e];
    const CueTimes times = cue_times(event, timescale, query.total_ms);
    if (is_due(event, times, query)) return {&stream, &event, times};
    DASH_LOG_INFO_AS(kCueQuery, "curent event not suitable, find next one event! \n");
  }
  return {};
}

// Stream order decides before time does: a due event in an earlier stream wins even if one in a
// later stream started sooner. The caller has already checked that the stream array is not null.
DueEvent find_due_event(const IZAV_DASH_PERIOD_T& period, const DueQuery& query) {
  for (uint32_t s = 0; s < period.u4EventStreamSize; ++s) {
    const DueEvent due = due_in_stream(period.ptEventStreams[s], s, query);
    if (due.event != nullptr) return due;
  }
  return {};
}

// The scheme, a blank and the value; left as the caller cleared it when they do not fit.
void write_dispatch_type(const IZAV_DASH_EVENTSTREAM_T& stream, char* text) {
  const char* scheme = stream.pu1SchemeIdUri != nullptr ? stream.pu1SchemeIdUri : "";
  const size_t s = std::strlen(scheme);
  const size_t v = stream.pu1Value != nullptr ? std::strlen(stream.pu1Value) : 0;
  // The blank depends on the value being present, not on its length: an empty value still leaves a
  // trailing blank, a null one leaves none.
  const size_t separator = stream.pu1Value != nullptr ? 1 : 0;
  // Equality is refused as well, because the terminator needs one more byte. Scheme "urn:x" with
  // value "1" takes 5 + 1 + 1 = 7 characters, so the buffer must hold at least 8.
  if (s + v + separator >= kDispatchTypeLen) {
    DASH_LOG_ERROR_AS(kCueQuery, "current event msgBox's schemaURL len(%u) is longger than (%u)!\n",
                      static_cast<unsigned>(s + v), static_cast<unsigned>(kDispatchTypeLen));
  } else {
    std::memcpy(text, scheme, s);
    if (separator != 0) {
      text[s] = ' ';
      std::memcpy(text + s + 1, stream.pu1Value, v);
    }
    text[s + separator + v] = '\0';
  }
  // Also reached when nothing was written, so the text must already be terminated on entry; the
  // caller's clearing of the cue provides that.
  DASH_LOG_INFO_AS(kCueQuery, "MSG_BOX: u1inBandMetadataTrackDispatchType is %s !\n", text);
}

// A message of the cue's full size loses its last character to the terminator; a longer one is
// left out.
void write_message(const IZAV_DASH_EVENT_T& event, char* message) {
  if (event.pu1Message == nullptr) return;
  const size_t n = std::strlen(event.pu1Message);
  if (n > kMessageLen) {
    DASH_LOG_ERROR_AS(kCueQuery, "Data is too long!!! %u", static_cast<unsigned>(n));
    return;
  }
  // One byte is kept for the terminator: a length of kMessageLen - 1 is copied whole, and a length
  // of kMessageLen gives up its last character.
  const size_t copied = n < kMessageLen ? n : kMessageLen - 1;
  std::memcpy(message, event.pu1Message, copied);
  message[copied] = '\0';
  DASH_LOG_DEBUG_AS(kCueQuery, "MSG_BOX: Message_data is %s !\n", message);
}

// The times are the event's whole window, not what remains of it, so the start may lie well before
// the current time.
void fill_cue(const DueEvent& due, IZAV_DASH_EVENT_CUE_T& cue) {
  write_dispatch_type(*due.stream, cue.u1inBandMetadataTrackDispatchType);
  cue.u4TrackKind = kCueTrackKind;
  cue.u4TrackMode = kCueTrackMode;
  cue.u4EventId = due.event->u4Id;
  cue.u8CueStartMs = due.times.start_ms;
  cue.u8CueEndMs = due.times.end_ms;
  cue.u1CueReserved = 0;
  write_message(*due.event, cue.au1MessageData);
}

constexpr const char* kSetCountLines[] = {"video adaptSetCount=%d \n", "Audio adaptSetCount=%d \n",
                                          "Subtitle adaptSetCount=%d \n"};

// The sets of track type 0 video, 1 audio or 2 subtitle, their count logged; none for another.
tracks::KindSets logged_sets_of(const IZAV_DASH_PERIOD_T& period, uint32_t trackType) {
  // This check must come before the log line below, which uses the track type as an index into the
  // three texts.
  if (trackType > tracks::kTrackSubtitle) return {};
  const tracks::KindSets sets = tracks::sets_of(period, trackType);
  DASH_LOG_INFO_AS("IZavDashPb_Table_GetCurrentInbandEvent", kSetCountLines[trackType], sets.count);
  return sets;
}

// All three outputs are optional. The size is added to `declarations`, not stored, so a caller can
// sum over several calls but must set the start value itself: 2 before and a size of 3 give 5. The
// strings in `info` still belong to the table. Without a first record `info` stays untouched,
// although `found` is set.
void answer_inband(uint32_t size, const IZAV_DASH_INBANDEVENT_T* first, uint32_t level,
                   uint32_t* found, uint32_t* declarations, IZAV_DASH_INBAND_EVENT_INFO_T* info) {
  if (declarations != nullptr) *declarations += size;
  if (found != nullptr) *found = 1;
  if (info == nullptr || first == nullptr) return;
  info->pu1SchemeIdUri = first->pu1SchemeIdUri;
  info->pu1Value = first->pu1Value;
  info->pu1Id = first->pu1Id;
  info->u4Level = level;
}

}  // namespace
}  // namespace zavdash

using zavdash::tracks::QueryFrame;

extern "C" {

uint32_t IZavDashPb_Ctrl_GetEventStream(uint32_t handle, int32_t periodIndex, uint64_t curTimeMs,
                                        IZAV_DASH_EVENT_CUE_T* cue, uint8_t ntpLive) {
  DASH_LOG_INFO("index = %d  PeriodId = %d curTime = %lld\n", handle, periodIndex,
                static_cast<long long>(curTimeMs));
  QueryFrame frame(__func__, handle, cue != nullptr, zavdash::kCueRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(periodIndex, zavdash::kCuePeriod);
  if (period == nullptr) return frame.result();
  if (period->u4EventStreamSize == 0 || period->ptEventStreams == nullptr) {
    DASH_LOG_ERROR("period has no eventStream!\n");
    return 1;
  }
  DASH_LOG_INFO("current period has (%u) eventStream \n", period->u4EventStreamSize);
  uint64_t total_ms = 0;
  IZavDashPb_Table_GetTotalDuration(handle, &total_ms);
  // At time 0 of a live playback no event is handed out; the search still runs and logs the
  // events, then the query answers 1.
  const bool skip = curTimeMs == 0 && (ntpLive & zavdash::kNtpLiveBit) != 0;
  const zavdash::DueEvent due =
      zavdash::find_due_event(*period, {curTimeMs, skip, ntpLive, total_ms});
  if (due.event == nullptr) {
    DASH_LOG_ERROR("we couldn't find any cue event in current time.\n");
    return 1;
  }
  DASH_LOG_INFO("we has found the suitble cue msg \n");
  zavdash::fill_cue(due, *cue);
  // Set after the cue is filled, and what keeps the next call at the same time from returning this
  // event again.
  due.event->fgSend = 1;
  return 0;
}

uint32_t IZavDashPb_Table_GetCurrentEventStream(uint32_t handle, int32_t periodIndex,
                                                uint32_t* hasEventStream, void* /*unused*/,
                                                IZAV_DASH_EVENTSTREAM_T** eventStreams) {
  DASH_LOG_INFO("curPeridId(%d)\n", periodIndex);
  // Runs before the outputs are checked, hence the null test here. The value logged is the one the
  // caller passed in.
  DASH_LOG_INFO("index = %d, hasInbandEvent = %d\n", handle,
                hasEventStream != nullptr ? static_cast<int>(*hasEventStream) : 0);
  QueryFrame frame(__func__, handle, hasEventStream != nullptr && eventStreams != nullptr,
                   zavdash::kStreamRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(periodIndex, zavdash::kStreamPeriod);
  if (period == nullptr) return frame.result();
  if (period->u4EventStreamSize == 0 || period->ptEventStreams == nullptr) {
    *hasEventStream = 0;
    DASH_LOG_MAIN("Do not have EventStream\n");
    return 0;
  }
  *eventStreams = period->ptEventStreams;
  DASH_LOG_MAIN("EventStreamCount %d\n", period->u4EventStreamSize);
  *hasEventStream = 1;
  DASH_LOG_MAIN("Have EventStream\n");
  return 0;
}

uint32_t IZavDashPb_Table_GetCurrentInbandEvent(uint32_t handle, int32_t periodIndex,
                                                uint32_t adaptationSetIndex,
                                                uint32_t representationIndex, uint32_t trackType,
                                                uint32_t* found, uint32_t* declarations,
                                                IZAV_DASH_INBAND_EVENT_INFO_T* info) {
  // Cleared before any check, so that every answer of 1 or refusal leaves it at 0.
  if (found != nullptr) *found = 0;
  DASH_LOG_INFO("curPeridId(%d), curAdaptId(%d), curRepId(%d), curInstance(%d).\n", periodIndex,
                adaptationSetIndex, representationIndex, handle);
  // No output is required, so the frame is told that the outputs are in order.
  QueryFrame frame(__func__, handle, true, zavdash::kStreamRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(periodIndex, zavdash::kStreamPeriod);
  if (period == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const chosen =
      zavdash::logged_sets_of(*period, trackType).at(adaptationSetIndex);
  if (chosen == nullptr) return 1;
  const IZAV_DASH_ADAPTATIONSET_T& set = *chosen;
  // A declaration on the adaptation set takes precedence: the representation index is then neither
  // checked nor used, and the representation's own declarations are not counted.
  if (set.u4InbandEventSize > 0) {
    zavdash::answer_inband(set.u4InbandEventSize, set.ptInbandEvents, zavdash::kLevelAdaptationSet,
                           found, declarations, info);
    DASH_LOG_MAIN("apaptSet[%d] has inbandEvent.\n", adaptationSetIndex);
    return 0;
  }
  if (set.ptRepresentations == nullptr || representationIndex >= set.u4RepresentationSize) return 1;
  const IZAV_DASH_REPRESENTATION_T& rep = set.ptRepresentations[representationIndex];
  if (rep.u4InbandEventSize == 0) return 1;
  zavdash::answer_inband(rep.u4InbandEventSize, rep.ptInbandEvents, zavdash::kLevelRepresentation,
                         found, declarations, info);
  DASH_LOG_MAIN("Representation[%d] has inbandEvent.\n", representationIndex);
  return 0;
}
}
