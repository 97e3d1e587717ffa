// The preselection that a playback starts with, and the map from a preselection's components to
// the audio adaptation sets that carry them.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dash_table/records.h"
#include "runtime/export.h"

namespace zavdash {

// Records the audio adaptation sets of an applied preselection in the handle's track-index
// record: at most three are kept, the count included, and the unused slots hold -1. Each index
// is logged as a main line on behalf of `function`, worded for who made the choice.
enum class PreselectionChooser { kModule, kApplication };
void store_preselection_components(uint32_t handle, const std::vector<int32_t>& indices,
                                   const char* function, PreselectionChooser chooser);

}  // namespace zavdash

// The indices of the sets among `count` records at `sets` whose ids the blank-separated integers
// of `components` name, in the order named; reading stops at the first word that is no integer,
// and ids that name no set are skipped.
ZAVDASH_EXPORT std::vector<int32_t> IZavDashPb_Table_MapPreComponent(
    const std::string& components, const IZAV_DASH_ADAPTATIONSET_T* sets, uint32_t count);

extern "C" {

// Scores the first period's preselections by language, accessibility and role, writes the best
// one's index (the earliest among equals, 0 when none scores) to `*index` and records its tag,
// codecs and audio sets. 0 done; 1 a table part is missing, the period has no preselection, or
// its components name no audio set (index, tag and codecs are recorded all the same); 4 invalid
// argument.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SelectAudioLang(uint32_t handle, const char* language,
                                                         uint32_t sightImpaired,
                                                         uint32_t hearImpaired, uint32_t* index);
}
