// The preselection records of a Period, from its Preselection elements or else
// from the preselection descriptors of its audio AdaptationSets.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "dash_table/records.h"

namespace MPDSchema {
class CPeriodType;
class CPeriodType_ex;
}  // namespace MPDSchema

// Replaces the period's preselections by one record per Preselection entry,
// when there is any; leaves those from the descriptors otherwise. 0 done; 3 on
// a null argument, no memory or a failed copy, the records kept for the owner
// to release.
uint32_t mpeg_dash_setup_preselection(IZAV_DASH_PERIOD_T* period,
                                      const MPDSchema::CPeriodType* view,
                                      const MPDSchema::CPeriodType_ex* entry);

// One record per descriptor value ("tag,components"), completed from the audio
// records that the components name. 0 done, 3 failed.
uint32_t mpeg_dash_setup_preselection_ex(IZAV_DASH_PERIOD_T* period, uint32_t count,
                                         std::vector<std::string> values);

// The indexes of the audio records whose id the components name, in the order
// named.
std::list<uint32_t> mpeg_dash_mapprecomponent(const std::string& components,
                                              const IZAV_DASH_ADAPTATIONSET_T* audio,
                                              uint32_t audio_count);

// Completes `record` from the audio records at `indexes`. A field that an
// earlier component filled keeps its value. 0 done, 3 after a failed copy.
uint32_t mpeg_dash_ConstructPreSelectInfo(const std::list<uint32_t>& indexes,
                                          const IZAV_DASH_ADAPTATIONSET_T* audio,
                                          IZAV_DASH_PRESELECTION_T* record);
