/*
 * Allocates the segment-table records and releases them along their ownership tree, from the table
 * object down to single texts. Releases come in two kinds: those for array elements free what the
 * element owns and leave the element to its owner's free_array, while those for lists and single
 * records free the record as well. IZavDashPb_Table_freeByPtr starts the walk, which passes
 * through presentation, periods, adaptation sets and representations to the segment lists.
 * Contents go before the block that points to them, and a next pointer is read before its record
 * is freed. A segment's URL may share the record's block, so allocation and release of segments
 * must agree on where it lies.
 */
#include "dash_table/record_memory.h"

#include <cstring>
#include <limits>

#include "runtime/allocator.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kTableDone = 0;
// The list helpers log under the name of the exported release that calls them, not their own.
constexpr char kFreeByPtrName[] = "IZavDashPb_Table_freeByPtr";

template <typename Record>
Record* allocate_record() {
  return static_cast<Record*>(IZavDashPb_malloc(sizeof(Record)));
}

// The allocator takes a 32-bit size, so a count whose bytes would wrap gives null rather than a
// block too small for it.
template <typename Record>
Record* allocate_records(uint32_t count) {
  // Dividing avoids the overflow that multiplying first could cause. For a record of 100 bytes the
  // largest count is 42949672; one more would need 4294967300 bytes, which wraps to 4 in 32 bits.
  if (count == 0 || count > std::numeric_limits<uint32_t>::max() / sizeof(Record)) return nullptr;
  return static_cast<Record*>(IZavDashPb_malloc(static_cast<uint32_t>(count * sizeof(Record))));
}

// Where a record's URL lies when it shares the record's block. Every segment block reaches at
// least one byte past its record, so that no URL block of its own can begin at this address.
const char* inline_url_of(const IZAV_DASH_SEGMENT_T& segment) {
  return reinterpret_cast<const char*>(&segment + 1);
}

// Takes the owner's pointer by reference so that it can be nulled, which keeps a record that
// outlives its contents from holding a stale address.
template <typename Block>
void free_block(Block*& block) {
  IZavDashPb_free(block);
  block = nullptr;
}

// Releases what each of `count` records owns, then the array. A null array is empty.
template <typename Record, typename ReleaseOne>
void free_array(Record*& records, uint32_t& count, ReleaseOne release_one) {
  // The elements share one block, so `release_one` must free only what an element owns, never the
  // element itself. The test keeps a half-built owner, with its count set but no array yet, from
  // being indexed.
  if (records != nullptr) {
    for (uint32_t i = 0; i < count; i++) release_one(&records[i]);
  }
  free_block(records);
  count = 0;
}

// The exported release gets a copy of the pointer and cannot clear the owner's field, so this
// wrapper does. The DRM and font wrappers below exist for the same reason.
void free_segments(IZAV_DASH_SEGMENT_T*& list) {
  IZavDashPb_Table_free_Segment(list);
  list = nullptr;
}

void free_drm(IZAV_DASH_DRM_T*& drm) {
  IZavDashPb_Table_free_DRM(drm);
  drm = nullptr;
}

void free_font(IZAV_DASH_SUBTITLEFONT_T*& font) {
  IZavDashPb_Table_free_SubtitleFont(font);
  font = nullptr;
}

void free_segment_lists(IZAV_DASH_REPRESENTATION_T& representation) {
  // The cursors are cleared before the lists go, so they never point at freed segments.
  representation.ptCurIndexUrl = nullptr;
  representation.ptCurMediaUrl = nullptr;
  free_segments(representation.ptInitUrl);
  free_segments(representation.ptIndexUrls);
  free_segments(representation.ptMediaUrls);
  free_segments(representation.ptBitstreamSwitchingUrl);
}

void free_adaptation_set_texts(IZAV_DASH_ADAPTATIONSET_T& adaptationSet) {
  free_block(adaptationSet.pu1AudioChannelConfiguration);
  free_block(adaptationSet.pu1Lang);
  free_block(adaptationSet.pu1MimeType);
  free_block(adaptationSet.pulCodecs);
  free_block(adaptationSet.pulaudioSamplingRate);
  free_block(adaptationSet.pulframeRate);
}

// The four per-kind adaptation-set arrays of a period.
struct KindArray {
  // Pointers to members let one loop in IZavDashPb_Table_free_Period handle every kind, through
  // `period->*count` and `period->*sets`.
  uint32_t IZAV_DASH_PERIOD_T::*count;
  IZAV_DASH_ADAPTATIONSET_T* IZAV_DASH_PERIOD_T::*sets;
};
// Each row must pair an array with the count of the same kind, because that count bounds the
// release loop. A further kind of adaptation set needs a row here or its array is not released.
constexpr KindArray kKindArrays[] = {
    {&IZAV_DASH_PERIOD_T::u4VideoAdaptationSetSize, &IZAV_DASH_PERIOD_T::ptVideoAdaptationSets},
    {&IZAV_DASH_PERIOD_T::u4AudioAdaptationSetSize, &IZAV_DASH_PERIOD_T::ptAudioAdaptationSets},
    {&IZAV_DASH_PERIOD_T::u4SubtitleAdaptationSetSize,
     &IZAV_DASH_PERIOD_T::ptSubtitleAdaptationSets},
    {&IZAV_DASH_PERIOD_T::u4ThumbnailAdaptationSetSize,
     &IZAV_DASH_PERIOD_T::ptThumbnailAdaptationSets},
};

// Periods are released from the head, so that ptPeriods always points at the part not yet freed.
void free_periods(IZAV_DASH_MPD_T& presentation) {
  while (presentation.ptPeriods != nullptr) {
    IZAV_DASH_PERIOD_T* const period = presentation.ptPeriods;
    // The head moves on first, because the call below frees the period's own block and ptNext with
    // it.
    presentation.ptPeriods = period->ptNext;
    IZavDashPb_Table_free_Period(period);
  }
}

void free_presentation(IZAV_DASH_MPD_T*& presentation) {
  if (presentation == nullptr) return;
  free_array(presentation->ptBaseUrls, presentation->u4BaseUrlSize, IZavDashPb_Table_free_BaseUrl);
  free_block(presentation->pu1UTCTimingUrl);
  free_block(presentation->pu1ReportingUrl);
  presentation->u4Probability = 0;
  free_periods(*presentation);
  free_block(presentation);
}

// The list must not be empty, as the head is read untested. From A, B the first call returns A and
// leaves B as head and tail with no previous node; the second returns B and nulls both ends.
IZAV_DASH_BASEURL_NODE_T* unlink_head(IZAV_DASH_BASEURL_NODE_T*& head,
                                      IZAV_DASH_BASEURL_NODE_T*& tail) {
  IZAV_DASH_BASEURL_NODE_T* const node = head;
  head = node->ptNext;
  if (head != nullptr) {
    head->ptPrev = nullptr;
  } else {
    tail = nullptr;
  }
  return node;
}

void free_white_list(IZAV_DASH_TABLE_T& table) {
  while (table.ptWhiteListHead != nullptr) {
    // The node leaves the list before it is freed, so head and tail refer to live nodes throughout
    // and the loop ends when the head becomes null.
    free_base_url_node(unlink_head(table.ptWhiteListHead, table.ptWhiteListTail));
    DASH_LOG_MAIN_AS(kFreeByPtrName, "Free white list.\n");
  }
}

void free_black_list(IZAV_DASH_TABLE_T& table) {
  while (table.ptBlackListHead != nullptr) {
    free_base_url_node(unlink_head(table.ptBlackListHead, table.ptBlackListTail));
    DASH_LOG_MAIN_AS(kFreeByPtrName, "Free black list.\n");
  }
}

}  // namespace

IZAV_DASH_SEGMENT_T* allocate_segment_with_url(const char* url, size_t length) {
  // The largest length for which record, URL and terminator together still fit 32 bits.
  // Subtracting from the limit avoids a sum that could wrap before it is compared.
  constexpr size_t kMostUrlBytes =
      std::numeric_limits<uint32_t>::max() - sizeof(IZAV_DASH_SEGMENT_T) - 1;
  if (length > kMostUrlBytes) return nullptr;
  // The extra byte is requested even for a length of 0. It holds the terminator of an inline URL
  // and otherwise keeps the address behind the record inside this block, as inline_url_of
  // requires.
  auto* const segment = static_cast<IZAV_DASH_SEGMENT_T*>(
      IZavDashPb_malloc(static_cast<uint32_t>(sizeof(IZAV_DASH_SEGMENT_T) + length + 1)));
  // With a length of 0 `url` is never read, so it may be null, and the zero fill leaves pu1Url
  // null.
  if (segment == nullptr || length == 0) return segment;
  char* const inline_url = reinterpret_cast<char*>(segment + 1);
  // Copies by length, so the source needs no terminator and may be part of a longer text. For 10
  // bytes, offsets 0 to 9 hold the URL and offset 10 the terminator.
  std::memcpy(inline_url, url, length);
  inline_url[length] = '\0';
  segment->pu1Url = inline_url;
  return segment;
}

void free_base_url_node(IZAV_DASH_BASEURL_NODE_T* node) {
  if (node == nullptr) return;
  IZavDashPb_free(node->pu1Url);
  IZavDashPb_free(node->pu1ByteRange);
  IZavDashPb_free(node->pu1ServiceLocation);
  IZavDashPb_free(node);
}

}  // namespace zavdash

using zavdash::allocate_record;
using zavdash::allocate_records;
using zavdash::free_array;
using zavdash::free_block;

extern "C" {

IZAV_DASH_PERIOD_T* IZavDashPb_Table_calloc_Period(void) {
  return allocate_record<IZAV_DASH_PERIOD_T>();
}

IZAV_DASH_ADAPTATIONSET_T* IZavDashPb_Table_calloc_AdaptationSet(uint32_t count) {
  return allocate_records<IZAV_DASH_ADAPTATIONSET_T>(count);
}

IZAV_DASH_REPRESENTATION_T* IZavDashPb_Table_calloc_Representation(uint32_t count) {
  return allocate_records<IZAV_DASH_REPRESENTATION_T>(count);
}

IZAV_DASH_SEGMENT_T* IZavDashPb_Table_calloc_Segment(void) {
  // Goes through the URL allocator rather than allocate_record to get the byte past the record.
  // Without it, a separately allocated URL could start right behind the record, be taken for an
  // inline one and never be freed.
  return zavdash::allocate_segment_with_url(nullptr, 0);
}

IZAV_DASH_BASEURL_T* IZavDashPb_Table_calloc_BaseUrl(uint32_t count) {
  return allocate_records<IZAV_DASH_BASEURL_T>(count);
}

IZAV_DASH_PRESELECTION_T* IZavDashPb_Table_calloc_Preselection(uint32_t count) {
  return allocate_records<IZAV_DASH_PRESELECTION_T>(count);
}

IZAV_DASH_DRM_T* IZavDashPb_Table_calloc_DRM(void) { return allocate_record<IZAV_DASH_DRM_T>(); }

IZAV_DASH_MARLIN_DRM_T* IZavDashPb_Table_calloc_Marlin_DRM(uint32_t count) {
  return allocate_records<IZAV_DASH_MARLIN_DRM_T>(count);
}

IZAV_DASH_PLAYREADY20_DRM_T* IZavDashPb_Table_calloc_PlayReady20_DRM(uint32_t count) {
  return allocate_records<IZAV_DASH_PLAYREADY20_DRM_T>(count);
}

void IZavDashPb_Table_free_Segment(IZAV_DASH_SEGMENT_T* list) {
  while (list != nullptr) {
    IZAV_DASH_SEGMENT_T* const next = list->ptNext;
    // An inline URL is part of the record's block and goes with it in the next call; freeing it
    // here would hand the allocator an address it never gave out.
    if (list->pu1Url != zavdash::inline_url_of(*list)) IZavDashPb_free(list->pu1Url);
    IZavDashPb_free(list);
    list = next;
  }
}

void IZavDashPb_Table_free_BaseUrl(IZAV_DASH_BASEURL_T* baseUrl) {
  if (baseUrl == nullptr) return;
  free_block(baseUrl->pu1Url);
  free_block(baseUrl->pu1ByteRange);
  free_block(baseUrl->pu1ServiceLocation);
}

void IZavDashPb_Table_free_Preselection(IZAV_DASH_PRESELECTION_T* preselection) {
  if (preselection == nullptr) return;
  free_block(preselection->pu1Id);
  free_block(preselection->pu1Components);
  free_block(preselection->pu1Lang);
  free_block(preselection->pu1Codecs);
  free_block(preselection->pu1Accessibility);
  free_block(preselection->pu1Role);
  free_block(preselection->pu1AudioChannelConfiguration);
}

void IZavDashPb_Table_free_InbandEvent(IZAV_DASH_INBANDEVENT_T* inbandEvent) {
  if (inbandEvent == nullptr) return;
  free_block(inbandEvent->pu1SchemeIdUri);
  free_block(inbandEvent->pu1Value);
  free_block(inbandEvent->pu1Id);
}

void IZavDashPb_Table_free_InbandEventMsg(IZAV_DASH_INBANDEVENTMSG_T* list) {
  while (list != nullptr) {
    IZAV_DASH_INBANDEVENTMSG_T* const next = list->ptNext;
    IZavDashPb_free(list);
    list = next;
  }
}

void IZavDashPb_Table_free_SubtitleFont(IZAV_DASH_SUBTITLEFONT_T* font) {
  if (font == nullptr) return;
  // The texts are not nulled because the record goes too. An owner's pointer to the font must be
  // cleared by the owner, as free_font does.
  IZavDashPb_free(font->pu1SchemeIdUri);
  IZavDashPb_free(font->pu1Value);
  IZavDashPb_free(font->pu1FontUrl);
  IZavDashPb_free(font->pu1FontFamily);
  IZavDashPb_free(font->pu1FontMimeType);
  IZavDashPb_free(font);
}

// `parts` and `count` are copies, so what free_array nulls and zeroes is local and the caller's
// own fields keep their old values.
void IZavDashPb_Table_free_Marlin_DRM(IZAV_DASH_MARLIN_DRM_T* parts, uint32_t count) {
  free_array(parts, count, [](IZAV_DASH_MARLIN_DRM_T* part) {
    free_block(part->pau1ContentIds);
    part->u4ContentIdSize = 0;
  });
}

void IZavDashPb_Table_free_PlayReady20_DRM(IZAV_DASH_PLAYREADY20_DRM_T* parts, uint32_t count) {
  free_array(parts, count, [](IZAV_DASH_PLAYREADY20_DRM_T* part) {
    free_block(part->pu1Header);
    part->u4HeaderLen = 0;
  });
}

void IZavDashPb_Table_free_DRM(IZAV_DASH_DRM_T* drm) {
  if (drm == nullptr) return;
  // One count describes both part arrays, so each array that is present must have that many
  // entries. The count is passed by value and survives the first call; taken by reference, it
  // would be 0 for the second and the PlayReady headers would leak.
  IZavDashPb_Table_free_Marlin_DRM(drm->ptMarlin, drm->u4ContentProtectionSize);
  IZavDashPb_Table_free_PlayReady20_DRM(drm->ptPlayReady20, drm->u4ContentProtectionSize);
  IZavDashPb_free(drm);
}

void IZavDashPb_Table_free_EventStream(IZAV_DASH_EVENTSTREAM_T* eventStream) {
  if (eventStream == nullptr) return;
  free_block(eventStream->pu1SchemeIdUri);
  free_block(eventStream->pu1Value);
  // The events own nothing but their message, so a lambda takes the place of an exported release
  // for them.
  free_array(eventStream->ptEvents, eventStream->u4EventSize,
             [](IZAV_DASH_EVENT_T* event) { free_block(event->pu1Message); });
}

void IZavDashPb_Table_free_Representation(IZAV_DASH_REPRESENTATION_T* representation) {
  if (representation == nullptr) return;
  free_array(representation->ptBaseUrls, representation->u4BaseUrlSize,
             IZavDashPb_Table_free_BaseUrl);
  zavdash::free_segment_lists(*representation);
  free_array(representation->ptInbandEvents, representation->u4InbandEventSize,
             IZavDashPb_Table_free_InbandEvent);
  zavdash::free_drm(representation->ptDrm);
  free_block(representation->pu1AudioChannelConfiguration);
  zavdash::free_font(representation->ptSubtitleFont);
}

void IZavDashPb_Table_free_AdaptationSet(IZAV_DASH_ADAPTATIONSET_T* adaptationSet) {
  if (adaptationSet == nullptr) return;
  free_array(adaptationSet->ptBaseUrls, adaptationSet->u4BaseUrlSize,
             IZavDashPb_Table_free_BaseUrl);
  // Runs the whole representation release on each element, segment lists included, before the
  // array holding them is freed.
  free_array(adaptationSet->ptRepresentations, adaptationSet->u4RepresentationSize,
             IZavDashPb_Table_free_Representation);
  zavdash::free_drm(adaptationSet->ptDrm);
  free_array(adaptationSet->ptInbandEvents, adaptationSet->u4InbandEventSize,
             IZavDashPb_Table_free_InbandEvent);
  zavdash::free_font(adaptationSet->ptSubtitleFont);
  zavdash::free_adaptation_set_texts(*adaptationSet);
  adaptationSet->fgPreselSupplemental = 0;
  adaptationSet->fgPreselEssential = 0;
}

void IZavDashPb_Table_free_Period(IZAV_DASH_PERIOD_T* period) {
  if (period == nullptr) return;
  free_array(period->ptBaseUrls, period->u4BaseUrlSize, IZavDashPb_Table_free_BaseUrl);
  for (const zavdash::KindArray& kind : zavdash::kKindArrays) {
    free_array(period->*kind.sets, period->*kind.count, IZavDashPb_Table_free_AdaptationSet);
  }
  free_array(period->ptPreselections, period->u4PreselectionSize,
             IZavDashPb_Table_free_Preselection);
  free_array(period->ptEventStreams, period->u4EventStreamSize, IZavDashPb_Table_free_EventStream);
  // Plain frees are enough from here on, since the period's block goes last and no field is read
  // afterwards. ptNext is not followed, so a caller walking the list must save it first.
  IZavDashPb_free(period->pu1XlinkHref);
  IZavDashPb_free(period->pu1WholePeriodId);
  IZavDashPb_free(period);
}

uint32_t IZavDashPb_Table_freeByPtr(IZAV_DASH_TABLE_T* table) {
  if (table == nullptr) return zavdash::kTableDone;
  // The list heads and tails lie inside the table object, so it can be freed only after the
  // presentation and both lists. The caller's own pointer to the table is not cleared.
  zavdash::free_presentation(table->ptMpd);
  zavdash::free_white_list(*table);
  zavdash::free_black_list(*table);
  IZavDashPb_free(table);
  return zavdash::kTableDone;
}
}
