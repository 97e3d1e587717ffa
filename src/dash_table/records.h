// The records of a playback's segment table: a table object holding a presentation, its singly
// linked periods, per period four arrays of adaptation sets (video, audio, subtitle, thumbnail),
// per adaptation set an array of representations, and per representation singly linked segment
// lists; beside them base URLs, DRM signalling, preselections, event streams, in-band event
// streams and subtitle fonts.
//
// Ownership: every record comes zero-filled from IZavDashPb_malloc, so a zero field means absent
// unless its comment gives a default. A text field points to a NUL-terminated copy owned by the
// record; a char array holds a NUL-terminated string of at most its size less one. An array
// field points to `count` consecutive records (null when the count is 0) and owns them. The
// release operations of dash_table/record_memory.h free a record with everything it owns.
//
// No lock: a table is read and written under the controller mutex of the control side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavdash {

// Capacities of the fixed text arrays, terminator included.
inline constexpr size_t kPeriodIdSize = 10;
inline constexpr size_t kLongTextSize = 1024;
inline constexpr size_t kContentIdSize = 128;
inline constexpr size_t kRatingTextSize = 32;
inline constexpr size_t kRatingRegionSize = 8;
inline constexpr size_t kXlinkLocalPathSize = 256;
inline constexpr size_t kDispatchTypeSize = 128;

}  // namespace zavdash

extern "C" {

// One BaseURL element of the MPD, a period, an adaptation set or a representation.
typedef struct IZAV_DASH_BASEURL_T {
  char* pu1Url;              // the element's text
  char* pu1ByteRange;        // @byteRange
  uint64_t u8Priority;       // @dvb:priority, 1 when absent; lower is preferred
  uint64_t u8Weight;         // @dvb:weight, 1 when absent
  char* pu1ServiceLocation;  // @serviceLocation
} IZAV_DASH_BASEURL_T;

// A node of the table's white list (usable base URLs) or black list (failed ones). The node owns
// its texts; the byte range is never taken and stays null.
typedef struct IZAV_DASH_BASEURL_NODE_T {
  char* pu1Url;
  char* pu1ByteRange;
  uint64_t u8Priority;
  uint64_t u8Weight;
  char* pu1ServiceLocation;
  struct IZAV_DASH_BASEURL_NODE_T* ptPrev;
  struct IZAV_DASH_BASEURL_NODE_T* ptNext;
} IZAV_DASH_BASEURL_NODE_T;

// One segment, singly linked in time order. Times are in the representation's timescale units
// beside their millisecond forms; the segment stores no number of its own.
typedef struct IZAV_DASH_SEGMENT_T {
  uint64_t u8StartTime;
  uint64_t u8Duration;
  // Character span of the $Number$ value inside pu1Url, so that a live lookup can rewrite the
  // number in place; -1 when the template has no $Number$, 0 for segments of other origins.
  int32_t i4NumberFirst;
  int32_t i4NumberLast;
  uint64_t u8DurationMs;
  uint64_t u8StartTimeMs;
  uint8_t fgTimeline;      // 1 when the segment comes from a SegmentTimeline
  char* pu1Url;            // relative or absolute, as written in the MPD
  uint32_t u4RangeStart;   // first byte; both range ends 0 for no range
  uint32_t u4RangeEnd;     // last byte
  uint32_t u4StartNumber;  // @startNumber of the segment information it belongs to
  struct IZAV_DASH_SEGMENT_T* ptNext;
} IZAV_DASH_SEGMENT_T;

// The content ids of one Marlin ContentProtection element.
typedef struct IZAV_DASH_MARLIN_DRM_T {
  uint32_t u4ContentIdSize;
  char (*pau1ContentIds)[zavdash::kContentIdSize];  // u4ContentIdSize texts
} IZAV_DASH_MARLIN_DRM_T;

// The header of one PlayReady ContentProtection element, decoded from base64.
typedef struct IZAV_DASH_PLAYREADY20_DRM_T {
  uint32_t u4HeaderLen;  // bytes
  uint8_t* pu1Header;
} IZAV_DASH_PLAYREADY20_DRM_T;

// The content-protection signalling of one adaptation set or representation. Both part arrays
// have one entry per ContentProtection element, in document order; an entry of another scheme
// stays zero.
typedef struct IZAV_DASH_DRM_T {
  uint32_t eDrmKind;  // 1 common encryption, 2 Marlin, 5 PlayReady, 7 common system id; 0 none
  uint32_t u4ContentProtectionSize;
  IZAV_DASH_MARLIN_DRM_T* ptMarlin;
  IZAV_DASH_PLAYREADY20_DRM_T* ptPlayReady20;
} IZAV_DASH_DRM_T;

// One InbandEventStream of an adaptation set or representation.
typedef struct IZAV_DASH_INBANDEVENT_T {
  char* pu1SchemeIdUri;
  char* pu1Value;
  char* pu1Id;
} IZAV_DASH_INBANDEVENT_T;

// A DVB font download descriptor.
typedef struct IZAV_DASH_SUBTITLEFONT_T {
  char* pu1SchemeIdUri;
  char* pu1Value;
  char* pu1FontUrl;       // @dvb:url
  char* pu1FontFamily;    // @dvb:fontFamily
  char* pu1FontMimeType;  // @dvb:mimeType
} IZAV_DASH_SUBTITLEFONT_T;

// One representation, an element of its adaptation set's array.
typedef struct IZAV_DASH_REPRESENTATION_T {
  uint32_t u4RepIndex;   // position within the adaptation set
  uint32_t u4TimeScale;  // units per second of the segment times
  uint32_t u4BaseUrlSize;
  IZAV_DASH_BASEURL_T* ptBaseUrls;
  uint64_t u8Bandwidth;                // bits per second
  IZAV_DASH_SEGMENT_T* ptInitUrl;      // one-record list
  IZAV_DASH_SEGMENT_T* ptCurIndexUrl;  // the lookup's cursor into ptIndexUrls; not owned
  IZAV_DASH_SEGMENT_T* ptIndexUrls;
  IZAV_DASH_SEGMENT_T* ptCurMediaUrl;  // the lookup's cursor into ptMediaUrls; not owned
  IZAV_DASH_SEGMENT_T* ptMediaUrls;
  IZAV_DASH_SEGMENT_T* ptBitstreamSwitchingUrl;  // one-record list
  IZAV_DASH_DRM_T* ptDrm;
  double dMaxPlayoutRate;
  uint32_t u4Width;
  uint32_t u4Height;
  uint64_t u8presentTmOffest;  // timescale units
  uint8_t fgPresentTmOffset;   // 1 when u8presentTmOffest was given
  int32_t i4StartWithSAP;      // -1 when absent
  uint64_t u8TimeShift;        // whole seconds
  char* pu1AudioChannelConfiguration;
  uint32_t u4InbandEventSize;
  uint32_t u4HighestTemporalId;
  IZAV_DASH_INBANDEVENT_T* ptInbandEvents;
  uint32_t u4FontKind;  // 0 no font download, 1 by EssentialProperty, 2 by SupplementalProperty
  IZAV_DASH_SUBTITLEFONT_T* ptSubtitleFont;
  uint32_t u4Sar;  // (horizontal << 16) | vertical, each taken to 16 bits
} IZAV_DASH_REPRESENTATION_T;

// One adaptation set, an element of its period's array of that kind.
typedef struct IZAV_DASH_ADAPTATIONSET_T {
  int32_t i4AdaptId;      // -1 when absent
  int32_t i4Group;        // -1 when absent
  uint32_t u4AdaptIndex;  // position within the period's array; part of the lookup's entry key
  uint32_t fgSubsegmentAlignment;
  char* pu1AudioChannelConfiguration;
  char* pu1Lang;
  uint32_t u4BaseUrlSize;
  IZAV_DASH_BASEURL_T* ptBaseUrls;
  uint32_t u4RepresentationSize;
  IZAV_DASH_REPRESENTATION_T* ptRepresentations;
  IZAV_DASH_DRM_T* ptDrm;
  char* pu1MimeType;
  char* pulCodecs;
  char* pulaudioSamplingRate;
  char* pulframeRate;
  uint32_t u4Kind;       // dash_track_kind (track_roles.h), from the Role and Accessibility values
  uint64_t u8RoleFlags;  // dash_role_bits (track_roles.h), from the same values
  uint32_t u4InbandEventSize;
  uint32_t u4HighestTemporalId;  // the default for the representations
  IZAV_DASH_INBANDEVENT_T* ptInbandEvents;
  uint32_t u4FontKind;  // as in the representation
  IZAV_DASH_SUBTITLEFONT_T* ptSubtitleFont;
  uint8_t fgPreselSupplemental;
  uint8_t fgPreselEssential;
  uint32_t u4SelectionPriority;
} IZAV_DASH_ADAPTATIONSET_T;

// One Preselection, an element of its period's array.
typedef struct IZAV_DASH_PRESELECTION_T {
  uint32_t u4Tag;
  char* pu1Id;
  char* pu1Components;  // space-separated adaptation-set ids
  char* pu1Lang;
  char* pu1Codecs;
  char* pu1Accessibility;
  char* pu1Role;
  char* pu1AudioChannelConfiguration;
  uint32_t u4SelectionPriority;
} IZAV_DASH_PRESELECTION_T;

// One Event of an event stream.
typedef struct IZAV_DASH_EVENT_T {
  char* pu1Message;
  uint64_t u8PresentationTime;  // on the presentation's time line, in the stream's timescale
  uint64_t u8Duration;
  uint32_t u4Id;
  uint8_t fgSend;  // 1 once the event has been handed to the application
} IZAV_DASH_EVENT_T;

// One EventStream of a period.
typedef struct IZAV_DASH_EVENTSTREAM_T {
  char* pu1SchemeIdUri;
  char* pu1Value;
  uint32_t u4TimeScale;
  uint32_t u4EventSize;
  IZAV_DASH_EVENT_T* ptEvents;
} IZAV_DASH_EVENTSTREAM_T;

// One period, singly linked in MPD order.
typedef struct IZAV_DASH_PERIOD_T {
  uint32_t u4PeriodIndex;
  char au1PeriodId[zavdash::kPeriodIdSize];
  char au1PeriodCI[zavdash::kLongTextSize];
  uint32_t u4BaseUrlSize;
  IZAV_DASH_BASEURL_T* ptBaseUrls;
  uint64_t u8StartTimeMs;
  uint64_t u8DurationMs;
  uint32_t u4VideoAdaptationSetSize;
  IZAV_DASH_ADAPTATIONSET_T* ptVideoAdaptationSets;
  uint32_t u4AudioAdaptationSetSize;
  IZAV_DASH_ADAPTATIONSET_T* ptAudioAdaptationSets;
  uint32_t u4SubtitleAdaptationSetSize;
  IZAV_DASH_ADAPTATIONSET_T* ptSubtitleAdaptationSets;
  uint32_t u4ThumbnailAdaptationSetSize;
  IZAV_DASH_ADAPTATIONSET_T* ptThumbnailAdaptationSets;
  uint32_t u4PreselectionSize;
  IZAV_DASH_PRESELECTION_T* ptPreselections;
  // Default adaptation-set index per kind: -1 while the period is being filled.
  int32_t i4DefaultVideoIdx;
  int32_t i4DefaultAudioIdx;
  int32_t i4DefaultSubtitleIdx;
  int32_t i4DefaultThumbnailIdx;
  // 0 none, 1 HbbTV, 2 DVB-DASH, 3 DVB extended live, 4 DVB extended on-demand, 5 DASH-IF.
  uint32_t tCustProile;
  uint32_t u4EventStreamSize;
  IZAV_DASH_EVENTSTREAM_T* ptEventStreams;
  char* pu1XlinkHref;
  uint32_t u4XlinkActuate;  // 0 no xlink, 1 onLoad, 2 onRequest
  // The DVB parental rating; an empty scheme means the period has none. The five fields keep the
  // order of the rating block that the control side copies out.
  char au1RatingScheme[zavdash::kRatingTextSize];
  char au1RatingName[zavdash::kRatingTextSize];
  uint32_t u4RatingAge;
  uint32_t u4RatingLabel;
  char au1RatingRegion[zavdash::kRatingRegionSize];
  struct IZAV_DASH_PERIOD_T* ptNext;
  // The whole Period@id, of which au1PeriodId keeps the part the application is given; null when
  // the Period has no @id. Periods are compared by this one.
  char* pu1WholePeriodId;
} IZAV_DASH_PERIOD_T;

// The presentation. MPD-level times are in seconds, UTC times since 1970-01-01.
typedef struct IZAV_DASH_MPD_T {
  uint32_t eContainer;  // 0 ISO base media file format, 1 MPEG-2 transport stream, 2 other
  uint32_t u4BaseUrlSize;
  IZAV_DASH_BASEURL_T* ptBaseUrls;
  IZAV_DASH_PERIOD_T* ptPeriods;
  uint64_t u8AvailabilityStartTime;
  uint64_t u8AvailabilityEndTime;
  uint64_t u8PublishTime;
  uint64_t u8SuggestedPresentationDelay;
  uint64_t u8PresentationDurationMs;
  uint8_t fgHeader;  // 1 when the UTC timing source answers in a response header
  char* pu1UTCTimingUrl;
  char au1MrsUrl[zavdash::kLongTextSize];
  char au1MpdCI[zavdash::kLongTextSize];
  uint32_t u4Probability;  // DVB error reporting; 0 without it
  char* pu1ReportingUrl;
} IZAV_DASH_MPD_T;

// The segment table of one handle.
typedef struct IZAV_DASH_TABLE_T {
  IZAV_DASH_MPD_T* ptMpd;
  uint32_t u4MinBufferTime;     // whole seconds
  double dMaxSegDuration;       // seconds
  uint8_t fgReBuildResolution;  // the bit-rate selection rebuilds its resolution table when set
  uint8_t is_dynamic;
  uint8_t fgMpdAnchor;
  uint32_t u4Anchor_timeoffsetS;  // milliseconds, despite the name
  uint32_t eDashType;
  uint32_t u4Position;  // level that supplies several base URLs: 0 none, 1 MPD, 2 to 4 below it
  IZAV_DASH_BASEURL_NODE_T* ptWhiteListHead;
  IZAV_DASH_BASEURL_NODE_T* ptWhiteListTail;
  IZAV_DASH_BASEURL_NODE_T* ptBlackListHead;  // newest failure at the tail
  IZAV_DASH_BASEURL_NODE_T* ptBlackListTail;
} IZAV_DASH_TABLE_T;

// One representation's values as the bit-rate selection ranks them.
typedef struct IZAV_DASH_RESOLUTION_ENTRY_T {
  uint64_t u8Bandwidth;
  uint32_t u4Width;
  uint32_t u4Height;
  double dMaxPlayoutRate;
  uint32_t u4Sar;
} IZAV_DASH_RESOLUTION_ENTRY_T;

// The per-handle resolution table of the bit-rate selection.
typedef struct IZAV_DASH_RESOLUTION_INFO_T {
  IZAV_DASH_RESOLUTION_ENTRY_T* ptEntries;  // u4EntrySize entries and a spare one for sorting
  uint64_t u8BackupBitrate;                 // bandwidth of the video quality last chosen
  double dMaxPlayoutRate;                   // noted with that choice
  uint32_t u4EntrySize;
} IZAV_DASH_RESOLUTION_INFO_T;

// One remote (xlink) element to fetch, owned by its caller.
typedef struct IZAV_DASH_XLINK_ENTRY_T {
  uint32_t pos;  // 1 Period; 2 AdaptationSet or its SegmentList; 4 other SegmentList, EventStream
  uint32_t actuate;  // 1 onLoad, 2 onRequest
  uint8_t fetched;   // 1 once the element has been downloaded into local_path
  char href[zavdash::kLongTextSize];
  char local_path[zavdash::kXlinkLocalPathSize];
} IZAV_DASH_XLINK_ENTRY_T;

// The text-track description that heads every event record handed to the application, in the
// application's layout.
typedef struct IZAV_DASH_TEXTTRACK_T {
  uint32_t kind;
  uint8_t reserved0[63];
  char DispatchType[zavdash::kDispatchTypeSize];  // scheme, a blank and value; empty if too long
  uint8_t reserved1;
  uint32_t Mode;
} IZAV_DASH_TEXTTRACK_T;

// A received in-band event message, or an MPD event, as handed to the application, in the
// application's layout. The control side fills every field; the message lists it keeps are linked
// through ptNext. The record owns no pointer besides the link, so a list is released record by
// record.
typedef struct IZAV_DASH_INBANDEVENTMSG_T {
  IZAV_DASH_TEXTTRACK_T tTextTrack;
  uint32_t id;
  uint8_t reserved0[4];
  uint64_t startTime;  // ms
  uint64_t endTime;    // ms
  char message[zavdash::kLongTextSize];
  uint8_t reserved1[4];
  uint32_t msgType;  // 0 the stream is declared by the adaptation set, 1 by the representation
  char entryKey[zavdash::kLongTextSize];  // "%d-%d-%d" of the segment that carried the message
  struct IZAV_DASH_INBANDEVENTMSG_T* ptNext;
} IZAV_DASH_INBANDEVENTMSG_T;
}

static_assert(sizeof(IZAV_DASH_TEXTTRACK_T) == 200, "the application's layout");
static_assert(offsetof(IZAV_DASH_TEXTTRACK_T, DispatchType) == 67, "the application's layout");
static_assert(offsetof(IZAV_DASH_TEXTTRACK_T, Mode) == 196, "the application's layout");

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(IZAV_DASH_INBANDEVENTMSG_T) == 2288, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, id) == 200, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, startTime) == 208, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, endTime) == 216, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, message) == 224, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, msgType) == 1252, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, entryKey) == 1256, "the application's layout");
static_assert(offsetof(IZAV_DASH_INBANDEVENTMSG_T, ptNext) == 2280, "the application's layout");
#endif
