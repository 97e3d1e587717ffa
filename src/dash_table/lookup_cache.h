// The lookup cache: the presentation, period, adaptation set and representation that the media
// lookup of a player request chose, reused by the index and initialisation lookups of the same
// request. Process-wide and not per handle, so the caller holds the controller mutex from the
// media lookup to the last lookup of the request. Never owns what it points at; a table replace
// or release clears it through the table's reset hook.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

extern "C" {

extern IZAV_DASH_MPD_T* g_lookup_mpd;
extern IZAV_DASH_PERIOD_T* g_lookup_period;
extern IZAV_DASH_ADAPTATIONSET_T* g_lookup_adaptset;
extern IZAV_DASH_REPRESENTATION_T* g_lookup_rep;
}

namespace zavdash {

// Start of the media segment found for the request, in timescale units, so that the index lookup
// matches that segment exactly rather than a time cut to milliseconds; valid while `valid`.
struct LookupMediaHit {
  bool valid = false;
  uint64_t start_units = 0;
};

LookupMediaHit& lookup_media_hit();

// Clears the four pointers and the media hit.
void clear_lookup_cache();

// Clears the cache and drops the search indices of the playbacks whose table was replaced or
// released; registered with the table as its lookup-cache reset.
void reset_lookup_state();

}  // namespace zavdash
