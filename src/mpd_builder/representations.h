// The representation records of one adaptation set, each with its base URLs,
// content protection, in-band events, font download and the segment lists of
// the segment information that applies.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace MPDSchema {
class CAdaptationSetType;
class CAdaptationSetType_ex;
class CPeriodType;
class CPeriodType_ex;
class CRepresentationType;
class CRepresentationType_ex;
}  // namespace MPDSchema

// Allocates `set->u4RepresentationSize` records (at least 1) and fills one per
// Representation that the document model kept, in order. 0 done; 3 on a null
// argument or the first failure, with the records filled so far attached to
// `set` for the owner to release.
int mpeg_dash_setup_representation(IZAV_DASH_ADAPTATIONSET_T* set,
                                   const MPDSchema::CPeriodType* period_view,
                                   const MPDSchema::CPeriodType_ex* period,
                                   const MPDSchema::CAdaptationSetType* set_view,
                                   const MPDSchema::CAdaptationSetType_ex* set_entry);

// The segment lists of `record` from the segment information that applies to
// `representation`, or one segment over the whole Period when no level has any.
// 0 done, 3 failed.
int mpeg_dash_setup_segment_url(IZAV_DASH_REPRESENTATION_T* record,
                                const MPDSchema::CRepresentationType_ex& representation,
                                const MPDSchema::CPeriodType& period_view,
                                const MPDSchema::CPeriodType_ex& period,
                                const MPDSchema::CAdaptationSetType& set_view);

// One media segment without URL that spans the Period, in seconds: the start
// truncated, the duration rounded half up. 0 done, 3 without memory.
int mpeg_dash_create_segment_url_from_none(IZAV_DASH_REPRESENTATION_T* record, double start,
                                           double duration);
