/*
 * Matches the event streams of the entries being played to text-track records kept in the handle,
 * and notifies the application when a track appears or goes. An entry point asks the back-end for
 * the ids now playing, finds the stream in the tables and lets its scheme choose between the
 * parental rating, the MPD update mark and a text track. Flags and dispatch texts in the handle
 * carry the state from one call to the next, so an unchanged stream is announced once. The mutex
 * is released around queries and notifications, so Playback is checked again before the handle is
 * touched afterwards.
 */
#include "dash_ctrl/live/event_streams.h"

#include <cinttypes>
#include <cstring>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/mutex_window.h"
#include "dash_ctrl/mpd_update_scheme.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_table/event_queries.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/segment_timing.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

// Helpers used by both routines take one of these names, so that log lines and mutex windows show
// which routine was running.
constexpr const char kEventStreamFunction[] = "DashPb_Handle_EventStream";
constexpr const char kInbandFunction[] = "DashPb_Handle_inbandEventStream";

constexpr char kDvbRatingScheme[] = "urn:dvb:iptv:cpm:2014";
constexpr char kRadioVisScheme[] = "urn:dvb:dash:radiovis:2016";

// An id the current-id query never writes: it marks a stream type without an entry.
constexpr uint32_t kNoEntryId = UINT32_MAX;

// Only the length of the known scheme is compared, so longer texts that begin with it match.
template <size_t N>
bool scheme_is(const char* scheme, const char (&known)[N]) {
  return scheme != nullptr && std::strncmp(scheme, known, N - 1) == 0;
}

const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

// The scheme, then a blank and the value when `with_blank`; empty when that does not fit.
void write_dispatch_type(const char* scheme, const char* value, bool with_blank,
                         char (&out)[kDispatchTypeSize]) {
  // The zero fill supplies the terminator, and the length test keeps one byte free for it. With a
  // 10-character scheme and the value "3", value_length is 2 for blank and digit: the blank goes
  // to index 10 and one byte to index 11. A null value with `with_blank` set leaves the scheme
  // followed by a blank.
  std::memset(out, 0, sizeof(out));
  const size_t scheme_length = std::strlen(or_empty(scheme));
  const size_t value_length = with_blank ? 1 + std::strlen(or_empty(value)) : 0;
  if (scheme_length + value_length >= sizeof(out)) return;
  std::memcpy(out, or_empty(scheme), scheme_length);
  if (!with_blank) return;
  out[scheme_length] = ' ';
  std::memcpy(out + scheme_length + 1, or_empty(value), value_length - 1);
}

// The playback that a routine works on, and whether it is still that one after a window.
struct Playback {
  // Taken with the mutex held and before the first window, since the generation read here is what
  // later checks compare with. The handle indexes the table directly, so it must already be below
  // kHandleCount.
  uint32_t handle;
  uint32_t generation;

  explicit Playback(uint32_t h) : handle(h), generation(g_dash_ctrl.handles[h].generation) {}
  dash_ctrl_handle& record() const { return g_dash_ctrl.handles[handle]; }
  // Both tests are needed: a closed slot may still carry the old generation, and a slot in use may
  // belong to a later playback.
  bool still_there() const {
    const dash_ctrl_handle& playback = record();
    return playback.hanle_used != 0 && playback.generation == generation;
  }
};

struct StreamIds {
  uint32_t period = kNoEntryId;
  uint32_t set = kNoEntryId;
  uint32_t representation = kNoEntryId;
  bool found() const { return period != kNoEntryId; }
};

// The ids of the entry that the back-end plays for `stream_type`; not found when it has none.
StreamIds current_ids(const Playback& playback, uint32_t stream_type, const char* function) {
  // The status is read before the window opens because the handle may only be read under the
  // mutex; the query then works on this copy and on local ids.
  const uint32_t status = playback.record().hanle_status;
  StreamIds ids;
  MutexWindow window(function);
  // The result is not looked at. An id the query leaves unwritten keeps kNoEntryId, and the period
  // id alone decides whether an entry was found.
  DashPb_getCurrentID(playback.handle, status, stream_type, &ids.period, &ids.set,
                      &ids.representation);
  return ids;
}

// Raises a text-track event about a record of the handle; false when the playback has gone.
bool notify_text_track(const Playback& playback, uint32_t event, const IZAV_DASH_TEXTTRACK_T& track,
                       const char* function) {
  {
    // The inner block ends the window, so the mutex is held again when still_there reads the
    // handle.
    MutexWindow window(function);
    // The application gets the address of the handle's own record, not a copy. Callers therefore
    // fill the record before this call and clear it only after it returns.
    DashPb_Notify_App(event, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&track)),
                      playback.handle);
  }
  return playback.still_there();
}

// Allowed when the age given at Open is above the rating's and the region given at Open occurs
// in the rating's regions (an empty rating region allows every region).
bool rating_allows(const dash_ctrl_handle& playback, const IZAV_DASH_PARENTALRATING_T& rating) {
  // Equal ages are refused: with a rating of 12, an age of 12 fails and 13 goes on to the region
  // test. The comparison is signed, so an age with its top bit set counts as negative.
  if (static_cast<int32_t>(playback.parental_age) <= static_cast<int32_t>(rating.rating_age))
    return false;
  // The region fields may be filled to their last byte without a terminator; the copies are one
  // byte longer so that strstr stops. An empty region from Open occurs in every text, which leaves
  // the decision to the age.
  char regions[sizeof(rating.rating_region) + 1] = {};
  std::memcpy(regions, rating.rating_region, sizeof(rating.rating_region));
  char wanted[sizeof(playback.parental_region) + 1] = {};
  std::memcpy(wanted, playback.parental_region, sizeof(playback.parental_region));
  return regions[0] == '\0' || std::strstr(regions, wanted) != nullptr;
}

// Decides the period's DVB rating into the handle's rating record; true when it is allowed. A
// period without a rating is allowed.
bool parental_rating_allowed(const Playback& playback, uint32_t period, const char* function) {
  dash_ctrl_handle& record = playback.record();
  IZAV_DASH_PB_PARENTAL_INFO_T& info = record.parental_rating_info;
  DASH_LOG_INFO_AS(function, "dvb event stream\n");
  // Cleared before the query, so a period without a rating ends with parental_rating_present at 0
  // and nothing left from an earlier period.
  std::memset(&info, 0, sizeof(info));
  if (IZavDashPb_Table_GetCurrentPeriodParetalRating(playback.handle, static_cast<int32_t>(period),
                                                     &info.rating) != 0)
    return true;
  info.parental_denied = 0;
  info.parental_rating_present = 1;
  char region[sizeof(info.rating.rating_region) + 1] = {};
  std::memcpy(region, info.rating.rating_region, sizeof(info.rating.rating_region));
  DASH_LOG_INFO_AS(function, "parentalRatingAge %u, region is %s\n",
                   static_cast<unsigned>(info.rating.rating_age), region);
  if (rating_allows(record, info.rating)) return true;
  // The record stays filled after a refusal, so the rating and the denial can still be read from
  // the handle once the caller has its result.
  info.parental_denied = 1;
  DASH_LOG_ERROR_AS(function, "ParentalRating deny \n");
  return false;
}

// A rating found for an earlier period says nothing about one without a rating.
void forget_rating_of_unrated_period(const Playback& playback, uint32_t period) {
  // Only the result is wanted here, hence the null output. When the period does have a rating, the
  // record is left as it stands and parental_rating_allowed rewrites it.
  if (IZavDashPb_Table_GetCurrentPeriodParetalRating(playback.handle, static_cast<int32_t>(period),
                                                     nullptr) != 0)
    std::memset(&playback.record().parental_rating_info, 0, sizeof(IZAV_DASH_PB_PARENTAL_INFO_T));
}

// ---- The MPD EventStream ----------------------------------------------------------------------

uint32_t withdraw_mpd_text_track(const Playback& playback) {
  dash_ctrl_handle& record = playback.record();
  if (record.mpd_event_flag == 0) return kEventStreamsAllowed;
  DASH_LOG_MAIN_AS(kEventStreamFunction, "remove EventStream TextTrack\n");
  // The notification comes before the clearing because the application reads the track through its
  // address. If the playback went away meanwhile, the slot may hold another one, so flag and
  // record are left alone.
  if (!notify_text_track(playback, IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_REMOVE, record.mpd_texttrack,
                         kEventStreamFunction))
    return kEventStreamsAllowed;
  record.mpd_event_flag = 0;
  std::memset(&record.mpd_texttrack, 0, sizeof(record.mpd_texttrack));
  return kEventStreamsAllowed;
}

// Compares the new text with the one in the record, which is the text last announced. A repeated
// call for the same stream thus ends without a second event.
uint32_t announce_mpd_text_track(const Playback& playback, const IZAV_DASH_EVENTSTREAM_T& stream) {
  dash_ctrl_handle& record = playback.record();
  IZAV_DASH_TEXTTRACK_T& track = record.mpd_texttrack;
  track.Mode = kEventTextTrackMode;
  record.mpd_event_flag = 1;
  track.kind = kEventTextTrackKind;
  char text[kDispatchTypeSize];
  // A stream without a value gives the bare scheme here, with no blank after it, unlike the
  // in-band text, which always has the blank.
  write_dispatch_type(stream.pu1SchemeIdUri, stream.pu1Value, stream.pu1Value != nullptr, text);
  if (std::strcmp(text, track.DispatchType) == 0) {
    DASH_LOG_INFO_AS(kEventStreamFunction, "already have event stream %s \n", text);
    return kEventStreamsAllowed;
  }
  std::memcpy(track.DispatchType, text, sizeof(text));
  DASH_LOG_MAIN_AS(kEventStreamFunction, "add EventStream [DispatchType=%s],[kind=%d],[Mode=%d]\n",
                   track.DispatchType, static_cast<int>(track.kind), static_cast<int>(track.Mode));
  // The result can be ignored because nothing in the handle is touched after this window.
  notify_text_track(playback, IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD, track, kEventStreamFunction);
  return kEventStreamsAllowed;
}

// ---- In-band event streams --------------------------------------------------------------------

InbandStep withdraw_inband_text_track(const Playback& playback, uint32_t type) {
  // Two marks are kept per stream type: inband_texttrack for an announced track and
  // inband_dash_event for a stream announcing MPD updates. Only the first was told to the
  // application, so only it needs a remove event. When the playback has gone, kDone stops the
  // caller's loop.
  dash_ctrl_handle& record = playback.record();
  if (record.inband_texttrack[type] != 0) {
    DASH_LOG_MAIN_AS(kInbandFunction, "remove inband EventStream TextTrack\n");
    if (!notify_text_track(playback, IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_REMOVE,
                           record.inband_texttracks[type], kInbandFunction))
      return InbandStep::kDone;
    record.inband_texttrack[type] = 0;
    record.inband_dash_event[type] = 0;
    std::memset(&record.inband_texttracks[type], 0, sizeof(IZAV_DASH_TEXTTRACK_T));
  } else if (record.inband_dash_event[type] != 0) {
    DASH_LOG_MAIN_AS(kInbandFunction, "remove inband EventStream\n");
    record.inband_dash_event[type] = 0;
  }
  return InbandStep::kNextType;
}

// One text track stands for each distinct text, held by the first stream type announcing it.
bool dispatch_type_announced(const dash_ctrl_handle& record, const char* text) {
  // The scan includes the record of the type being announced, so the caller must clear that record
  // first and store the new text only after this check.
  for (const IZAV_DASH_TEXTTRACK_T& track : record.inband_texttracks)
    if (std::strcmp(track.DispatchType, text) == 0) return true;
  return false;
}

InbandStep announce_inband_text_track(const Playback& playback, uint32_t type,
                                      const IZAV_DASH_INBAND_EVENT_INFO_T& stream) {
  dash_ctrl_handle& record = playback.record();
  // A type that already holds a track is passed over without comparing texts; its record is free
  // again only after withdraw_inband_text_track.
  if (record.inband_texttrack[type] != 0) return InbandStep::kNextType;
  IZAV_DASH_TEXTTRACK_T& track = record.inband_texttracks[type];
  std::memset(&track, 0, sizeof(track));
  track.kind = kEventTextTrackKind;
  track.Mode = kEventTextTrackMode;
  char text[kDispatchTypeSize];
  write_dispatch_type(stream.pu1SchemeIdUri, stream.pu1Value, true, text);
  DASH_LOG_MAIN_AS(kInbandFunction, "InbandEvent [DispatchType=%s],[kind=%d],[Mode=%d]\n", text,
                   static_cast<int>(track.kind), static_cast<int>(track.Mode));
  // If video and audio both give "urn:x 1", video announces it and audio finds it here, keeping an
  // empty record and a flag of 0, so a later withdrawal for audio sends no event. A text too long
  // for the buffer comes back empty, equals the record just cleared and is dropped the same way.
  if (dispatch_type_announced(record, text)) {
    DASH_LOG_MAIN_AS(kInbandFunction, "remove the same inband EventStream TextTrack\n");
    std::memset(&track, 0, sizeof(track));
    record.inband_texttrack[type] = 0;
    return InbandStep::kNextType;
  }
  std::memcpy(track.DispatchType, text, sizeof(text));
  // Record and flag are complete before the window opens, so whoever takes the mutex during the
  // notification sees a consistent track.
  record.inband_texttrack[type] = 1;
  DASH_LOG_MAIN_AS(kInbandFunction, "add inband EventStream TextTrack, Type(%d).\n",
                   static_cast<int>(type));
  if (!notify_text_track(playback, IZAV_DASH_PB_CTRL_EVENT_TEXTTRACK_ADD, track, kInbandFunction))
    return InbandStep::kDone;
  return InbandStep::kNextType;
}

// Radio visual events carry times on the availability clock; without one they are ignored.
bool has_availability_start(uint32_t handle) {
  // Both times start at 0, so a query that writes nothing counts as no availability start.
  uint64_t start = 0, end = 0;
  IZavDashPb_Table_getAvaibleTime(handle, &start, &end);
  return start != 0;
}

}  // namespace

// Entered with the mutex held and a handle already checked for range. The old rating is dropped
// first because the paths below reach the rating code only when the stream has the rating scheme.
uint32_t handle_mpd_event_stream_of_period(uint32_t handle, uint32_t period) {
  const Playback playback(handle);
  forget_rating_of_unrated_period(playback, period);
  uint32_t present = 0;
  IZAV_DASH_EVENTSTREAM_T* streams = nullptr;
  if (IZavDashPb_Table_GetCurrentEventStream(handle, static_cast<int32_t>(period), &present,
                                             nullptr, &streams) != 0 ||
      present == 0 || streams == nullptr)
    return withdraw_mpd_text_track(playback);
  // Only the period's first stream is considered; its scheme decides the outcome for the whole
  // period.
  const IZAV_DASH_EVENTSTREAM_T& stream = streams[0];
  if (scheme_is(stream.pu1SchemeIdUri, kDvbRatingScheme))
    return parental_rating_allowed(playback, period, kEventStreamFunction) ? kEventStreamsAllowed
                                                                           : kMpdEventRatingRefused;
  if (is_mpd_update_scheme(stream.pu1SchemeIdUri)) {
    DASH_LOG_MAIN_AS(kEventStreamFunction, "dash MPD update event stream\n");
    return kEventStreamsAllowed;
  }
  return announce_mpd_text_track(playback, stream);
}

// kDone ends the whole walk over the stream types, not just this one: an update stream, an ignored
// radio visual stream and an allowed rating all give it. A missing stream or a text track lets the
// next type have its turn.
InbandStep handle_inband_event_stream_of(uint32_t handle, uint32_t type, uint32_t period,
                                         uint32_t set, uint32_t representation) {
  const Playback playback(handle);
  uint32_t found = 0, declarations = 0;
  IZAV_DASH_INBAND_EVENT_INFO_T stream = {};
  if (IZavDashPb_Table_GetCurrentInbandEvent(handle, static_cast<int32_t>(period), set,
                                             representation, type, &found, &declarations,
                                             &stream) != 0 ||
      found == 0)
    return withdraw_inband_text_track(playback, type);
  if (is_mpd_update_scheme(stream.pu1SchemeIdUri)) {
    DASH_LOG_INFO_AS(kInbandFunction, "dash event\n");
    // The mark stays set until a later call finds no stream for this type and withdraws it.
    playback.record().inband_dash_event[type] = 1;
    return InbandStep::kDone;
  }
  if (scheme_is(stream.pu1SchemeIdUri, kRadioVisScheme) && !has_availability_start(handle)) {
    DASH_LOG_INFO_AS(kInbandFunction,
                     "dvb radiovis event, value is 3, but no availabilityStartTime, so ignored\n");
    return InbandStep::kDone;
  }
  if (scheme_is(stream.pu1SchemeIdUri, kDvbRatingScheme))
    return parental_rating_allowed(playback, period, kInbandFunction) ? InbandStep::kDone
                                                                      : InbandStep::kRefused;
  return announce_inband_text_track(playback, type, stream);
}

}  // namespace zavdash

extern "C" uint32_t DashPb_Handle_EventStream(uint32_t handle) {
  using namespace zavdash;
  if (handle >= kHandleCount) return kEventStreamsAllowed;
  const Playback playback(handle);
  const StreamIds ids = current_ids(playback, IZAV_PB_CTRL_STREAM_VIDEO, kEventStreamFunction);
  if (!playback.still_there()) return kEventStreamsAllowed;
  // Without a video entry the first period, index 0, is used, so its rating is still checked.
  return handle_mpd_event_stream_of_period(handle, ids.found() ? ids.period : 0);
}

extern "C" uint32_t DashPb_Handle_inbandEventStream(uint32_t handle) {
  using namespace zavdash;
  if (handle >= kHandleCount) return kEventStreamsAllowed;
  const Playback playback(handle);
  for (uint32_t type = 0; type < kTrackKindSlots; ++type) {
    // The ids are asked for anew for each type, and the sum relies on the video, audio and
    // subtitle stream types being consecutive. The generation was taken before the loop, so a
    // change in any window, including a notification's, is noticed here.
    const StreamIds ids = current_ids(playback, IZAV_PB_CTRL_STREAM_VIDEO + type, kInbandFunction);
    if (!playback.still_there()) return kEventStreamsAllowed;
    // A type with no entry is skipped entirely, so a track it announced earlier stays announced.
    if (!ids.found()) continue;
    const InbandStep step =
        handle_inband_event_stream_of(handle, type, ids.period, ids.set, ids.representation);
    // A refusal returns at once, and the remaining types are not looked at.
    if (step == InbandStep::kRefused) return kInbandEventRatingRefused;
    if (step == InbandStep::kDone) return kEventStreamsAllowed;
  }
  return kEventStreamsAllowed;
}
