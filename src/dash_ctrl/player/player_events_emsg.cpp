// In-band event messages (emsg boxes) that the back-end finds in the segments. A box of the MPD
// update scheme asks the control thread for a refresh or ends in-band signalling; a box of any
// other scheme that the MPD declares for the segment's adaptation set or representation is filed
// in the playback's list for its stream type, where the control thread's event check picks it up
// when it falls due.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "dash_ctrl/entry_key.h"
#include "dash_ctrl/mpd_update_scheme.h"
#include "dash_ctrl/player/player_events.h"
#include "dash_table/event_queries.h"
#include "dash_table/lookup_record.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {

namespace {

// The lines of the handler name the callback; those of the filing name the filing.
constexpr char kCallback[] = "DashPb_Ctrl_Callback";
constexpr char kFiling[] = "DashPb_Handle_inbandEventStream_From_Data";
constexpr int32_t kHandled = 0;
constexpr int32_t kRefused = -1;
constexpr uint32_t kEventTextTrackKind = 11;
constexpr uint32_t kTextTrackShowing = 1;

// `text` is terminated inside its own field.
template <size_t N>
void copy_text(char (&out)[N], const char* text) {
  const size_t length = strnlen(text, N - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The box with every text terminated inside its field, whatever the back-end left there.
IZAV_PB_CTRL_EMSG_INFO_T bounded_copy(const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  IZAV_PB_CTRL_EMSG_INFO_T copy = box;
  copy.schemeIdUri[sizeof(copy.schemeIdUri) - 1] = '\0';
  copy.value[sizeof(copy.value) - 1] = '\0';
  copy.message_data[sizeof(copy.message_data) - 1] = '\0';
  copy.entryKey[sizeof(copy.entryKey) - 1] = '\0';
  return copy;
}

bool known_stream_type(uint32_t type) {
  return type == IZAV_PB_CTRL_STREAM_VIDEO || type == IZAV_PB_CTRL_STREAM_AUDIO ||
         type == IZAV_PB_CTRL_STREAM_SUBTITLE;
}

uint32_t track_of(uint32_t stream_type) {
  if (stream_type == IZAV_PB_CTRL_STREAM_AUDIO) return kTrackAudio;
  if (stream_type == IZAV_PB_CTRL_STREAM_SUBTITLE) return kTrackSubtitle;
  return kTrackVideo;
}

// "scheme value" when it fits the dispatch type, else empty. An absent text counts as empty.
void dispatch_type(char (&out)[kDispatchTypeSize], const char* scheme, const char* value) {
  out[0] = '\0';
  scheme = scheme != nullptr ? scheme : "";
  value = value != nullptr ? value : "";
  if (std::strlen(scheme) + 1 + std::strlen(value) >= kDispatchTypeSize) return;
  std::snprintf(out, kDispatchTypeSize, "%s %s", scheme, value);
}

struct EntryKey {
  int32_t period = 0;
  uint32_t set = 0;
  uint32_t representation = 0;
};

// A key that cannot be read whole gives all zeros; a negative set or representation gives 0.
EntryKey read_entry_key(const char* key) {
  EntryKey parsed;
  const EntryKeyFields read = parse_entry_key(key);
  if (!read.complete()) {
    DASH_LOG_ERROR_AS(kFiling, "sscanf error\n");
    return parsed;
  }
  parsed.period = read.period;
  parsed.set = read.set > 0 ? static_cast<uint32_t>(read.set) : 0;
  parsed.representation = read.representation > 0 ? static_cast<uint32_t>(read.representation) : 0;
  return parsed;
}

// Times are multiplied before they are divided, in 64 bits, so that sub-second parts survive.
IZAV_DASH_INBANDEVENTMSG_T message_from(const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  IZAV_DASH_INBANDEVENTMSG_T message{};
  dispatch_type(message.tTextTrack.DispatchType, box.schemeIdUri, box.value);
  message.tTextTrack.kind = kEventTextTrackKind;
  message.tTextTrack.Mode = kTextTrackShowing;
  copy_text(message.entryKey, box.entryKey);
  message.startTime = timescale_to_ms(box.presentation_time_delta, box.timescale);
  message.endTime =
      saturating_add(message.startTime, timescale_to_ms(box.event_duration, box.timescale));
  message.id = box.id;
  copy_text(message.message, box.message_data);
  return message;
}

// The stream the MPD declares where the box came from must be the box's own.
bool declared_by_mpd(uint32_t handle, const IZAV_PB_CTRL_EMSG_INFO_T& box,
                     IZAV_DASH_INBANDEVENTMSG_T* message) {
  const EntryKey key = read_entry_key(box.entryKey);
  uint32_t found = 0, declarations = 0;
  IZAV_DASH_INBAND_EVENT_INFO_T info{};
  if (IZavDashPb_Table_GetCurrentInbandEvent(handle, key.period, key.set, key.representation,
                                             track_of(box.type), &found, &declarations,
                                             &info) != 0 ||
      found == 0)
    return false;
  char mpd_id[kDispatchTypeSize];
  dispatch_type(mpd_id, info.pu1SchemeIdUri, info.pu1Value);
  DASH_LOG_INFO_AS(kFiling, "mpd inband event schemaIdUri %s \n", mpd_id);
  message->msgType = info.u4Level;
  if (std::strcmp(mpd_id, message->tTextTrack.DispatchType) != 0) {
    DASH_LOG_INFO_AS(kFiling,
                     "inband event from data not match the mpd representation, so do not notify\n");
    return false;
  }
  return true;
}

size_t list_length(const IZAV_DASH_INBANDEVENTMSG_T& head) {
  size_t length = 0;
  for (const IZAV_DASH_INBANDEVENTMSG_T* node = head.ptNext; node != nullptr; node = node->ptNext)
    ++length;
  return length;
}

// Unlinks and frees the messages already due at `position_ms`: their time has come and gone
// without anybody taking them.
void drop_due_messages(IZAV_DASH_INBANDEVENTMSG_T& head, uint64_t position_ms) {
  IZAV_DASH_INBANDEVENTMSG_T* previous = &head;
  while (previous->ptNext != nullptr) {
    IZAV_DASH_INBANDEVENTMSG_T* node = previous->ptNext;
    if (node->startTime > position_ms) {
      previous = node;
      continue;
    }
    previous->ptNext = node->ptNext;
    IZavDashPb_free(node);
  }
}

void append(IZAV_DASH_INBANDEVENTMSG_T& head, IZAV_DASH_INBANDEVENTMSG_T* node) {
  IZAV_DASH_INBANDEVENTMSG_T* tail = &head;
  while (tail->ptNext != nullptr) tail = tail->ptNext;
  tail->ptNext = node;
}

void DashPb_Handle_inbandEventStream_From_Data(EventCall& call,
                                               const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  DASH_LOG_DEBUG_AS(kFiling, "start\n");
  IZAV_DASH_INBANDEVENTMSG_T message = message_from(box);
  if (!declared_by_mpd(call.ticket.handle, box, &message)) return;
  IZAV_DASH_INBANDEVENTMSG_T& head = call.playback().inband_msg_lists[track_of(box.type)];
  if (list_length(head) >= kInbandMessagesPerList) drop_due_messages(head, call.playback().Tx);
  if (list_length(head) >= kInbandMessagesPerList) {
    DASH_LOG_ERROR_AS(kFiling, "inband event list full, message %u dropped\n", box.id);
    return;
  }
  auto* node = static_cast<IZAV_DASH_INBANDEVENTMSG_T*>(IZavDashPb_malloc(sizeof(message)));
  if (node == nullptr) {
    DASH_LOG_ERROR_AS(kFiling, "no memory for the inband event, message %u dropped\n", box.id);
    return;
  }
  *node = message;
  node->ptNext = nullptr;
  append(head, node);
  DASH_LOG_INFO_AS(kFiling, "save the inband event for notify\n");
}

void log_box(const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  DASH_LOG_INFO_AS(kCallback, "type: %d, shcema id: %s, value: %s.\n", static_cast<int>(box.type),
                   box.schemeIdUri, box.value);
  DASH_LOG_INFO_AS(kCallback, "time scale: %d, presentation delta time: %d.\n",
                   static_cast<int>(box.timescale), static_cast<int>(box.presentation_time_delta));
  DASH_LOG_INFO_AS(kCallback, "duration: %d, id: %d, message: %s.\n",
                   static_cast<int>(box.event_duration), static_cast<int>(box.id),
                   box.message_data);
}

// Without a timescale no time can be computed, and an unknown stream type has no list and no
// end flag: such a box is dropped whole.
bool usable(const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  if (box.timescale == 0 || !known_stream_type(box.type)) {
    DASH_LOG_ERROR_AS(kCallback, "emsg of stream type %u with timescale %u dropped\n", box.type,
                      box.timescale);
    return false;
  }
  return true;
}

// The back-end's box with its texts bounded; false when it gave none, or one without a scheme.
bool read_box(EventCall& call, IZAV_PB_CTRL_EMSG_INFO_T& box) {
  const auto* record = call.record<IZAV_PB_CTRL_EMSG_INFO_T>();
  if (record == nullptr) {
    DASH_LOG_ERROR_AS(kCallback, "InbandEvent emsg error\n");
    return false;
  }
  box = bounded_copy(*record);
  DASH_LOG_DEBUG_AS(kCallback, "emsg scheme url len (%d) \n",
                    static_cast<int>(std::strlen(box.schemeIdUri)));
  if (box.schemeIdUri[0] == '\0') {
    DASH_LOG_ERROR_AS(kCallback, "schemeIDUri mandatory, so must be not null \n");
    return false;
  }
  return true;
}

// An update request still held for the control thread is not overwritten by another scheme's
// box, which is only filed; the control thread hears of every box all the same. An update box
// without time and duration ends the presentation of its stream type.
void file_box(EventCall& call, const IZAV_PB_CTRL_EMSG_INFO_T& box) {
  const bool update_box = is_mpd_update_scheme(box.schemeIdUri);
  dash_ctrl_handle& playback = call.playback();
  if (update_box || !is_mpd_update_scheme(playback.inbandEmsg.schemeIdUri))
    playback.inbandEmsg = box;
  DASH_LOG_INFO_AS(kCallback, "current inbandEmsg entryKey (%s) \n", playback.inbandEmsg.entryKey);
  if (!update_box) DashPb_Handle_inbandEventStream_From_Data(call, box);
  if (update_box && box.presentation_time_delta == 0 && box.event_duration == 0) {
    DASH_LOG_MAIN_AS(kCallback,
                     "should stop inbandevent, MPD update event ends the presentation\n");
    g_dash_live_update[call.ticket.handle].inband_end[box.type] = 1;
  }
}

}  // namespace

int32_t on_emsg_info(EventCall& call) {
  DASH_LOG_MAIN_AS(kCallback, "IZAV_PB_CTRL_EVENT_EMSG_INFO\n");
  IZAV_PB_CTRL_EMSG_INFO_T box{};
  if (!read_box(call, box)) return kRefused;
  log_box(box);
  if (!usable(box)) return kHandled;
  file_box(call, box);
  if (!call.post(DASH_CTRL_INBANDEVENT_MSG)) {
    DASH_LOG_ERROR_AS(kCallback, "send msg DASH_CTRL_INBANDEVENT_MSG error\n");
    return kRefused;
  }
  return kHandled;
}

}  // namespace zavdash
