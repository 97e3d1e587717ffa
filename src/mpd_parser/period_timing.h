// The Period building of the MPD root: every Period element becomes a CPeriodType_ex, and every
// Period gets a start and a duration in seconds, derived from its neighbours and the total time
// where the MPD leaves them out. The segment-table builder relies on both being set.
#pragma once

#include <cstddef>

namespace MPDSchema {
class CMPDtype_ex;
}

namespace zavdash {

// Two Periods join when the end of one and the start of the next differ by less than this.
// Starts and durations are decimal fractions of seconds that doubles hold only approximately.
inline constexpr double kPeriodJoinToleranceSeconds = 0.0005;

// The most Period elements that one MPD may have. A day of programmes with an advert break every
// ten seconds has 8,640; the bound keeps a crafted MPD from building millions of objects.
inline constexpr size_t kMaxPeriodsPerMpd = 10'000;

// Builds the Periods of `mpd` (whose mpd_view, dynamic, cust_profile_type and mpd_total_time are
// set) into mpd.periods and resolves their start and duration. `total_from_update_period` tells
// that mpd_total_time was derived from the update period. Refusals throw
// MPDSchema::all_exceptions; the Periods built before stay in mpd.periods.
void build_periods(MPDSchema::CMPDtype_ex& mpd, bool total_from_update_period);

}  // namespace zavdash
