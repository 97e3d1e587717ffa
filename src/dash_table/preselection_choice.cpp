/*
 * Chooses an audio preselection of the first period for a language and two accessibility
 * preferences, and turns its component ids into audio adaptation set indices.
 * `IZavDashPb_Table_SelectAudioLang` scores each candidate, records the winner's tag and codecs,
 * maps its components and stores the resulting indices. The outcome is kept in
 * `dash_track_index[handle]`, which is shared state and is written here without a lock. The
 * recording comes before the mapping, so the tag and codecs are updated even when no component can
 * be mapped.
 */
#include "dash_table/preselection_choice.h"

#include <cstring>
#include <exception>
#include <sstream>

#include "dash_table/audio_choice.h"
#include "dash_table/audio_roles.h"
#include "dash_table/track_index.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// Accessibility values of a preselection that answer the two preferences.
constexpr char kVisuallyImpairedValue[] = "1";
constexpr char kHardOfHearingValue[] = "2";

// Adds up independent parts: language, accessibility, role and the MPD's own selection priority.
// The priority is added unscaled, so with the other parts equal, a priority larger than
// `kLanguageMatchScore` outweighs a language match.
uint32_t preselection_score(const IZAV_DASH_PRESELECTION_T& candidate, int32_t index,
                            const char* code, uint32_t sightImpaired, uint32_t hearImpaired) {
  uint32_t score = language_matches(candidate.pu1Lang, code) ? kLanguageMatchScore : 0;
  if (candidate.pu1Accessibility != nullptr) {
    DASH_LOG_INFO_AS("IZavDashPb_Table_SelectAudioLang", "[%d] preselect access value [%s]\n",
                     index, candidate.pu1Accessibility);
    const bool sight =
        sightImpaired != 0 && std::strcmp(candidate.pu1Accessibility, kVisuallyImpairedValue) == 0;
    const bool hearing =
        hearImpaired != 0 && std::strcmp(candidate.pu1Accessibility, kHardOfHearingValue) == 0;
    // The whole string must equal one of the two values, so it can match one preference at most
    // and the bonus is added once, even when both preferences are set.
    if (sight || hearing) score += kAccessibilityMatchScore;
  }
  score += role_text_score(candidate.pu1Role);
  return score + candidate.u4SelectionPriority;
}

void record_winner(uint32_t handle, const IZAV_DASH_PRESELECTION_T& winner, int32_t index) {
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  track.presel_tag = winner.u4Tag;
  // Wiped before the copy so that no tail of a longer former codecs string stays behind a shorter
  // one.
  std::memset(track.presel_codecs, 0, sizeof(track.presel_codecs));
  copy_bounded(track.presel_codecs, winner.pu1Codecs);
  DASH_LOG_MAIN_AS("IZavDashPb_Table_SelectAudioLang", "The preselect index is [%d], tag is [%u]\n",
                   index, winner.u4Tag);
}

}  // namespace

// Replaces the handle's whole component list. Indices {2, 5} give a count of 2, slots 2 and 5, and
// -1 in the remaining slots. Indices beyond the slot count are dropped from the end, so the order
// of `indices` decides which are kept. `chooser` affects only the wording of the log line.
void store_preselection_components(uint32_t handle, const std::vector<int32_t>& indices,
                                   const char* function, PreselectionChooser chooser) {
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  const size_t kept =
      indices.size() < kPreselectionComponentCount ? indices.size() : kPreselectionComponentCount;
  track.presel_comp_cnt = static_cast<uint32_t>(kept);
  // Runs over every slot and not just the kept ones, so that no index of an earlier choice
  // survives past the new count.
  for (size_t slot = 0; slot < kPreselectionComponentCount; slot++) {
    track.presel_comp_idx[slot] = slot < kept ? indices[slot] : -1;
    if (slot >= kept) continue;
    if (chooser == PreselectionChooser::kApplication) {
      DASH_LOG_MAIN_AS(function, "browser has select audio[%d]\n", indices[slot]);
    } else {
      DASH_LOG_MAIN_AS(function, "dash has select audio[%d]\n", indices[slot]);
    }
  }
}

}  // namespace zavdash

using namespace zavdash;

// Translates component ids into positions in `sets`, in the order of the ids and not of the sets.
// With set ids 3 and 7 at positions 0 and 1, "7 3" gives {1, 0}. An id that no set carries adds
// nothing, and an id listed twice adds its position twice.
std::vector<int32_t> IZavDashPb_Table_MapPreComponent(const std::string& components,
                                                      const IZAV_DASH_ADAPTATIONSET_T* sets,
                                                      uint32_t count) {
  std::vector<int32_t> ids;
  try {
    // Extraction ends at the first word that is not a number, and the ids read before it are kept:
    // "10 x 12" yields only 10.
    std::istringstream words(components);
    int32_t id = 0;
    while (words >> id) ids.push_back(id);
  } catch (const std::exception&) {
    DASH_LOG_ERROR(
        "There is something error in map ID process please check that the mpd's component ids "
        "are numbers ! \n");
  }
  std::vector<int32_t> indices;
  for (const int32_t id : ids) {
    for (uint32_t i = 0; i < count; i++) {
      if (sets[i].i4AdaptId == id) {
        DASH_LOG_INFO("Find audio index[%d]'s ID[%d] match \n", static_cast<int>(i), id);
        indices.push_back(static_cast<int32_t>(i));
        // The first set with the id wins, so an id shared by several sets adds one index.
        break;
      }
    }
  }
  return indices;
}

extern "C" uint32_t IZavDashPb_Table_SelectAudioLang(uint32_t handle, const char* language,
                                                     uint32_t sightImpaired, uint32_t hearImpaired,
                                                     uint32_t* index) {
  if (index == nullptr) {
    DASH_LOG_ERROR("invalid param -> index is NULL! \n");
    return 4;
  }
  // Checks the handle and finds the first period. Its non-zero result is handed on as it is, and
  // `first_period` is dereferenced only after that test.
  const ChoiceGround ground = choice_ground(handle, language);
  if (ground.result != 0) return ground.result;
  const IZAV_DASH_PERIOD_T& period = *ground.first_period;
  // An array without records has no winner to record either.
  if (period.ptPreselections == nullptr || period.u4PreselectionSize == 0) {
    DASH_LOG_ERROR("NULL preselect \n");
    return 1;
  }
  // Worked out once, so that all candidates are compared with the same language code.
  const char* const code = mapped_choice_language(language, sightImpaired, hearImpaired);
  const int32_t best = best_scoring(period.u4PreselectionSize, __func__, [&](int32_t candidate) {
    return preselection_score(period.ptPreselections[candidate], candidate, code, sightImpaired,
                              hearImpaired);
  });
  const IZAV_DASH_PRESELECTION_T& winner = period.ptPreselections[best];
  *index = static_cast<uint32_t>(best);
  // From here on a result of 1 still leaves `*index` and the recorded tag and codecs set to the
  // winner, while the component list keeps its former content.
  record_winner(handle, winner, best);
  if (period.ptAudioAdaptationSets == nullptr) return 1;
  // `pu1Components` may be null, and a `std::string` cannot be built from a null pointer, hence
  // the substitute.
  const std::vector<int32_t> indices = IZavDashPb_Table_MapPreComponent(
      winner.pu1Components != nullptr ? winner.pu1Components : "", period.ptAudioAdaptationSets,
      period.u4AudioAdaptationSetSize);
  if (indices.empty()) {
    DASH_LOG_ERROR("There no audio adaptionSet mapped! \n");
    return 1;
  }
  // Reached only with at least one mapped index, so a result of 0 means that the stored component
  // count is not zero.
  store_preselection_components(handle, indices, "IZavDashPb_Table_SelectAudioLang",
                                PreselectionChooser::kModule);
  return 0;
}
