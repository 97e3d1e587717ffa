// The control thread's handlers of the player coupling's messages.
#include "dash_ctrl/player/control_messages.h"

#include <pthread.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/entry_key.h"
#include "dash_ctrl/live/dvb_report.h"
#include "dash_ctrl/live/event_streams.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/live_window.h"
#include "dash_ctrl/mpd_update_scheme.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/playback_access.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/control_thread.h"
#include "dash_table/event_queries.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/stream_queries.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/utc_time.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdash/events.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

// Datum of the events that carry no value.
constexpr uint64_t kNoDatum = 0;
constexpr uint32_t kDashTypeNtp = 0;
constexpr uint32_t kInbandLevelAdaptationSet = 0;
constexpr uint32_t kInbandLevelRepresentation = 1;
constexpr uint32_t kBaseUrlSwitchReportCode = 1013;
constexpr char kDvbRatingScheme[] = "urn:dvb:iptv:cpm:2014";
constexpr long kUpdateWithPublishTime = 1;
constexpr long kUpdateNow = 2;
constexpr char kEventCheck[] = "handle_stream_event_check_message";
constexpr char kInbandEventHandler[] = "handle_inband_event_message";

// The order of the arguments differs from DashPb_Notify_App, which takes the handle last. Both
// handle and event are 32-bit numbers, so a swap would compile without complaint.
void notify(uint32_t handle, uint32_t event, uint64_t datum) {
  DashPb_Notify_App(event, datum, handle);
}

// Events carry one 64-bit datum, so a record travels as its address. Nothing is copied: the record
// must stay alive and unchanged until notify returns, which is why callers pass locals or nodes
// they own.
template <typename Record>
uint64_t address_of(const Record& record) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&record));
}

// True with the mutex held when the message's playback still exists.
bool take_playback(ControllerLock& lock, uint32_t handle) {
  // On false the mutex is already open again, so the caller has nothing left to do but return.
  if (playback_in_use(handle)) return true;
  lock.release();
  return false;
}

void handle_period_change(uint32_t handle, bool first) {
  bool rating = false;
  {
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle)) return;
    // The new period's event streams are handled first, because the rating flag read on the next
    // line has to be that of this period.
    DashPb_Handle_EventStream(handle);
    rating = g_dash_ctrl.handles[handle].parental_rating_info.parental_rating_present != 0;
  }
  // For the first period the application gets no period-changed event; a parental rating, when
  // there is one, is told in both cases.
  if (!first) notify(handle, IZAV_DASH_PB_CTRL_EVENT_PERIOD_CHANGED, kNoDatum);
  if (rating)
    notify(handle, IZAV_DASH_PB_CTRL_EVENT_PARENTAL_RATING,
           address_of(g_dash_ctrl.handles[handle].parental_rating_info));
  if (first)
    DASH_LOG_MAIN_AS("handle_first_period_change_message", "notify first period changed event\n");
  else
    DASH_LOG_MAIN_AS("handle_period_change_message", "notify period changed event\n");
}

// What a message for a playback that the sender filled in before posting reads; none when the
// playback has gone.
bool still_in_use(uint32_t handle) {
  // The mutex is open again when the answer arrives, so it holds for the moment of the test only.
  // The callers use it to decide on a notification and don't touch the record on the strength of
  // it.
  ControllerLock lock(__func__);
  return playback_in_use(handle);
}

// A refused in-band parental rating ends the playback. The application hears it before the
// release, which takes the playback's callback away; the release is left out when the application
// has closed the playback from its callback meanwhile.
void tear_down_for_rating(uint32_t handle, ControllerLock& lock) {
  // The log lines carry the name of the message handler that calls this, not that of the helper.
  static constexpr const char* kFunction = "handle_bitrate_change_message";
  DASH_LOG_ERROR_AS(kFunction, "handle inband event stream error\n");
  // The generation is noted before the mutex opens. If the application closes the playback in its
  // callback and the same handle is opened again, the handle is in use once more but the number
  // differs, and the new playback is not released.
  const uint32_t generation = g_dash_ctrl.handles[handle].generation;
  lock.release();
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_PLAYBACK_ERROR_TORN_DOWN);
  lock.reacquire();
  if (playback_in_use(handle) && g_dash_ctrl.handles[handle].generation == generation)
    release_playback(handle, kFunction);
}

// The seek window, widened to hold the position and cut to the time-shift buffer depth.
bool live_seek_range(uint32_t handle, uint64_t range[2]) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.is_dynamic == 0 || IZavDashPb_Ctrl_GetDashType(handle) != kDashTypeNtp) return false;
  uint64_t start = DashPb_getSeekStartTime(handle);
  uint64_t end = DashPb_getSeekEndTime(handle);
  // The window is in presentation time while Tx is relative to the offset, so the offset is added
  // before comparing. Seek does the reverse and subtracts it from its target.
  const uint64_t position = playback.position_offset + playback.Tx;
  // After these two steps start <= position <= end holds, so the unsigned subtraction below can't
  // wrap.
  if (start > position) start = position;
  if (end < position) end = position;
  const uint64_t depth = DashPb_getTimeShiftBufferDepth(handle);
  // The start is kept and the end gives way. With a window of 10000 to 70000, a position of 8000
  // and a depth of 60000, the start becomes 8000, the length 62000 exceeds the depth, and the end
  // becomes 68000.
  if (end - start > depth) end = start + depth;
  range[0] = start;
  range[1] = end;
  return true;
}

// The comparison is bounded by the array size, so a dispatch type that fills its array without a
// terminator is still compared correctly.
bool same_dispatch(const IZAV_DASH_INBANDEVENTMSG_T& a, const IZAV_DASH_INBANDEVENTMSG_T& b) {
  return std::strncmp(a.tTextTrack.DispatchType, b.tTextTrack.DispatchType,
                      sizeof(a.tTextTrack.DispatchType)) == 0;
}

// A saved event repeated by a later one of the same stream and id starting no later gives way.
void drop_repetitions(IZAV_DASH_INBANDEVENTMSG_T& head) {
  // The head record is only an anchor; the events begin at its ptNext. Just the front of the list
  // is cleaned: with ids 5, 5, 6 and equal start times the first 5 is freed, then 5 and 6 differ
  // and the walk ends. The last node is never dropped.
  IZAV_DASH_INBANDEVENTMSG_T* first = head.ptNext;
  while (first != nullptr && first->ptNext != nullptr) {
    IZAV_DASH_INBANDEVENTMSG_T* second = first->ptNext;
    if (!same_dispatch(*first, *second) || first->id != second->id ||
        second->startTime > first->startTime)
      return;
    // The node is unlinked before it is freed, so the list never points at released memory.
    head.ptNext = second;
    IZavDashPb_free(first);
    DASH_LOG_MAIN_AS(kEventCheck, "remove repetition inbandevent\n");
    first = second;
  }
}

EntryIds ids_of_key(const char* key) {
  // The buffer is one byte longer than the key and zeroed, so the parser finds a terminator even
  // when the key fills its whole field. The field must have at least kLongTextSize readable bytes.
  char bounded[kLongTextSize + 1] = {};
  std::memcpy(bounded, key, kLongTextSize);
  const EntryKeyFields read = parse_entry_key(bounded);
  if (!read.complete()) DASH_LOG_ERROR_AS(kEventCheck, "sscanf error\n");
  return {static_cast<uint32_t>(read.period), static_cast<uint32_t>(read.set),
          static_cast<uint32_t>(read.representation)};
}

// An adaptation set event ignores the representation and so survives a bitrate change. With key
// 1/2/3 and current ids 1/2/4, it belongs at set level but not at representation level. A node of
// any other level never belongs.
bool belongs_to_current(const IZAV_DASH_INBANDEVENTMSG_T& node, const EntryIds& current) {
  const EntryIds key = ids_of_key(node.entryKey);
  const bool same_set = key.period == current.period && key.set == current.set;
  if (node.msgType == kInbandLevelAdaptationSet) return same_set;
  return node.msgType == kInbandLevelRepresentation && same_set &&
         key.representation == current.representation;
}

bool has_inband_cues(const dash_ctrl_handle& playback, uint32_t type) {
  if (playback.inband_texttrack[type] == 0) {
    DASH_LOG_INFO_AS(kEventCheck, "Type(%d) textTrack not exist!\n", static_cast<int>(type));
    return false;
  }
  if (playback.inband_msg_lists[type].ptNext == nullptr) {
    DASH_LOG_INFO_AS(kEventCheck, "Type(%d) cue list not exist!\n", static_cast<int>(type));
    return false;
  }
  return true;
}

// The first node of the list when it is due and belongs to the current stream, taken off the
// list; null otherwise. A due node that is not the current stream's stays for a later check.
IZAV_DASH_INBANDEVENTMSG_T* take_due_node(dash_ctrl_handle& playback, uint32_t type,
                                          const EntryIds& current) {
  // Only the first node is looked at, so the ones behind it wait until it has been taken. The null
  // test is needed although has_inband_cues passed, because the mutex was open in between while
  // the current ids were read.
  IZAV_DASH_INBANDEVENTMSG_T* node = playback.inband_msg_lists[type].ptNext;
  if (node == nullptr) return nullptr;
  // A start time equal to the position counts as due: at 5000, an event starting at 5000 is taken
  // and one starting at 5001 waits.
  if (playback.Tx < node->startTime) {
    DASH_LOG_INFO_AS(kEventCheck, "Time hasn't arrive, don't notify!\n");
    return nullptr;
  }
  DASH_LOG_INFO_AS(kEventCheck,
                   "current inband event msg id(%d), msgType(%d), startTime(%lld), endTime(%lld)\n",
                   static_cast<int>(node->id), static_cast<int>(node->msgType),
                   static_cast<long long>(node->startTime), static_cast<long long>(node->endTime));
  if (!belongs_to_current(*node, current)) return nullptr;
  playback.inband_msg_lists[type].ptNext = node->ptNext;
  return node;
}

// Tells the application with `lock` open, and frees the node under it again.
void hand_over_inband_event(uint32_t handle, IZAV_DASH_INBANDEVENTMSG_T* node,
                            ControllerLock& lock) {
  const uint32_t level = node->msgType;
  lock.release();
  // The application gets the node's own address, which is valid only during the callback, since
  // the node is freed right after the mutex is taken back.
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT, address_of(*node));
  if (level == kInbandLevelAdaptationSet)
    DASH_LOG_INFO_AS(kEventCheck, "Notify Adaptation inband event msg\n");
  else
    DASH_LOG_INFO_AS(kEventCheck, "Notify Representation inband event msg\n");
  lock.reacquire();
  IZavDashPb_free(node);
}

// At most one due in-band event of the stream type per message. The node leaves its list before
// the mutex opens, so that it is this handler's until it is freed.
void report_due_inband_event(uint32_t handle, uint32_t type, ControllerLock& lock) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (!has_inband_cues(playback, type)) return;
  drop_repetitions(playback.inband_msg_lists[type]);
  const uint32_t generation = playback.generation;
  // The slot number is added to the video stream constant to get the back-end's stream type, so
  // the slots must follow the order of those constants.
  const EntryIds current = read_current_ids(handle, IZAV_PB_CTRL_STREAM_VIDEO + type, lock);
  // Reading the ids can open the mutex. Without this test the list of a playback that has since
  // taken over the handle could be changed.
  if (!playback_in_use(handle) || playback.generation != generation) return;
  IZAV_DASH_INBANDEVENTMSG_T* node = take_due_node(playback, type, current);
  if (node != nullptr) hand_over_inband_event(handle, node, lock);
}

// The due MPD events of the current period, one event 132 each.
void report_due_mpd_events(uint32_t handle, uint32_t period, bool live, ControllerLock& lock) {
  // One cue on the stack serves all rounds and is cleared before each. The application gets its
  // address, so what it wants to keep it must copy during the callback.
  IZAV_DASH_EVENT_CUE_T cue;
  const uint32_t generation = g_dash_ctrl.handles[handle].generation;
  while (true) {
    std::memset(&cue, 0, sizeof(cue));
    const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    // The tests are repeated each round because the mutex was open for the callback, in which the
    // application may have closed the playback. They come before the query, so the table is asked
    // only for the playback this started with.
    if (!playback_in_use(handle) || playback.generation != generation ||
        playback.mpd_event_flag == 0 ||
        IZavDashPb_Ctrl_GetEventStream(handle, static_cast<int32_t>(period), playback.Tx, &cue,
                                       live ? 1 : 0) != 0)
      break;
    lock.release();
    notify(handle, IZAV_DASH_PB_CTRL_EVENT_INBAND_EVENT, address_of(cue));
    DASH_LOG_INFO_AS(kEventCheck, "Notify event msg\n");
    lock.reacquire();
  }
  // The mutex is opened just for the log line and taken back, because the caller goes on with the
  // in-band events and expects to hold it.
  lock.release();
  DASH_LOG_INFO_AS(kEventCheck, "No more event to notify\n");
  lock.reacquire();
}

// The message-14 checks: a valid handle in use of an initialised module.
bool admit_event_check(uint32_t handle, ControllerLock& lock) {
  // The range test comes first, as the handle is used as an index on the next line.
  if (IZavDashPb_Invalid_Handle(handle) != 0) return false;
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.hanle_used == 0) {
    playback.hanle_status = kStatusFree;
    return false;
  }
  if (!playback_in_use(handle)) return false;
  if (g_dash_ctrl.dash_ctrl_status != 0) return true;
  // With the module no longer initialised, the status goes back to the saved one and the
  // application hears that the stop failed. This path returns with the mutex open, so the caller
  // must leave at once on false.
  playback.hanle_status = playback.saved_status;
  lock.release();
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED, kNoDatum);
  return false;
}

// Whether an in-band 2012 event asks for a refresh now.
bool update_asked(uint32_t handle, long value) {
  // Value 2 asks without a condition. Value 1 goes on to compare publish times, and every other
  // value asks for nothing.
  if (value == kUpdateNow) return true;
  if (value != kUpdateWithPublishTime) return false;
  DASH_LOG_INFO_AS(kInbandEventHandler, "InbandEvent attempt upload mpd\n");
  uint64_t publish_s = 0, inband_s = 0;
  if (IZavDashPb_Table_GetPublishTime(handle, &publish_s) != 0) {
    DASH_LOG_ERROR_AS(kInbandEventHandler, "Get PublishTime fail !\n");
    return false;
  }
  // The message data need not end in a terminator; the extra zeroed byte supplies one for the time
  // conversion.
  char text[sizeof(g_dash_ctrl.handles[handle].inbandEmsg.message_data) + 1] = {};
  std::memcpy(text, g_dash_ctrl.handles[handle].inbandEmsg.message_data, sizeof(text) - 1);
  if (IZavDashPb_Convert_strToTime(text, &inband_s) != 0) {
    DASH_LOG_ERROR_AS(kInbandEventHandler, "Convert InbandEvent PublishTime fail !\n");
    return false;
  }
  DASH_LOG_MAIN_AS(kInbandEventHandler, "publishTime=%llu, inbandPublishTime=%llu\n",
                   static_cast<unsigned long long>(publish_s),
                   static_cast<unsigned long long>(inband_s));
  // Only a strictly newer publish time counts: with 1000 in the table, a box with 1000 asks for
  // nothing and one with 1001 does. A box repeated after the refresh therefore starts no second
  // one.
  return inband_s > publish_s;
}

// A refresh is asked for only while the live record is active: a static presentation has no
// refresh to wait for, and asking would stall its provider for good.
void request_refresh(uint32_t handle) {
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[handle];
  // A refresh that is already pending is left alone, so several boxes in a row lead to one
  // request.
  if (live.update_required != 0 || live.active == 0) return;
  DASH_LOG_MAIN_AS(kInbandEventHandler, "InbandEvent upload mpd\n");
  // The fields are set before the signal and under the mutex, so the woken refresh thread finds
  // the complete request. Seek raises its forced refresh through the same record and condition.
  live.update_period = 0;
  live.update_required = live.forced_refresh = live.emsg_update_asked = 1;
  pthread_cond_signal(&g_dash_live_cond);
}

// Only the MPD update scheme is acted on here; a box of another scheme is left as it is.
bool is_mpd_update_box(const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  // The length leaves out the terminator, so this matches a prefix: a scheme that continues after
  // this text also counts as a DVB event.
  if (std::strncmp(box.schemeIdUri, kDvbRatingScheme, sizeof(kDvbRatingScheme) - 1) == 0) {
    DASH_LOG_INFO_AS(kInbandEventHandler, "dvb event\n");
    return false;
  }
  if (!is_mpd_update_scheme(box.schemeIdUri)) {
    DASH_LOG_INFO_AS(kInbandEventHandler, "Cur inbandEvent flow...\n");
    return false;
  }
  return true;
}

void act_on_update_box(uint32_t handle, const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  char value_text[sizeof(box.value) + 1] = {};
  std::memcpy(value_text, box.value, sizeof(box.value));
  // Text that doesn't begin with a number gives 0, which update_asked turns down.
  const long value = std::strtol(value_text, nullptr, 10);
  DASH_LOG_MAIN_AS(kInbandEventHandler, "value(%d)(%s)\n", static_cast<int>(value), value_text);
  if (update_asked(handle, value)) request_refresh(handle);
}

}  // namespace

void handle_period_change_message(uint32_t handle) { handle_period_change(handle, false); }
void handle_first_period_change_message(uint32_t handle) { handle_period_change(handle, true); }

void handle_playback_error_message(uint32_t handle) {
  if (!still_in_use(handle)) return;
  DASH_LOG_INFO("notify DASH_CTRL_PLAYBACK_ERROR_MSG event\n");
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_PLAYBACK_ERROR_CANNOT_GO_ON);
}

void handle_parental_rating_error_message(uint32_t handle) {
  if (!still_in_use(handle)) return;
  DASH_LOG_INFO(
      "notify DASH_CTRL_PARENTALRATING_ERROR_MSG IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR event\n");
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR, kNoDatum);
}

void handle_subtitle_show_message(uint32_t handle) {
  uint32_t player = 0;
  uint8_t shown = 0;
  {
    // Player and flag are copied under one hold of the mutex, and the back-end is called without
    // it.
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle)) return;
    player = g_dash_ctrl.handles[handle].pbHandle;
    shown = g_dash_ctrl.handles[handle].subtitle_shown;
  }
  DASH_LOG_MAIN("subtitle showHide status is:%d(1:show,0:hide).\n", static_cast<int>(shown));
  if (IZavPb_Ctrl_SetSubtitleShowHide(player, shown) != 0) {
    DASH_LOG_ERROR("IZavPb_Ctrl_SetSubtitleShowHide set error!\n");
    return;
  }
  // The subtitle index is reset only after the back-end has accepted hiding. The mutex was open
  // during that call, so the playback is tested again before the table is touched.
  if (shown != 0) return;
  ControllerLock lock(__func__);
  if (playback_in_use(handle)) IZAVDashPb_Table_Reset_SubIndex(handle);
}

void handle_bitrate_change_message(uint32_t handle) {
  uint32_t stream = 0;
  // Its answer is not looked at: the datum stays 0 when it found no stream.
  IZavDashPb_Ctrl_GetCurrentVideoStream(handle, &stream);
  if (!still_in_use(handle)) return;
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_BITRATE_CHANGED, stream);
  DASH_LOG_INFO("IZAV_DASH_PB_CTRL_EVENT_BITRATE_CHANGED bitrate change to %d\n",
                static_cast<int>(stream));
  ControllerLock lock(__func__);
  // The callback above ran without the mutex and may have closed the playback, so it is looked up
  // anew before the in-band events of the new stream are handled.
  if (!take_playback(lock, handle)) return;
  if (DashPb_Handle_inbandEventStream(handle) != 0) tear_down_for_rating(handle, lock);
}

void handle_seek_range_message(uint32_t handle) {
  // The two values live on this stack frame and the event carries their address, so they are valid
  // only until notify returns.
  uint64_t range[2] = {0, 0};
  {
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle) || !live_seek_range(handle, range)) return;
    DASH_LOG_INFO("seekrange, start: %llu, end: %llu\n", static_cast<unsigned long long>(range[0]),
                  static_cast<unsigned long long>(range[1]));
  }
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_SEEK_RANGE, address_of(range));
}

void handle_max_playout_rate_message(uint32_t handle) {
  double rate = 0.0;
  {
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle)) return;
    rate = g_dash_ctrl.handles[handle].max_playout_rate;
  }
  // The bounds come before the cast because converting a double outside the integer's range is
  // undefined. The constant rounds to 2^64 as a double. A rate of 1.5 becomes 1, infinity becomes
  // UINT64_MAX, and a negative rate or NaN becomes 0.
  const uint64_t datum = rate > 0.0 && rate < 18446744073709551615.0 ? static_cast<uint64_t>(rate)
                         : rate > 0.0                                ? UINT64_MAX
                                                                     : 0;
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_MAX_PLAYOUT_RATE, datum);
}

void handle_stream_event_check_message(uint32_t handle) {
  DASH_LOG_INFO("Thread main: DASH_CTRL_STREAMEVENT_CHECK_MSG.\n");
  ControllerLock lock(__func__);
  if (!admit_event_check(handle, lock)) return;
  // The reference points into the global table and stays readable after the playback has closed.
  // It may then describe another playback, which is what the generation tests below detect.
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const bool live = playback.is_dynamic != 0 && playback.dashParam.eDashType == kDashTypeNtp;
  const uint32_t generation = playback.generation;
  const EntryIds current = read_current_ids(handle, IZAV_PB_CTRL_STREAM_VIDEO, lock);
  if (!playback_in_use(handle) || playback.generation != generation) return;
  report_due_mpd_events(handle, current.period, live, lock);
  // Each report can open the mutex for a callback, so the playback is tested again before every
  // stream type. At most one in-band event per type goes out for one message.
  for (uint32_t type = 0; type < kTrackKindSlots; ++type) {
    if (!playback_in_use(handle) || playback.generation != generation) return;
    report_due_inband_event(handle, type, lock);
  }
}

void handle_start_play_position_message(uint32_t handle) {
  uint64_t position = 0;
  {
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle)) return;
    // The start time is relative to the offset, so both are added to give the application
    // presentation time: 5000 with an offset of 20000 is told as 25000.
    position =
        g_dash_ctrl.handles[handle].start_play_time + g_dash_ctrl.handles[handle].position_offset;
  }
  DASH_LOG_MAIN("First notify time(%lld) to AP.\n", static_cast<long long>(position));
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_CUR_TIME, position);
}

void handle_inband_event_message(uint32_t handle) {
  DASH_LOG_MAIN("DASH_CTRL_INBANDEVENT_MSG\n");
  ControllerLock lock(__func__);
  if (IZavDashPb_Invalid_Handle(handle) != 0) {
    DASH_LOG_ERROR("hanle is invalid (%d)\n", static_cast<int>(handle));
    return;
  }
  const IZAV_PB_CTRL_EMSG_INFO_T& box = g_dash_ctrl.handles[handle].inbandEmsg;
  if (g_dash_ctrl.handles[handle].hanle_used == 0) {
    DASH_LOG_ERROR("(%d)hanle_used is false!!!\n", static_cast<int>(handle));
    return;
  }
  if (!playback_in_use(handle) || !is_mpd_update_box(box)) return;
  // A box whose time delta and duration are both zero asks for nothing, yet it is cleared below
  // like one that was acted on.
  if (box.presentation_time_delta != 0 || box.event_duration != 0) act_on_update_box(handle, box);
  // The update box is held until it is handled here; once handled it is used up, so that a later
  // box is recorded in its place instead of this one being read again.
  g_dash_ctrl.handles[handle].inbandEmsg = IZAV_PB_CTRL_EMSG_INFO_T{};
}

void handle_play_done_message(uint32_t handle) {
  if (!still_in_use(handle)) return;
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE, 1);
  // The mutex is taken only after the callback, so the playback is tested again before the player
  // report is made.
  ControllerLock lock(__func__);
  DASH_LOG_MAIN("notify IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE\n");
  IZavDashPb_printCuttentTime("play done event.playing");
  if (playback_in_use(handle) && DASHPb_isReportingPlayer(handle) != 0)
    DASHPb_reportingPlayer(handle);
}

void handle_prepared_done_message(uint32_t handle) {
  uint32_t width = 0, height = 0;
  {
    ControllerLock lock(__func__);
    if (!take_playback(lock, handle)) return;
    if (IZavDashPb_Table_getMaxVideoStreamResolution(handle, &width, &height) != 0)
      DASH_LOG_ERROR("get max video stream resolution error\n");
  }
  // The width takes the upper 16 bits and the height the lower: 1920 by 1080 gives 125829120 +
  // 1080 = 125830200. Each must stay below 65536 for the two not to mix.
  const uint32_t resolution = (width << 16) | height;
  // A failed resolution query stops none of the three events; they go out in this order, with the
  // prepared-done event last.
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_VIDEO_RESOLUTION, resolution);
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_PIXEL_INFO, 1);
  notify(handle, IZAV_DASH_PB_CTRL_EVENT_MULTI_PREPARED_DONE, kNoDatum);
  DASH_LOG_MAIN("notify IZAV_DASH_PB_CTRL_EVENT_MULTI_PREPARED_DONE\n");
}

void handle_live_report_error_message(uint32_t handle) {
  DASH_LOG_MAIN("notify DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG\n");
  ControllerLock lock(__func__);
  if (!playback_in_use(handle) || DASHPb_isReportingPlayer(handle) == 0) return;
  // The generation is compared after the first report, so the second one below is made only for
  // the same playback.
  const uint32_t generation = g_dash_ctrl.handles[handle].generation;
  report_recorded_error(handle);
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (!playback_in_use(handle) || playback.generation != generation ||
      playback.base_url_switched == 0)
    return;
  // The flag is lowered before the report, so one base URL switch leads to one extra report, which
  // carries the switch code in place of the recorded error.
  playback.base_url_switched = 0;
  playback.report_error_code = kBaseUrlSwitchReportCode;
  DASHPb_reportingPlayer(handle);
}

}  // namespace zavdash
