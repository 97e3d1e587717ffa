#include "dash_table/audio_choice.h"

#include <cstring>

#include "dash_table/audio_roles.h"
#include "dash_table/language_codes.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "dash_table/track_queries.h"
#include "dash_table/track_roles.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// Player stream types of the preset-stream query.
constexpr uint32_t kPlayerStreamVideo = 2;
constexpr uint32_t kPlayerStreamAudio = 3;
constexpr uint32_t kPlayerStreamSubtitle = 4;

uint32_t audio_set_score(const IZAV_DASH_ADAPTATIONSET_T& set, int32_t index, const char* code,
                         uint32_t sightImpaired, uint32_t hearImpaired) {
  uint32_t score = 0;
  if (set.pu1Lang != nullptr && code != nullptr) {
    DASH_LOG_INFO_AS("IZavDashPb_Table_SetPreLang", "[%d] preselect language [%s]\n", index,
                     set.pu1Lang);
    if (language_matches(set.pu1Lang, code)) score += kLanguageMatchScore;
  }
  const bool hearing = hearImpaired != 0 && (set.u8RoleFlags & DASH_ROLE_BIT_HARD_OF_HEARING) != 0;
  const bool sight = sightImpaired != 0 && (set.u8RoleFlags & DASH_ROLE_BIT_VISUALLY_IMPAIRED) != 0;
  if (hearing || sight) score += kAccessibilityMatchScore;
  score += role_bits_score(set.u8RoleFlags);
  return score + set.u4SelectionPriority;
}

// Finds stream number `stream` among the representations of `sets`, counted across the sets.
void walk_streams(const IZAV_DASH_ADAPTATIONSET_T* sets, uint32_t count, uint32_t stream,
                  uint32_t* adaptIndex, uint32_t* repIndex) {
  for (uint32_t k = 0; k < count; k++) {
    if (stream < sets[k].u4RepresentationSize) {
      *adaptIndex = k;
      *repIndex = stream;
      return;
    }
    stream -= sets[k].u4RepresentationSize;
  }
}

uint32_t first_stream(int32_t initial, int32_t fixed) {
  if (initial >= 0) return static_cast<uint32_t>(initial);
  if (fixed >= 0) return static_cast<uint32_t>(fixed);
  return 0;
}

// The lookup keeps playing the set in use, and after a period change the set of the language in
// use, so the choice is recorded as the set in use of the first period: otherwise the first audio
// request would fall back to set 0.
void record_audio_choice(uint32_t handle, IZAV_DASH_PERIOD_T* first, int32_t chosen) {
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  track.user_audio_idx = chosen;
  track.audio_seted_idx = chosen;
  track.audio_period = first;
  std::memset(track.audio_lang, 0, sizeof(track.audio_lang));
  const char* const chosenLang =
      first->u4AudioAdaptationSetSize != 0 ? first->ptAudioAdaptationSets[chosen].pu1Lang : nullptr;
  copy_bounded(track.audio_lang, chosenLang);
}

}  // namespace

ChoiceGround choice_ground(uint32_t handle, const char* language) {
  ChoiceGround ground;
  ground.result = 4;
  if (language == nullptr) {
    DASH_LOG_ERROR("inalid param -> language is NULL! \n");
  } else if (std::strlen(language) < kMinLanguageLength) {
    DASH_LOG_ERROR("inalid param -> language length is smaller than 2! \n");
  } else if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param -> handle is overflow! \n");
  } else {
    ground.first_period = tracks::first_period_of(handle, __func__);
    ground.result = ground.first_period != nullptr ? 0 : 1;
  }
  return ground;
}

const char* mapped_choice_language(const char* language, uint32_t sightImpaired,
                                   uint32_t hearImpaired) {
  const char* const code = IZavDashPb_Table_MapPreLanguage(language);
  DASH_LOG_INFO("browser pass in language is[%s] \n", language);
  DASH_LOG_INFO("browser pass in sight impiared(%d), hear impiared(%d) \n",
                static_cast<int>(sightImpaired), static_cast<int>(hearImpaired));
  return code;
}

bool language_matches(const char* candidate, const char* code) {
  return candidate != nullptr && code != nullptr && std::strcmp(candidate, code) == 0;
}

}  // namespace zavdash

using namespace zavdash;

extern "C" uint32_t IZavDashPb_Table_SetPreLang(uint32_t handle, const char* language,
                                                uint32_t sightImpaired, uint32_t hearImpaired) {
  const ChoiceGround ground = choice_ground(handle, language);
  if (ground.result != 0) return ground.result;
  const IZAV_DASH_PERIOD_T& period = *ground.first_period;
  if (period.ptAudioAdaptationSets == nullptr) {
    DASH_LOG_ERROR("NULL preselect \n");
    return 1;
  }
  const char* const code = mapped_choice_language(language, sightImpaired, hearImpaired);
  const int32_t best = best_scoring(period.u4AudioAdaptationSetSize, __func__, [&](int32_t index) {
    return audio_set_score(period.ptAudioAdaptationSets[index], index, code, sightImpaired,
                           hearImpaired);
  });
  record_audio_choice(handle, ground.first_period, best);
  DASH_LOG_INFO("Dash self select audio[%u] \n", static_cast<unsigned>(best));
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_SetAudio_LookupIndex(uint32_t handle, uint32_t index) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param -> handle is overflow! \n");
    return 4;
  }
  dash_track_index[handle].user_audio_idx = static_cast<int32_t>(index);
  dash_track_index[handle].fg_user_audio = 1;
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_CheckAudioChangeDone(uint32_t handle, uint32_t* index) {
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("invalid param table\n");
    return 1;
  }
  const IZAV_DASH_MPD_T* const mpd = dash_url_table[handle]->ptMpd;
  if (mpd == nullptr) {
    DASH_LOG_ERROR("current mpd is NULL, maybe the table had been destroied!\n");
    return 1;
  }
  const IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  if (track.fg_user_audio != 1) {
    *index = 0;
    return 0;
  }
  const IZAV_DASH_PERIOD_T* const first = mpd->ptPeriods;
  if (first != nullptr && track.user_audio_idx >= 0 &&
      static_cast<uint32_t>(track.user_audio_idx) < first->u4AudioAdaptationSetSize) {
    *index = static_cast<uint32_t>(track.user_audio_idx);
  } else {
    *index = 0;
    DASH_LOG_INFO("set track index is more than size.\n");
  }
  DASH_LOG_INFO("Audio index not set done. the index is %d\n", static_cast<int>(*index));
  return 1;
}

extern "C" void IZavDashPb_Table_getpreSetedID(uint32_t handle, uint32_t streamType,
                                               uint32_t* periodIndex, uint32_t* adaptIndex,
                                               uint32_t* repIndex) {
  *periodIndex = 0;
  *adaptIndex = 0;
  *repIndex = 0;
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr ||
      dash_url_table[handle]->ptMpd == nullptr) {
    DASH_LOG_ERROR("current mpd is NULL, maybe the table had been destroied!\n");
    return;
  }
  const IZAV_DASH_PERIOD_T* const first = dash_url_table[handle]->ptMpd->ptPeriods;
  if (first == nullptr) {
    DASH_LOG_ERROR("no period ... \n");
    return;
  }
  const IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  switch (streamType) {
    case kPlayerStreamVideo:
      walk_streams(first->ptVideoAdaptationSets, first->u4VideoAdaptationSetSize,
                   first_stream(track.init_rep_ind, track.fixed_rep_ind), adaptIndex, repIndex);
      break;
    case kPlayerStreamAudio:
      if (track.user_audio_idx >= 0) {
        *adaptIndex = static_cast<uint32_t>(track.user_audio_idx);
      } else {
        walk_streams(first->ptAudioAdaptationSets, first->u4AudioAdaptationSetSize,
                     first_stream(track.init_audio_ind, track.fixed_audio_ind), adaptIndex,
                     repIndex);
      }
      break;
    case kPlayerStreamSubtitle:
      *adaptIndex = static_cast<uint32_t>(first->i4DefaultSubtitleIdx);
      break;
    default:
      break;
  }
}
