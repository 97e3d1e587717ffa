#include "dash_table/lookup_cache.h"

#include "dash_table/segment_search.h"
#include "dash_table/table.h"

IZAV_DASH_MPD_T* g_lookup_mpd = nullptr;
IZAV_DASH_PERIOD_T* g_lookup_period = nullptr;
IZAV_DASH_ADAPTATIONSET_T* g_lookup_adaptset = nullptr;
IZAV_DASH_REPRESENTATION_T* g_lookup_rep = nullptr;

namespace zavdash {
namespace {

LookupMediaHit g_media_hit;

// The table learns of the reset when the lookup is linked in: this object comes with it.
struct ResetRegistration {
  ResetRegistration() { set_lookup_cache_reset(&reset_lookup_state); }
};
const ResetRegistration g_registration;

}  // namespace

LookupMediaHit& lookup_media_hit() { return g_media_hit; }

void clear_lookup_cache() {
  g_lookup_mpd = nullptr;
  g_lookup_period = nullptr;
  g_lookup_adaptset = nullptr;
  g_lookup_rep = nullptr;
  g_media_hit = LookupMediaHit{};
}

void reset_lookup_state() {
  clear_lookup_cache();
  drop_stale_segment_indices();
}

}  // namespace zavdash
