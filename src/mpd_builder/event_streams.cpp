/*
 * Builds the event-stream records of a period and, below each, its event records. For each stream
 * the strings come first, then the timescale, then the events, because an event needs the scheme
 * to choose between XML and plain text and the timescale to place itself on the time line. Each
 * array is attached to its parent, with its count, before its entries are filled. A failure midway
 * therefore just returns, and what has been built stays reachable from the period. The period also
 * receives any parental rating found in the event texts.
 */
#include "mpd_builder/event_streams.h"

#include <string>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_builder/copy_string.h"
#include "mpd_builder/parental_rating.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace {

constexpr uint32_t kStreamsBuilt = 0;
constexpr uint32_t kStreamsFailed = 3;

// Ticks per second when a stream has no @timescale, so its times count whole seconds.
constexpr uint32_t kDefaultTimescale = 1;

// Events of this scheme carry their message as XML, kept on a single line.
constexpr char kScte35XmlScheme[] = "urn:scte:scte35:2014:xml+bin";

template <typename Record>
Record* allocate_records(uint32_t count) {
  // The filling code relies on zeroed records: mpeg_dash_copy_string refuses a field that is not
  // null, and fields of absent attributes are not written at all.
  return static_cast<Record*>(IZavDashPb_malloc(static_cast<uint32_t>(sizeof(Record) * count)));
}

// The first element child serialised on one line; empty without one.
std::string xml_message(const MPDSchema::CEventType& event) {
  for (const xercesc::DOMNode* child = event.GetNode()->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    // Passes over text and comment nodes, so indentation before the element does not count as the
    // message.
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    std::string text = XercesTreeOperations::SaveXml(child, false);
    // Deletes these characters rather than putting a space in their place; ordinary spaces stay.
    for (const char* blank : {"\t", "\n", "\r"}) text = mpeg_dash_replace_all(text, blank, "");
    return text;
  }
  return std::string();
}

// What all events of one stream share. The pointers are borrowed, and the period start and the
// stream's timescale must be set before an event is filled.
struct EventBuild {
  IZAV_DASH_PERIOD_T* period;
  IZAV_DASH_EVENTSTREAM_T* stream;
  bool xml_messages;
  int stream_index;
};

bool fill_message(const EventBuild& build, const MPDSchema::CEventType& event,
                  IZAV_DASH_EVENT_T* record, int j) {
  const std::string message = build.xml_messages ? xml_message(event) : event.text();
  // An event without a message is valid. The copy has to be skipped, as mpeg_dash_copy_string
  // reports an empty source as an error, which would end the build of all streams.
  if (message.empty()) {
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream[%d] Event[%d] no MSG text !\n",
                    build.stream_index, j);
    return true;
  }
  if (mpeg_dash_copy_string(message, &record->pu1Message) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "Copy Event Msg error\n");
    return false;
  }
  MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream[%d] Event[%d] MSG is : %s !\n",
                  build.stream_index, j, record->pu1Message);
  return true;
}

// An Event without @presentationTime counts as starting with its period.
void fill_times(const EventBuild& build, const MPDSchema::CEventType& event,
                IZAV_DASH_EVENT_T* record, int j) {
  // The period start counts to the millisecond: in whole seconds, an event of a period that
  // starts at 5.5 s would come half a second early. The products saturate rather than wrap.
  const uint64_t period_start =
      zavdash::ms_to_timescale(build.period->u8StartTimeMs, build.stream->u4TimeScale);
  const auto presentation_time = event.presentationTime();
  // Shifts the time from the period's line to the presentation's: with a timescale of 1000 and a
  // period start of 5500 ms, a @presentationTime of 2000 becomes 7500.
  record->u8PresentationTime = zavdash::saturating_add(
      presentation_time.exists() ? presentation_time.value() : 0, period_start);
  MPD_LOG_INFO_AS("mpeg_dash_setup_period",
                  "Period EventStream[%d] Event[%d] presentationTime is : %lld ...\n",
                  build.stream_index, j, static_cast<long long>(record->u8PresentationTime));
  if (event.duration().exists()) {
    record->u8Duration = event.duration().value();
    MPD_LOG_INFO_AS("mpeg_dash_setup_period",
                    "Period EventStream[%d] Event[%d] duration is : %lld ...\n", build.stream_index,
                    j, static_cast<long long>(record->u8Duration));
  }
  if (event.id().exists()) {
    record->u4Id = event.id().value();
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream[%d] Event[%d] id is : %d ...\n",
                    build.stream_index, j, static_cast<int>(record->u4Id));
  }
}

bool fill_event(const EventBuild& build, const MPDSchema::CEventType& event, int j) {
  IZAV_DASH_EVENT_T* record = &build.stream->ptEvents[j];
  if (!fill_message(build, event, record, j)) return false;
  fill_times(build, event, record, j);
  record->fgSend = 0;
  // The rating goes to the period, not to the event, and is looked for whatever the stream's
  // scheme. Where several events carry the same rating mark, the last one wins.
  mpeg_dash_read_parental_rating(build.period, XercesTreeOperations::GetTextValue(event.GetNode()));
  return true;
}

// An absent attribute is accepted and leaves its field alone, but one that is present and empty
// makes the copy fail and with it the whole build.
bool copy_stream_strings(const MPDSchema::CEventStreamType& view, IZAV_DASH_EVENTSTREAM_T* stream) {
  if (view.schemeIdUri().exists()) {
    if (mpeg_dash_copy_string(view.schemeIdUri().value(), &stream->pu1SchemeIdUri) != 0) {
      MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "Copy EventSteam schemeIdUri error\n");
      return false;
    }
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream schemeIdUri is : %s !\n",
                    stream->pu1SchemeIdUri);
  }
  if (view.value().exists()) {
    if (mpeg_dash_copy_string(view.value().value(), &stream->pu1Value) != 0) {
      MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "Copy EventSteam value error\n");
      return false;
    }
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream value is : %s !\n",
                    stream->pu1Value);
  }
  return true;
}

bool fill_stream(IZAV_DASH_PERIOD_T* period, const MPDSchema::CEventStreamType& view, int i) {
  IZAV_DASH_EVENTSTREAM_T* stream = &period->ptEventStreams[i];
  if (!copy_stream_strings(view, stream)) return false;
  stream->u4TimeScale = kDefaultTimescale;
  if (view.timescale().exists()) {
    stream->u4TimeScale = view.timescale().value();
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream timescale is : %d !\n",
                    static_cast<int>(stream->u4TimeScale));
  }
  const uint32_t count = static_cast<uint32_t>(view.CountElement(MPDSchema::element::Event));
  // A stream without events is valid; its array and size are left unwritten.
  if (count == 0) return true;
  MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream[%d] Event count is : %d ...\n", i,
                  static_cast<int>(count));
  stream->u4EventSize = count;
  stream->ptEvents = allocate_records<IZAV_DASH_EVENT_T>(count);
  if (stream->ptEvents == nullptr) {
    // Size and array must agree, or a later walk over the events would follow a null pointer.
    stream->u4EventSize = 0;
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "error no memory\n");
    return false;
  }
  // A std::string must not be constructed from a null pointer, which is what a stream without a
  // scheme holds here.
  const std::string scheme = stream->pu1SchemeIdUri != nullptr ? stream->pu1SchemeIdUri : "";
  // A substring match, so a longer URI that contains the scheme also selects XML messages.
  const EventBuild build{period, stream, scheme.find(kScte35XmlScheme) != std::string::npos, i};
  for (uint32_t j = 0; j < count; ++j) {
    if (!fill_event(build, view.Event()[j], static_cast<int>(j))) return false;
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_setup_event_streams(IZAV_DASH_PERIOD_T* period,
                                       const MPDSchema::CPeriodType& view) {
  const uint32_t count = static_cast<uint32_t>(view.CountElement(MPDSchema::element::EventStream));
  if (count == 0) return kStreamsBuilt;
  MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period EventStream count is : %d ...\n",
                  static_cast<int>(count));
  period->u4EventStreamSize = count;
  period->ptEventStreams = allocate_records<IZAV_DASH_EVENTSTREAM_T>(count);
  if (period->ptEventStreams == nullptr) {
    period->u4EventStreamSize = 0;
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "error no memory\n");
    return kStreamsFailed;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // On failure u4EventStreamSize still counts the whole array, including the records not reached
    // yet.
    if (!fill_stream(period, view.EventStream()[i], static_cast<int>(i))) return kStreamsFailed;
  }
  return kStreamsBuilt;
}

std::string mpeg_dash_replace_all(std::string text, const std::string& search,
                                  const std::string& replacement) {
  // Starting over also catches occurrences that a replacement creates: removing "ab" from "aabb"
  // leaves "ab", then nothing.
  for (size_t at = text.find(search); at != std::string::npos; at = text.find(search)) {
    text.replace(at, search.size(), replacement);
  }
  return text;
}
