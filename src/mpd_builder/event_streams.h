// The event streams of a Period: one record per EventStream with one event
// record per Event, the event times on the presentation's time line. Every
// Event's text is also scanned for a DVB parental rating.
#pragma once

#include <cstdint>
#include <string>

#include "dash_table/records.h"

namespace MPDSchema {
class CPeriodType;
}

// Fills the event-stream fields of `period`, whose start is already set. 0
// done; 3 on the first failure, with the records made so far attached to the
// period.
uint32_t mpeg_dash_setup_event_streams(IZAV_DASH_PERIOD_T* period,
                                       const MPDSchema::CPeriodType& view);

// `text` with every occurrence of `search` replaced by `replacement`, searching
// again from the start after each replacement. `search` must be non-empty and
// not occur in `replacement`.
std::string mpeg_dash_replace_all(std::string text, const std::string& search,
                                  const std::string& replacement);
