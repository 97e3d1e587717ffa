// The adaptation-set records of one Period: its AdaptationSets sorted by
// content type into the video, audio, subtitle and thumbnail arrays of the
// period record, each record with its base URLs, content protection, in-band
// events, descriptors, font download and representations.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace MPDSchema {
class CPeriodType;
class CPeriodType_ex;
}  // namespace MPDSchema

// Sets the four counts of `period` from the content types of the entry's
// AdaptationSets; an AdaptationSet without a known content type counts nowhere.
// Always 0.
uint32_t mpeg_dash_get_adpataion_type_number(IZAV_DASH_PERIOD_T* period,
                                             const MPDSchema::CPeriodType_ex& entry);

// Allocates the four arrays after their counts and fills one record per
// AdaptationSet, then the preselections that audio AdaptationSets announce and
// the default track indexes. 0 done; 3 on the first failure, with the records
// filled so far left in the arrays for the owner to release.
uint32_t mpeg_dash_setup_adaptation_set(IZAV_DASH_PERIOD_T* period,
                                        const MPDSchema::CPeriodType& view,
                                        MPDSchema::CPeriodType_ex& entry);

// The first AdaptationSet of each kind is the default track; thumbnails have
// none.
void mpeg_dash_get_default_adaptationset(IZAV_DASH_PERIOD_T* period);
