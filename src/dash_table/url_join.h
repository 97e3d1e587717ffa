// Joining the base URLs of a segment's levels with its segment URL.
//
// One part is taken per level, in the order MPD, period, adaptation set, representation, then the
// segment URL. A level's part is its first base URL, except at the level that supplies the white
// list: there the element that supplied the list takes the white-list head, and any other element
// of that level takes its own base URL of the head's service location, else of the head's
// priority, else its first. Parts are joined end to end, with no slash added or removed, so a base
// URL must end in a slash for a relative part to land in its directory. A part or segment URL that
// starts with "http://" or "https://" replaces what was joined before it.
//
// No lock: the caller holds the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// The levels and the segment URL of one request. Each level may be null; so may the segment URL
// (a segment addressed by byte range alone is fetched from the base URLs).
struct SegmentUrlParts {
  uint32_t mpd_base_url_count;
  IZAV_DASH_BASEURL_T* mpd_base_urls;
  IZAV_DASH_PERIOD_T* period;
  IZAV_DASH_ADAPTATIONSET_T* adaptation_set;
  IZAV_DASH_REPRESENTATION_T* representation;
  char* segment_url;
};

// Whether `url` starts with "http://" or "https://" (in any case); nothing else counts as
// absolute.
bool is_absolute_url(const char* url);

// Writes the joined URL into `out` (all `out_size` bytes are cleared first). The stored texts of
// the parts lose their blanks and line ends on the way. 0 done; 1 no table or no buffer, an empty
// white list where the head is needed, or a result too long for `out`.
uint32_t join_segment_url(const IZAV_DASH_TABLE_T* table, const SegmentUrlParts& parts,
                          uint32_t out_size, char* out);

}  // namespace zavdash

extern "C" {

// Removes every line feed, carriage return and blank from `text` in place. 0, or 1 for null.
uint32_t DashPb_Table_trimUrl(char* text);

// join_segment_url() on the handle's current table.
uint32_t DashPb_Table_createURL(uint32_t handle, uint32_t mpdBaseUrlSize,
                                IZAV_DASH_BASEURL_T* mpdBaseUrls, IZAV_DASH_PERIOD_T* period,
                                IZAV_DASH_ADAPTATIONSET_T* adaptationSet,
                                IZAV_DASH_REPRESENTATION_T* representation, char* segmentUrl,
                                uint32_t outSize, char* out);
}
