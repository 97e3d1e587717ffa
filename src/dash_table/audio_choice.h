// The audio that a playback starts with, and later audio changes: the choice of an audio
// adaptation set by language, accessibility and role, the pending change of the segment entry
// provider, and the streams that are to be played first.
//
// Results: 0 done, 1 a table part is missing, 4 invalid argument.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "runtime/export.h"
#include "runtime/log.h"

namespace zavdash {

// Points of the audio and preselection choices; a candidate's score is their sum and its
// selection priority.
inline constexpr uint32_t kLanguageMatchScore = 10000;
inline constexpr uint32_t kAccessibilityMatchScore = 1000;
inline constexpr size_t kMinLanguageLength = 2;

// What both choices need before they score: checked arguments and the first period. `result` is
// 0 when `first_period` may be used; otherwise the failure has been logged.
struct ChoiceGround {
  uint32_t result = 0;
  IZAV_DASH_PERIOD_T* first_period = nullptr;
};
ChoiceGround choice_ground(uint32_t handle, const char* language);

// Maps the preferred language and logs it with both preferences; the code or null.
const char* mapped_choice_language(const char* language, uint32_t sightImpaired,
                                   uint32_t hearImpaired);

// True when a candidate's language text is exactly the mapped code.
bool language_matches(const char* candidate, const char* code);

// The index of the first of `count` candidates with the highest score, 0 when none scores above
// 0; `score` maps an index to its score. Each new best is logged on behalf of `function`.
template <typename Score>
int32_t best_scoring(uint32_t count, const char* function, Score score) {
  uint32_t bestScore = 0;
  int32_t bestIndex = 0;
  for (uint32_t i = 0; i < count; i++) {
    const int32_t index = static_cast<int32_t>(i);
    const uint32_t candidate = score(index);
    if (candidate <= bestScore) continue;
    bestScore = candidate;
    bestIndex = index;
    DASH_LOG_INFO_AS(function, "current idx [%d], max score [%d] \n", bestIndex,
                     static_cast<int>(bestScore));
  }
  return bestIndex;
}

}  // namespace zavdash

extern "C" {

// Scores the first period's audio adaptation sets and makes the best one (the earliest among
// equals, 0 when none scores) the audio set of the segment lookup, without marking a change as
// waiting.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetPreLang(uint32_t handle, const char* language,
                                                    uint32_t sightImpaired, uint32_t hearImpaired);
// Records a user's audio adaptation-set change for the next audio lookup; the index is checked
// by the lookup. 0, or 4 for a bad handle.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_SetAudio_LookupIndex(uint32_t handle, uint32_t index);
// 1 while a recorded audio change waits (or without a table), with its index in `*index` (0 when
// past the first period's audio sets); 0 with `*index` 0 when none waits.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_CheckAudioChangeDone(uint32_t handle, uint32_t* index);
// The period, adaptation set and representation of the first period that play first for player
// stream type 2 video, 3 audio or 4 subtitle; all 0 when unknown.
ZAVDASH_EXPORT void IZavDashPb_Table_getpreSetedID(uint32_t handle, uint32_t streamType,
                                                   uint32_t* periodIndex, uint32_t* adaptIndex,
                                                   uint32_t* repIndex);
}
