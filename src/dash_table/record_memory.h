// Allocation and release of the segment-table records of dash_table/records.h.
//
// Every allocation is zero-filled and gives null when memory is short; the counted ones also give
// null for a count of 0 or for a count whose bytes would not fit a 32-bit size. Records that have
// no allocator here (the table object, the presentation, event streams and events, in-band event
// streams, fonts, base-URL nodes, the resolution table) come straight from IZavDashPb_malloc.
//
// Every release accepts null and is safe on a half-built record: a null pointer is skipped and a
// null array counts as empty whatever its count says. Lists are walked, never recursed, so lists
// of any length are released in constant stack. A release that leaves the record itself alone
// also nulls what it freed and zeroes the counts, so the record reads as empty afterwards.
//
// No lock: the caller holds the controller mutex or owns the records outright.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dash_table/records.h"

extern "C" {

IZAV_DASH_PERIOD_T* IZavDashPb_Table_calloc_Period(void);
IZAV_DASH_ADAPTATIONSET_T* IZavDashPb_Table_calloc_AdaptationSet(uint32_t count);
IZAV_DASH_REPRESENTATION_T* IZavDashPb_Table_calloc_Representation(uint32_t count);
IZAV_DASH_SEGMENT_T* IZavDashPb_Table_calloc_Segment(void);
IZAV_DASH_BASEURL_T* IZavDashPb_Table_calloc_BaseUrl(uint32_t count);
IZAV_DASH_PRESELECTION_T* IZavDashPb_Table_calloc_Preselection(uint32_t count);
IZAV_DASH_DRM_T* IZavDashPb_Table_calloc_DRM(void);
IZAV_DASH_MARLIN_DRM_T* IZavDashPb_Table_calloc_Marlin_DRM(uint32_t count);
IZAV_DASH_PLAYREADY20_DRM_T* IZavDashPb_Table_calloc_PlayReady20_DRM(uint32_t count);

// Every segment of the list: its URL when that has a block of its own, then the record.
void IZavDashPb_Table_free_Segment(IZAV_DASH_SEGMENT_T* list);
// The three texts of one base URL; the owner frees its array.
void IZavDashPb_Table_free_BaseUrl(IZAV_DASH_BASEURL_T* baseUrl);
// The seven texts of one preselection; the owner frees its array.
void IZavDashPb_Table_free_Preselection(IZAV_DASH_PRESELECTION_T* preselection);
// The three texts of one in-band event stream; the owner frees its array.
void IZavDashPb_Table_free_InbandEvent(IZAV_DASH_INBANDEVENT_T* inbandEvent);
// Every message record of the list.
void IZavDashPb_Table_free_InbandEventMsg(IZAV_DASH_INBANDEVENTMSG_T* list);
// The five texts, then the record.
void IZavDashPb_Table_free_SubtitleFont(IZAV_DASH_SUBTITLEFONT_T* font);
// The content-id arrays of `count` Marlin parts, then the part array.
void IZavDashPb_Table_free_Marlin_DRM(IZAV_DASH_MARLIN_DRM_T* parts, uint32_t count);
// The headers of `count` PlayReady parts, then the part array.
void IZavDashPb_Table_free_PlayReady20_DRM(IZAV_DASH_PLAYREADY20_DRM_T* parts, uint32_t count);
// Both part arrays, then the record.
void IZavDashPb_Table_free_DRM(IZAV_DASH_DRM_T* drm);
// The scheme, the value, each event's message and the event array; the owner frees its array.
void IZavDashPb_Table_free_EventStream(IZAV_DASH_EVENTSTREAM_T* eventStream);
// Base URLs, the four segment lists, in-band event streams, DRM, the audio channel text and the
// font; the cursors are cleared, never freed on their own. The owner frees its array.
void IZavDashPb_Table_free_Representation(IZAV_DASH_REPRESENTATION_T* representation);
// Base URLs, every representation, DRM, in-band event streams, the font and the six texts; clears
// both preselection flags. The owner frees its array.
void IZavDashPb_Table_free_AdaptationSet(IZAV_DASH_ADAPTATIONSET_T* adaptationSet);
// Base URLs, the adaptation sets of all four kinds, preselections, event streams and the xlink
// href, then the record. The following periods are left alone.
void IZavDashPb_Table_free_Period(IZAV_DASH_PERIOD_T* period);
// A whole table object: the presentation with its periods, then the white and the black list
// node by node (a main line per node), then the object. Always 0.
uint32_t IZavDashPb_Table_freeByPtr(IZAV_DASH_TABLE_T* table);
}

namespace zavdash {

// A zeroed segment record whose URL, the `length` bytes at `url` and a terminator, lives in the
// record's own block right behind the record, so that a segment costs one allocation; pu1Url
// stays null for a length of 0. Null when memory is short or the block would not fit a 32-bit
// size. Such a URL goes with its record: IZavDashPb_Table_free_Segment releases both at once, and
// nothing frees or replaces it on its own. A record may still be given a URL block of its own
// instead, as with IZavDashPb_Table_calloc_Segment.
IZAV_DASH_SEGMENT_T* allocate_segment_with_url(const char* url, size_t length);

// The texts of one white- or black-list node, then the node; accepts null. Unlinking is the
// caller's.
void free_base_url_node(IZAV_DASH_BASEURL_NODE_T* node);

}  // namespace zavdash
