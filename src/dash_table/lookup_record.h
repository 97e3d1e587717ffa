// The request record of one segment lookup: what the segment entry provider asks for (track type,
// URL kind, time, bit rates, buffer level) and what the lookup answers (URL, byte range, times,
// the entry key). The provider owns it, clears it to all zero before each player request and
// reuses it for the media, index and initialisation lookups of that request, changing only the
// URL kind and the URL buffer between them.
//
// Times are milliseconds unless the name or comment says seconds.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "dash_table/track_index.h"

namespace zavdash {

inline constexpr size_t kEntryKeySize = 1024;

// URL kinds of a request.
enum LookupUrlKind : uint32_t {
  kLookupIndexUrl = 0,
  kLookupInitUrl = 1,
  kLookupMediaUrl = 2,
};

// Track types of the table operations.
enum LookupTrackType : uint32_t {
  kTrackVideo = 0,
  kTrackAudio = 1,
  kTrackSubtitle = 2,
  kTrackThumbnail = 3,
};

// Results of the segment lookup beyond 0 done and 1 no segment.
enum LookupResult : int32_t {
  kLookupOk = 0,
  kLookupNoSegment = 1,
  kLookupFirstSegmentFailed = 4,
  kLookupInvalidParam = 10001,
  kLookupNoMpd = 10002,
  kLookupNoPeriod = 10003,
  kLookupNoAdaptationSet = 10004,
  kLookupNoRepresentation = 10005,
  kLookupXlinkOnRequest = 10007,
};

}  // namespace zavdash

extern "C" {

typedef struct IZAV_DASH_TABLE_LOOKUP_T {
  uint32_t tType;      // in: track type, zavdash::LookupTrackType
  uint32_t eType;      // in: URL kind, zavdash::LookupUrlKind
  uint64_t u8Time;     // in/out: wanted time; the period search moves it; a media hit its start
  uint64_t u8Bitrate;  // in: measured bandwidth; out: the chosen representation's
  uint64_t u8BufferTimeMs;      // in
  uint64_t u8PreBitRate;        // in: bandwidth of the previous request
  uint64_t u8PreSegDurationMs;  // in: duration of the previous segment
  char* pu1Url;                 // in: the caller's buffer for the composed URL
  uint32_t u4UrlSize;           // in: its size
  uint32_t u4RangeStart;        // out: byte range; both 0 for none
  uint32_t u4RangeEnd;
  uint32_t u4SubsegmentAlignment;  // out: the adaptation set's fgSubsegmentAlignment
  uint32_t u4FindUrl;              // out: 1 when a segment was found
  uint64_t u8DurationMs;           // out: media segment duration
  uint64_t u8AvailableStartTime;   // out, seconds: delay + availability start + first segment
  uint64_t u8AvailableEndTime;     // out, seconds: availability end, all one bits without one
  uint64_t u8PresentationDelay;    // out, seconds
  uint32_t u4RateCode;             // out: playout-rate code, 100000 to 6400000
  uint32_t u4HighestTemporalId;    // out
  uint32_t au4FirstPlay[zavdash::kTrackTypeCount];  // in: 1 on the first request of the type
  uint8_t au1MpdUpdate[zavdash::kTrackTypeCount];   // set after a table rebuild, per type
  uint64_t u8CurTime;                               // in, seconds: the handle's clock
  int64_t repoffsetMs;                  // out: presentation time offset minus the period start
  int32_t i4StartWithSAP;               // out
  uint32_t u4DashType;                  // in: 0 the standard search, else the plain search by time
  uint32_t u4CtrlState;                 // in: the playback's status; the lookup does not read it
  double dMaxPlayoutRate;               // out: of the chosen video quality
  uint8_t fgRateChange;                 // out: 1 when that rate differs from the one noted before
  char au1Key[zavdash::kEntryKeySize];  // out: "%d-%d-%d" period, set and representation index
  uint32_t u4SubtitleType;              // out: 0 for subtitle lookups
  uint8_t fgSeekMultiPeriod;            // in
} IZAV_DASH_TABLE_LOOKUP_T;
}
