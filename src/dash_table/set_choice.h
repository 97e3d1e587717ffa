// The adaptation set and representation that serve a lookup, once its period is known. Honours
// the application's choices kept in the handle's track-index record: for video an initial or
// fixed quality index, a chosen set, else the bandwidth that the bit-rate selection asks for; for
// audio the chosen set, an initial or fixed index, the language in use across period changes and
// the period's default; for subtitles the chosen set or the language in use. Writes the choice
// back into the track-index record and the lookup cache and fills the representation's fields of
// the request.
//
// No lock: the caller holds the controller mutex for the whole player request.
#pragma once

#include <cstdint>

#include "dash_table/lookup_record.h"

namespace zavdash {

struct TrackChoiceRequest {
  uint32_t handle;
  IZAV_DASH_TABLE_LOOKUP_T* lookup;
  IZAV_DASH_MPD_T* presentation;
  IZAV_DASH_PERIOD_T* period;
  bool reuse;           // take the set and representation of the lookup cache
  bool period_changed;  // the period differs from the track type's previous one
};

// kLookupOk with g_lookup_adaptset and g_lookup_rep set and `*units` ← the request time in the
// representation's timescale; else kLookupNoAdaptationSet, kLookupNoRepresentation, or
// kLookupInvalidParam for a track type without a choice.
int32_t choose_track(const TrackChoiceRequest& request, uint64_t* units);

// Of `count` representations, the one whose bandwidth equals `wanted`, else the largest below
// it, else the smallest above it, else the last; null when `count` is 0.
IZAV_DASH_REPRESENTATION_T* representation_by_bandwidth(IZAV_DASH_REPRESENTATION_T* const* reps,
                                                        size_t count, uint64_t wanted);

}  // namespace zavdash
