// The period records: one per Period of the parsed MPD, singly linked from the
// presentation record, each with its event streams, adaptation sets and
// preselections.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace MPDSchema {
class CMPDtype;
class CMPDtype_ex;
}  // namespace MPDSchema

// Builds the period list of `record` from the n-th Period entry of `tree`
// paired with the n-th Period child of `view`. 0 done (also for an MPD without
// Period); 3 on the first failure, with every record made so far, the failing
// one included, linked for the owner to release.
int mpeg_dash_setup_period(IZAV_DASH_MPD_T* record, MPDSchema::CMPDtype* view,
                           MPDSchema::CMPDtype_ex* tree);

namespace zavdash {

// Seconds to milliseconds, halves rounded up; negative values give 0.
uint64_t seconds_to_rounded_ms(double seconds);

}  // namespace zavdash
