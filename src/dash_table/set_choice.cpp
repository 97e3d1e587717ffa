/*
 * Picks the adaptation set and representation that serve a lookup, with a separate order of
 * preference for video, audio and subtitles. Video tries an index set for the handle before it
 * selects by bandwidth; audio puts the application's set first, then an index, then language and
 * the period's default; subtitles take the application's set or the first. Successful choices end
 * in `finish`, which stores them in the lookup cache, fills the lookup record and converts the
 * time. A request marked for reuse takes the cached pair instead. The per-handle track-index
 * record carries choices, languages and spent indices from one lookup to the next.
 */
#include "dash_table/set_choice.h"

#include <cstring>
#include <vector>

#include "dash_table/bitrate.h"
#include "dash_table/lookup_cache.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "dash_table/track_roles.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

// Starting value for the search of the lowest bandwidth above the wanted one. The comparison is
// strict, so a representation at this value or beyond is never picked as the nearest above.
constexpr uint64_t kNoBandwidthAbove = 4294967295ULL;
constexpr int32_t kNoIndex = -1;
constexpr size_t kLangCompareSize = 36;
constexpr size_t kLangCopyLength = 35;

// The two pointers are set together or stay null together, so callers test `rep` alone to learn
// whether a choice was made.
struct Chosen {
  IZAV_DASH_ADAPTATIONSET_T* set = nullptr;
  IZAV_DASH_REPRESENTATION_T* rep = nullptr;
};

// A set and the representation at an index that counts representations across sets.
struct IndexedRep {
  // While this is false the other fields mean nothing; in particular, the 0 in `set_index` does
  // not name a set.
  bool available = false;
  int32_t set_index = 0;
  Chosen chosen;
};

// A reference to the shared record, so what the functions below write through it is seen by later
// lookups of the same handle. The handle is not checked here.
IZAV_DASH_TRACK_INDEX_T& track_index(uint32_t handle) { return dash_track_index[handle]; }

// An index of the period's array of that kind, or 0 when it lies outside; `count` is not 0.
int32_t clamp_index(int32_t index, uint32_t count) {
  // The sign is tested before the cast, which would turn -1 into a large number. An index of 3
  // among 2 sets gives 0.
  return index >= 0 && static_cast<uint32_t>(index) < count ? index : 0;
}

bool same_lang(const char* set_lang, const char* lang) {
  // An empty stored language means none is known yet and must match nothing, or it would pick a
  // set whose own language is empty. The comparison includes the terminator, so "en" does not
  // match "en-US".
  return set_lang != nullptr && lang[0] != '\0' &&
         std::strncmp(set_lang, lang, kLangCompareSize) == 0;
}

void copy_lang(char* field, const char* lang) {
  // The whole field is cleared first, so no bytes of a longer earlier language stay behind a
  // shorter one.
  std::memset(field, 0, kTrackLangSize);
  copy_bounded(field, kLangCopyLength + 1, lang);
}

// The first set whose language is `lang`, else kNoIndex.
int32_t set_with_lang(IZAV_DASH_ADAPTATIONSET_T* sets, uint32_t count, const char* lang) {
  // With several sets of one language the lowest index wins.
  for (uint32_t i = 0; i < count; i++)
    if (same_lang(sets[i].pu1Lang, lang)) return static_cast<int32_t>(i);
  return kNoIndex;
}

// The index counted across all sets in array order, or within `pinned` alone when that is a set.
IndexedRep rep_at_index(IZAV_DASH_ADAPTATIONSET_T* sets, uint32_t count, int32_t index,
                        int32_t pinned) {
  IndexedRep found;
  // Callers have already ruled out negative indices, so the cast keeps the value.
  uint32_t remaining = static_cast<uint32_t>(index);
  if (pinned >= 0) {
    IZAV_DASH_ADAPTATIONSET_T& set = sets[pinned];
    if (set.u4RepresentationSize == 0) return found;
    while (remaining >= set.u4RepresentationSize) {
      if (static_cast<uint32_t>(pinned) + 1 == count) return found;
      remaining -= set.u4RepresentationSize;
    }
    return IndexedRep{true, pinned, {&set, &set.ptRepresentations[remaining]}};
  }
  // Each set passed takes its size off the index. With sets of 3 and 2 representations, index 4
  // leaves 1 after the first set and names representation 1 of set 1; index 5 runs past both and
  // is not found. An empty set takes nothing off and is skipped.
  for (uint32_t i = 0; i < count; i++) {
    if (remaining < sets[i].u4RepresentationSize)
      return IndexedRep{
          true, static_cast<int32_t>(i), {&sets[i], &sets[i].ptRepresentations[remaining]}};
    remaining -= sets[i].u4RepresentationSize;
  }
  return found;
}

// The one place where a choice is published and `units` is written, so failed choices leave both
// the cache and `units` untouched. Both pointers in `chosen` must be set.
int32_t finish(const TrackChoiceRequest& request, const Chosen& chosen, uint64_t* units) {
  // These four are what a later request marked for reuse reads back. They carry neither handle nor
  // track type, so the caller has to decide whether they fit.
  g_lookup_mpd = request.presentation;
  g_lookup_period = request.period;
  g_lookup_adaptset = chosen.set;
  g_lookup_rep = chosen.rep;
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  lookup.u4HighestTemporalId = chosen.rep->u4HighestTemporalId;
  lookup.u4SubsegmentAlignment = chosen.set->fgSubsegmentAlignment;
  // Replaces the bit rate asked for with that of the representation chosen, so the wanted rate
  // must have been used before this point.
  lookup.u8Bitrate = chosen.rep->u8Bandwidth;
  *units = ms_to_timescale(lookup.u8Time, chosen.rep->u4TimeScale);
  return kLookupOk;
}

// The cached choice of the media lookup of this request.
int32_t finish_from_cache(const TrackChoiceRequest& request, uint64_t* units) {
  // An empty cache is an error of its own; a reuse request does not fall back to a fresh choice.
  if (g_lookup_adaptset == nullptr || g_lookup_rep == nullptr) return kLookupNoRepresentation;
  return finish(request, Chosen{g_lookup_adaptset, g_lookup_rep}, units);
}

// ---- video ----

bool has_main_role(const IZAV_DASH_PERIOD_T& period) {
  for (uint32_t i = 0; i < period.u4VideoAdaptationSetSize; i++)
    if ((period.ptVideoAdaptationSets[i].u8RoleFlags & DASH_ROLE_BIT_MAIN) != 0) return true;
  return false;
}

// The application's video set, out of range counting as set 0; kNoIndex when it chose none.
int32_t user_video_set(uint32_t handle, const IZAV_DASH_PERIOD_T& period) {
  // The clamp needs at least one video set, which choose_video makes sure of first. A negative
  // value must be sorted out before the clamp, which would turn it into set 0.
  const int32_t user = track_index(handle).user_video_idx;
  return user < 0 ? kNoIndex : clamp_index(user, period.u4VideoAdaptationSetSize);
}

void note_backup_bitrate(uint32_t handle, const IZAV_DASH_REPRESENTATION_T& rep) {
  // The record may be missing for a handle; the bandwidth is then only logged.
  IZAV_DASH_RESOLUTION_INFO_T* const info = ptReSolutionInfo[handle];
  if (info != nullptr) info->u8BackupBitrate = rep.u8Bandwidth;
  DASH_LOG_INFO("table index %d, backupBirate is %llu\n", handle,
                static_cast<unsigned long long>(rep.u8Bandwidth));
}

// The bit-rate selection turns the measured bandwidth into the one to ask for.
void select_video_bitrate(const TrackChoiceRequest& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const IZAV_DASH_TABLE_T* const table = dash_url_table[request.handle];
  if (table != nullptr && table->fgReBuildResolution == 1) {
    DASH_LOG_MAIN("MPD update, set update flag.\n");
    // Done before the call below, which receives the whole lookup and so can see the flags. Every
    // byte of the array is set to 1.
    std::memset(lookup.au1MpdUpdate, 1, sizeof(lookup.au1MpdUpdate));
  }
  // Both calls work on the same `u8Bitrate`, the second on what the first left there, so their
  // order matters.
  DashPb_Table_RollingDownResolution(request.handle, &lookup, &lookup.u8Bitrate);
  IZavDashPb_Table_Lookup_Bitrate_UserSelect(request.handle, 0, 0, &lookup.u8Bitrate,
                                             &lookup.dMaxPlayoutRate);
  IZAV_DASH_RESOLUTION_INFO_T* const info = ptReSolutionInfo[request.handle];
  // The record keeps the last rate seen, so the change is flagged once and not again for the same
  // rate. This function only ever raises the flag; it does not clear it.
  if (info != nullptr && info->dMaxPlayoutRate != lookup.dMaxPlayoutRate) {
    lookup.fgRateChange = 1;
    info->dMaxPlayoutRate = lookup.dMaxPlayoutRate;
  }
  DASH_LOG_INFO("Max playout rate is: %f, rate change: %d.\n", lookup.dMaxPlayoutRate,
                lookup.fgRateChange);
}

// The application's set is a candidate whatever its role; without one, a "main" set present
// keeps the others out.
Chosen video_by_bandwidth(const TrackChoiceRequest& request) {
  IZAV_DASH_PERIOD_T& period = *request.period;
  const int32_t pinned = user_video_set(request.handle, period);
  const bool main_only = pinned < 0 && has_main_role(period);
  std::vector<IZAV_DASH_REPRESENTATION_T*> candidates;
  // Runs parallel to `candidates`: entry i is the set that holds candidate i, which a
  // representation alone does not tell.
  std::vector<IZAV_DASH_ADAPTATIONSET_T*> owners;
  for (uint32_t i = 0; i < period.u4VideoAdaptationSetSize; i++) {
    IZAV_DASH_ADAPTATIONSET_T& set = period.ptVideoAdaptationSets[i];
    if (pinned >= 0 && static_cast<int32_t>(i) != pinned) continue;
    if (main_only && (set.u8RoleFlags & DASH_ROLE_BIT_MAIN) == 0) continue;
    for (uint32_t r = 0; r < set.u4RepresentationSize; r++) {
      candidates.push_back(&set.ptRepresentations[r]);
      owners.push_back(&set);
    }
  }
  IZAV_DASH_REPRESENTATION_T* const rep =
      representation_by_bandwidth(candidates.data(), candidates.size(), request.lookup->u8Bitrate);
  // Compares addresses, not bandwidths, so two representations of equal bandwidth in different
  // sets still lead to the right owner. With no candidates the loop does not run and the result is
  // empty.
  for (size_t i = 0; i < candidates.size(); i++)
    if (candidates[i] == rep) return Chosen{owners[i], rep};
  return Chosen{};
}

// An initial index is spent by the first video lookup that finds it; a fixed one stays until it
// proves not available.
Chosen video_by_index(const TrackChoiceRequest& request) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  IZAV_DASH_PERIOD_T& period = *request.period;
  const int32_t pinned = user_video_set(request.handle, period);
  if (index.init_rep_ind >= 0) {
    const int32_t wanted = index.init_rep_ind;
    // Cleared before the index is tried, so it is spent even if it names nothing.
    index.init_rep_ind = kNoIndex;
    const IndexedRep found =
        rep_at_index(period.ptVideoAdaptationSets, period.u4VideoAdaptationSetSize, wanted, pinned);
    if (found.available) {
      DASH_LOG_MAIN("init_rep_ind is available ... \n");
      return found.chosen;
    }
    DASH_LOG_INFO("init_rep_ind is not available , ignore initial index... \n");
    // The empty result sends this lookup to the selection by bandwidth. A fixed index is not tried
    // now; it waits for the next lookup that makes a fresh choice.
    return Chosen{};
  }
  if (index.fixed_rep_ind < 0) return Chosen{};
  const IndexedRep found = rep_at_index(
      period.ptVideoAdaptationSets, period.u4VideoAdaptationSetSize, index.fixed_rep_ind, pinned);
  if (found.available) {
    DASH_LOG_MAIN("fixed_rep_ind is available ... \n");
    return found.chosen;
  }
  // Forgotten for good, so later lookups go straight to the selection by bandwidth, even if a
  // later period could satisfy the index.
  index.fixed_rep_ind = kNoIndex;
  DASH_LOG_INFO("fixed_rep_ind is not available , ignore fixed index... \n");
  return Chosen{};
}

int32_t choose_video(const TrackChoiceRequest& request, uint64_t* units) {
  if (request.period->u4VideoAdaptationSetSize == 0) {
    DASH_LOG_INFO("no video adaptationset\n");
    return kLookupNoAdaptationSet;
  }
  if (request.reuse) {
    // A reused choice counts as the first lookup too: without this, an initial index would take
    // effect later, in the middle of playback.
    track_index(request.handle).init_rep_ind = kNoIndex;
    if (g_lookup_rep != nullptr) note_backup_bitrate(request.handle, *g_lookup_rep);
    return finish_from_cache(request, units);
  }
  // A choice by index skips the bit-rate selection altogether, and with it the update and
  // rate-change flags that select_video_bitrate may set.
  Chosen chosen = video_by_index(request);
  if (chosen.rep == nullptr) {
    select_video_bitrate(request);
    chosen = video_by_bandwidth(request);
  }
  if (chosen.rep == nullptr) {
    DASH_LOG_ERROR("can not find video representation\n");
    return kLookupNoRepresentation;
  }
  note_backup_bitrate(request.handle, *chosen.rep);
  return finish(request, chosen, units);
}

// ---- audio ----

// The lines of the initial and of the fixed audio index.
struct AudioIndexLines {
  const char* unavailable;
  // Used as a format string with one string argument, so it must hold exactly one %s. The other
  // two lines are printed as plain text.
  const char* chosen_lang;
  const char* available;
};

constexpr AudioIndexLines kInitialAudioLines{
    "[TrackSelect][audio] -- init_audio_ind is not available ,ignore initial index... \n",
    "[TrackSelect][audio] -- user select initial track lang(%s)...\n",
    "[TrackSelect][audio] -- init_audio_ind is available ... \n"};
constexpr AudioIndexLines kFixedAudioLines{
    "[TrackSelect][audio] -- fixed_audio_ind is not available ,ignore fixed index... \n",
    "[TrackSelect][audio] -- user select fixed track lang(%s) ...\n",
    "[TrackSelect][audio] -- fixed_audio_ind is available ... \n"};

// The set found at an audio index becomes the set in use, its language that of later periods.
void adopt_indexed_audio(const TrackChoiceRequest& request, const IndexedRep& found,
                         const AudioIndexLines& lines) {
  // These fields are what the default flow reads later. Once an initial index is spent, the
  // following lookups stay on its set through `audio_seted_idx`, and a new period is searched for
  // its language.
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  copy_lang(index.audio_lang, found.chosen.set->pu1Lang);
  index.audio_seted_idx = found.set_index;
  index.audio_period = request.period;
  DASH_LOG_INFO(lines.chosen_lang, index.audio_lang);
  DASH_LOG_INFO("%s", lines.available);
}

// The initial or fixed audio index, taken as the set in use from then on. An initial index is
// spent by its first lookup; a fixed one stays until it proves not available.
IZAV_DASH_ADAPTATIONSET_T* audio_by_index(const TrackChoiceRequest& request, Chosen* chosen) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  // The initial index goes before the fixed one, which is left untouched until the initial one is
  // gone.
  const bool initial = index.init_audio_ind >= 0;
  const int32_t wanted = initial ? index.init_audio_ind : index.fixed_audio_ind;
  if (wanted < 0) return nullptr;
  const AudioIndexLines& lines = initial ? kInitialAudioLines : kFixedAudioLines;
  if (initial) index.init_audio_ind = kNoIndex;
  const IZAV_DASH_PERIOD_T& period = *request.period;
  // The index counts representations, not sets: with two sets of 2 representations, index 2 means
  // the first one of set 1. No set is pinned, because this path runs only when the application
  // chose none.
  const IndexedRep found =
      rep_at_index(period.ptAudioAdaptationSets, period.u4AudioAdaptationSetSize, wanted, kNoIndex);
  if (!found.available) {
    // An initial index has been cleared above already; only the fixed one still needs it to stop
    // further attempts.
    if (!initial) index.fixed_audio_ind = kNoIndex;
    DASH_LOG_INFO("%s", lines.unavailable);
    return nullptr;
  }
  adopt_indexed_audio(request, found, lines);
  *chosen = found.chosen;
  return chosen->set;
}

// ---- the application's audio or subtitle set ----

// Where the application's choice of an audio or of a subtitle set is kept in the track-index
// record and in the period, and the lines that tell of it.
struct UserChoiceKind {
  // The set index the application asked for; callers enter this flow only when it is not negative.
  int32_t IZAV_DASH_TRACK_INDEX_T::*user;
  // 1 while the application's choice has not been taken by a lookup yet.
  uint32_t IZAV_DASH_TRACK_INDEX_T::*waiting;
  // The set that lookups serve now. It may differ from the one asked for after a change of period.
  int32_t IZAV_DASH_TRACK_INDEX_T::*in_use;
  // The period in which the choice was taken, the only one where the asked index is known to mean
  // that set.
  IZAV_DASH_PERIOD_T* IZAV_DASH_TRACK_INDEX_T::*chosen_period;
  char (IZAV_DASH_TRACK_INDEX_T::*lang)[kTrackLangSize];
  IZAV_DASH_ADAPTATIONSET_T* IZAV_DASH_PERIOD_T::*sets;
  uint32_t IZAV_DASH_PERIOD_T::*count;
  LogKind asked_kind;  // the kind of the `asked` line
  const char* asked;
  // This line and `not_found` are printed as plain text. The others are format strings:
  // `chosen_lang` takes a string, the rest take one integer.
  const char* found;
  const char* not_found;
  const char* chosen_lang;
  const char* kept;  // null: keeping the set in use writes no line
  const char* seek_back;
  const char* same_lang;
};

// The values are matched to the fields by position. Several neighbours have the same type, so two
// swapped entries would still compile and mix up the state or the log lines.
constexpr UserChoiceKind kAudioChoice{
    &IZAV_DASH_TRACK_INDEX_T::user_audio_idx,
    &IZAV_DASH_TRACK_INDEX_T::fg_user_audio,
    &IZAV_DASH_TRACK_INDEX_T::audio_seted_idx,
    &IZAV_DASH_TRACK_INDEX_T::audio_period,
    &IZAV_DASH_TRACK_INDEX_T::audio_lang,
    &IZAV_DASH_PERIOD_T::ptAudioAdaptationSets,
    &IZAV_DASH_PERIOD_T::u4AudioAdaptationSetSize,
    LogKind::kMain,
    "[TrackSelect][audio] -- user select track(%d) ...\n",
    "[TrackSelect][audio] -- find user selected track..\n",
    "[TrackSelect][audio] -- does not find user selected track, default set(0) ...\n",
    "[TrackSelect][audio] -- user select track lang(%s) ...\n",
    nullptr,
    "[TrackSelect][audio] -- During playing, user seek to the selected period, track(%d) ...\n",
    "[TrackSelect][audio] -- During playing, find the same lang, track(%d)...\n"};

// Differs from the audio record in more than its members: the `asked` line is logged as
// information, and keeping the set in use writes a line.
constexpr UserChoiceKind kSubtitleChoice{
    &IZAV_DASH_TRACK_INDEX_T::user_sub_idx,
    &IZAV_DASH_TRACK_INDEX_T::fg_user_sub,
    &IZAV_DASH_TRACK_INDEX_T::sub_seted_idx,
    &IZAV_DASH_TRACK_INDEX_T::sub_period,
    &IZAV_DASH_TRACK_INDEX_T::sub_lang,
    &IZAV_DASH_PERIOD_T::ptSubtitleAdaptationSets,
    &IZAV_DASH_PERIOD_T::u4SubtitleAdaptationSetSize,
    LogKind::kInfo,
    "[TrackSelect][subtitle] -- user select track(%d) ...\n",
    "[TrackSelect][subtitle] -- find user selected track..\n",
    "[TrackSelect][subtitle] -- does not find user selected track, default set(0) ...\n",
    "[TrackSelect][subtitle] -- user select track lang(%s) ...\n",
    "[TrackSelect][subtitle] -- selected subtitle track(%d) \n",
    "[TrackSelect][subtitle] -- During playing, user seek to the selected period, track(%d) "
    "...\n",
    "[TrackSelect][subtitle] -- During playing, find the same lang, track(%d)...\n"};

// The set of the same language as before a period change, else the first.
int32_t set_after_period_change(const TrackChoiceRequest& request, const UserChoiceKind& kind) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  const IZAV_DASH_PERIOD_T& period = *request.period;
  int32_t chosen = set_with_lang(period.*kind.sets, period.*kind.count, index.*kind.lang);
  if (chosen >= 0) {
    DASH_LOG_INFO(kind.same_lang, chosen);
  } else {
    chosen = 0;
  }
  index.*kind.in_use = chosen;
  return chosen;
}

// A waiting choice is taken once: out of range it falls back to set 0, and either way the set
// becomes the one in use in this period.
int32_t take_waiting_choice(const TrackChoiceRequest& request, const UserChoiceKind& kind) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  const IZAV_DASH_PERIOD_T& period = *request.period;
  // Cleared at once, so the next lookup in this period follows the set in use and does not take
  // the choice again.
  index.*kind.waiting = 0;
  const bool found = static_cast<uint32_t>(index.*kind.user) < period.*kind.count;
  DASH_LOG_INFO("%s", found ? kind.found : kind.not_found);
  // The asked index is corrected as well, so a later return to this period does not bring the bad
  // one back. With 3 sets, an asked index of 5 leaves both fields at 0.
  index.*kind.user = index.*kind.in_use = found ? index.*kind.user : 0;
  index.*kind.chosen_period = request.period;
  // The parentheses are needed because indexing binds tighter than the member access. The language
  // is stored for the search in other periods, where the index may mean another set.
  copy_lang(index.*kind.lang, (period.*kind.sets)[index.*kind.in_use].pu1Lang);
  DASH_LOG_INFO(kind.chosen_lang, index.*kind.lang);
  return index.*kind.in_use;
}

// The application's set; kNoIndex sends the request to the default flow.
int32_t user_set(const TrackChoiceRequest& request, const UserChoiceKind& kind) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  ZAVDASH_LOG(kind.asked_kind, kCtrlTag, __func__, kind.asked, index.*kind.user);
  if (index.*kind.waiting == 1) return take_waiting_choice(request, kind);
  if (!request.period_changed) {
    if (kind.kept != nullptr) DASH_LOG_INFO(kind.kept, index.*kind.in_use);
    return index.*kind.in_use;
  }
  // Periods are told apart by address. This test goes before the language search because a period
  // can have two sets of one language: if sets 0 and 2 are both "en" and 2 was chosen, the search
  // would give 0.
  if (request.period == index.*kind.chosen_period) {
    DASH_LOG_MAIN(kind.seek_back, index.*kind.user);
    index.*kind.in_use = index.*kind.user;
    return index.*kind.in_use;
  }
  return set_after_period_change(request, kind);
}

// ---- audio without the application's set ----

// The period's default set, unless the language in use (a preferred language, or that of an
// earlier choice) names one of its sets.
int32_t audio_at_first_play(const TrackChoiceRequest& request) {
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  const IZAV_DASH_PERIOD_T& period = *request.period;
  const uint32_t count = period.u4AudioAdaptationSetSize;
  // The language goes first, so a preference stored earlier beats the period's default; the
  // default is clamped because it may lie outside the array.
  int32_t chosen = set_with_lang(period.ptAudioAdaptationSets, count, index.audio_lang);
  if (chosen < 0) chosen = clamp_index(period.i4DefaultAudioIdx, count);
  index.audio_seted_idx = chosen;
  // The language of a default set becomes the one in use, so later periods are searched for it as
  // if it had been chosen.
  copy_lang(index.audio_lang, period.ptAudioAdaptationSets[chosen].pu1Lang);
  DASH_LOG_INFO("[TrackSelect][audio] -- user does not select, default track lang(%s) ...\n",
                index.audio_lang);
  DASH_LOG_INFO(
      "[TrackSelect][audio] -- user does not select, when start playing audio track index(%d) "
      "...\n",
      chosen);
  return chosen;
}

int32_t audio_default_set(const TrackChoiceRequest& request) {
  DASH_LOG_INFO("[TrackSelect][audio] -- user does not select, default flow ... \n");
  // Tested before the first-play flag: when both hold, the language search decides, and its
  // fallback is set 0 and not the period's default.
  if (request.period_changed) return set_after_period_change(request, kAudioChoice);
  if (request.lookup->au4FirstPlay[kTrackAudio] == 1) return audio_at_first_play(request);
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  const uint32_t count = request.period->u4AudioAdaptationSetSize;
  // Covers a handle with no set in use yet and an index that no longer fits the period; both are
  // treated like a first play.
  if (index.audio_seted_idx < 0 || static_cast<uint32_t>(index.audio_seted_idx) >= count)
    return audio_at_first_play(request);
  return index.audio_seted_idx;
}

IZAV_DASH_REPRESENTATION_T* set_rep_by_bandwidth(IZAV_DASH_ADAPTATIONSET_T& set, uint64_t wanted) {
  std::vector<IZAV_DASH_REPRESENTATION_T*> reps;
  // A set without representations leaves the list empty, and the result is then null.
  for (uint32_t r = 0; r < set.u4RepresentationSize; r++) reps.push_back(&set.ptRepresentations[r]);
  return representation_by_bandwidth(reps.data(), reps.size(), wanted);
}

int32_t choose_audio(const TrackChoiceRequest& request, uint64_t* units) {
  IZAV_DASH_PERIOD_T& period = *request.period;
  if (period.u4AudioAdaptationSetSize == 0) {
    DASH_LOG_MAIN("[TrackSelect][audio] -- no audio adaptationset\n");
    return kLookupNoAdaptationSet;
  }
  // Leaves before any track choice is looked at, so a waiting choice of the application stays
  // waiting for the next fresh lookup.
  if (request.reuse) return finish_from_cache(request, units);
  IZAV_DASH_TRACK_INDEX_T& index = track_index(request.handle);
  Chosen chosen;
  // The index is tried only while the application has chosen no set. Otherwise it is neither used
  // nor spent.
  if (index.user_audio_idx < 0 && audio_by_index(request, &chosen) != nullptr)
    return finish(request, chosen, units);
  int32_t set_index = index.user_audio_idx >= 0 ? user_set(request, kAudioChoice) : kNoIndex;
  if (set_index < 0) set_index = audio_default_set(request);
  // The set in use may come from stored state, so it is checked against this period before it
  // indexes the array: 4 in a period of 2 sets becomes 0.
  set_index = clamp_index(set_index, period.u4AudioAdaptationSetSize);
  DASH_LOG_INFO("[TrackSelect][audio] -- selected audio track(%d) \n", set_index);
  chosen.set = &period.ptAudioAdaptationSets[set_index];
  // Audio asks with the lookup's bit rate as it stands; the selection steps that adjust it for
  // video are not run.
  chosen.rep = set_rep_by_bandwidth(*chosen.set, request.lookup->u8Bitrate);
  if (chosen.rep == nullptr) {
    DASH_LOG_ERROR("[TrackSelect][audio] -- can not find audio representation\n");
    return kLookupNoRepresentation;
  }
  return finish(request, chosen, units);
}

// ---- subtitle ----

int32_t choose_subtitle(const TrackChoiceRequest& request, uint64_t* units) {
  IZAV_DASH_PERIOD_T& period = *request.period;
  if (period.u4SubtitleAdaptationSetSize == 0) {
    DASH_LOG_INFO("[TrackSelect][subtitle] -- no subtitle adaptationset\n");
    return kLookupNoAdaptationSet;
  }
  if (request.reuse) return finish_from_cache(request, units);
  int32_t set_index = kNoIndex;
  if (track_index(request.handle).user_sub_idx >= 0) {
    set_index = user_set(request, kSubtitleChoice);
  } else {
    DASH_LOG_INFO("[TrackSelect][subtitle] -- user does not select, default flow ... \n");
  }
  // Catches both no choice at all and a stored set that this period does not have. The 0 is used
  // for this lookup only and is not written to the track-index record.
  if (set_index < 0 || static_cast<uint32_t>(set_index) >= period.u4SubtitleAdaptationSetSize) {
    DASH_LOG_INFO(
        "[TrackSelect][subtitle] -- when user does not selected, and not find "
        "default,forced,force&normal ... \n");
    set_index = 0;
  }
  request.lookup->u4SubtitleType = 0;
  DASH_LOG_MAIN("[TrackSelect][subtitle] -- selected subtitle track(%d) \n", set_index);
  IZAV_DASH_ADAPTATIONSET_T& set = period.ptSubtitleAdaptationSets[set_index];
  // Protects the access to the first representation below. Subtitles are not chosen by bandwidth,
  // so that first one is served whatever bit rate was asked for.
  if (set.u4RepresentationSize == 0) return kLookupNoRepresentation;
  return finish(request, Chosen{&set, &set.ptRepresentations[0]}, units);
}

}  // namespace

// An exact match wins at once; otherwise the nearest bandwidth below the wanted one, and only
// without one the nearest above. For 1000, 2500 and 4000, a wanted 3000 gives 2500 and a wanted
// 500 gives 1000.
IZAV_DASH_REPRESENTATION_T* representation_by_bandwidth(IZAV_DASH_REPRESENTATION_T* const* reps,
                                                        size_t count, uint64_t wanted) {
  IZAV_DASH_REPRESENTATION_T* below = nullptr;
  IZAV_DASH_REPRESENTATION_T* above = nullptr;
  uint64_t best_below = 0;
  uint64_t best_above = kNoBandwidthAbove;
  for (size_t i = 0; i < count; i++) {
    const uint64_t bandwidth = reps[i]->u8Bandwidth;
    if (bandwidth == wanted) return reps[i];
    // Strict comparisons keep the first of several equal bandwidths. A bandwidth of 0 never counts
    // as below, since the best starts at 0.
    if (bandwidth < wanted && bandwidth > best_below) {
      best_below = bandwidth;
      below = reps[i];
    } else if (bandwidth > wanted && bandwidth < best_above) {
      best_above = bandwidth;
      above = reps[i];
    }
  }
  if (below != nullptr) return below;
  if (above != nullptr) return above;
  // Reached when no entry qualified on either side, for example when every bandwidth is 0 and
  // another was wanted. The last one is then better than none; null is left for an empty list.
  return count == 0 ? nullptr : reps[count - 1];
}

// The lookup, period and presentation of the request are used without null checks from here on, so
// the caller must have set them.
int32_t choose_track(const TrackChoiceRequest& request, uint64_t* units) {
  switch (request.lookup->tType) {
    case kTrackVideo:
      return choose_video(request, units);
    case kTrackAudio:
      return choose_audio(request, units);
    case kTrackSubtitle:
      return choose_subtitle(request, units);
    default:
      DASH_LOG_ERROR("type is error\n");
      return kLookupInvalidParam;
  }
}

}  // namespace zavdash
