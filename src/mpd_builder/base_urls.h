// The base-URL records of one MPD level: the BaseURL children of the MPD, a Period, an
// AdaptationSet or a Representation element become the array `ptBaseUrls` of that level's record.
#pragma once

#include <cstdint>

#include "mpd_binding/type_base.h"

// Which record `mpeg_dash_create_baseurl` fills, and so which record type its untyped argument is.
enum dash_baseurl_level : uint32_t {
  DASH_BASEURL_LEVEL_MPD = 0,             // IZAV_DASH_MPD_T
  DASH_BASEURL_LEVEL_PERIOD = 1,          // IZAV_DASH_PERIOD_T
  DASH_BASEURL_LEVEL_ADAPTATION_SET = 2,  // IZAV_DASH_ADAPTATIONSET_T
  DASH_BASEURL_LEVEL_REPRESENTATION = 3,  // IZAV_DASH_REPRESENTATION_T
};

// Fills the record's base URLs from the BaseURL children of `view`, the level's element, in
// document order. The caller has stored their number (above 0) in the record's `u4BaseUrlSize`.
// Each record takes the element's text, @byteRange and @serviceLocation when present, and
// @dvb:priority and @dvb:weight, each 1 when absent.
//
// 0 done; 3 on a null argument, an unknown level, no memory, or an empty text or attribute. On any
// failure after the check of the arguments the level is left without base URLs (no array, count
// 0). A malformed priority or weight raises the binding's exception, after the same clean-up.
uint32_t mpeg_dash_create_baseurl(void* record, const MPDSchema::TypeBase* view, uint32_t level);
