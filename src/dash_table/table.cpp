/*
 * Keeps the table, resolution table and document facts of each playback in arrays indexed by
 * handle, and finds presentations and periods in them. The accessors that take a handle check it
 * before touching a slot, and the pointers they give out still belong to the table, so they are
 * good only until it is released or replaced. Destroying a playback frees its records, empties its
 * slots and facts, and has the segment lookup drop its cached pointers. Other code registers the
 * routine that does this last step.
 */
#include "dash_table/table.h"

#include <cstring>

#include "dash_table/record_memory.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

extern "C" {

// These arrays have static storage, so the slots are null from program start, before any table is
// built.
IZAV_DASH_TABLE_T* dash_url_table[zavdash::kHandleCount];
IZAV_DASH_TABLE_T* dash_update_table[zavdash::kHandleCount];
IZAV_DASH_RESOLUTION_INFO_T* ptReSolutionInfo[zavdash::kHandleCount];
}

namespace zavdash {
namespace {

constexpr uint32_t kTableDone = 0;
constexpr uint32_t kTableNotFound = 1;
constexpr uint32_t kTableInvalid = 4;
constexpr uint32_t kAnchorUnusable = 1;
constexpr int32_t kNoChoice = -1;

// The anchor's words: whether ids are given, then one id per kind in choice order.
constexpr size_t kAnchorIdsGiven = 0;
// Kind k has its id in word 1 + k, so subtitle, kind 2, is read from word 3.
constexpr size_t kAnchorFirstKindId = 1;

TableFacts g_table_facts[kHandleCount];
// While this is null, resetting the lookup cache does nothing.
LookupCacheReset g_lookup_cache_reset = nullptr;

// The handle is unsigned, so one comparison is enough: a -1 converted by a caller becomes a huge
// value and is refused too.
bool names_playback(uint32_t handle) { return handle < kHandleCount; }

// The presentation of a handle's table, or null with the error line of the failing check.
IZAV_DASH_MPD_T* presentation_of(uint32_t handle, const char* operation) {
  // The range test has to come first, because the next step indexes the slot array with the
  // handle.
  if (!names_playback(handle)) {
    DASH_LOG_ERROR_AS(operation, "invalid param\n");
    return nullptr;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr || table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(operation, "invalid handle\n");
    return nullptr;
  }
  return table->ptMpd;
}

// The period of the list whose whole id is `id`; else the first whose 9-character id field is `id`,
// as the application holds an id that is longer; null when none is.
IZAV_DASH_PERIOD_T* period_named(IZAV_DASH_PERIOD_T* first, const char* id) {
  // Whole ids are compared over the full list before any short field is tried. If an earlier
  // period's short field reads "episode-0" and a later period's whole id is "episode-0", the later
  // one wins. The id must not be null, which both callers check.
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    const char* whole =
        period->pu1WholePeriodId != nullptr ? period->pu1WholePeriodId : period->au1PeriodId;
    if (std::strcmp(whole, id) == 0) return period;
  }
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    if (std::strcmp(period->au1PeriodId, id) == 0) return period;
  }
  return nullptr;
}

// The first adaptation sets of a period in choice order: video, audio, subtitle.
struct ChoiceKind {
  // Pointers to members let one loop visit the three kinds, though their counts and arrays are
  // separate fields of the period. The entries' order must match both the choice array and the
  // anchor's id words.
  uint32_t IZAV_DASH_PERIOD_T::*count;
  IZAV_DASH_ADAPTATIONSET_T* IZAV_DASH_PERIOD_T::*sets;
};
constexpr ChoiceKind kChoiceKinds[] = {
    {&IZAV_DASH_PERIOD_T::u4VideoAdaptationSetSize, &IZAV_DASH_PERIOD_T::ptVideoAdaptationSets},
    {&IZAV_DASH_PERIOD_T::u4AudioAdaptationSetSize, &IZAV_DASH_PERIOD_T::ptAudioAdaptationSets},
    {&IZAV_DASH_PERIOD_T::u4SubtitleAdaptationSetSize,
     &IZAV_DASH_PERIOD_T::ptSubtitleAdaptationSets},
};

}  // namespace

TableFacts table_facts(uint32_t handle) {
  // The slot is consulted before the stored facts, so facts left without a table are never
  // reported.
  if (!names_playback(handle) || dash_url_table[handle] == nullptr) return TableFacts{};
  return g_table_facts[handle];
}

void set_table_facts(uint32_t handle, const TableFacts& facts) {
  if (names_playback(handle)) g_table_facts[handle] = facts;
}

void set_lookup_cache_reset(LookupCacheReset reset) { g_lookup_cache_reset = reset; }

// The cached pointers are process-wide, not per handle, so releasing one playback's table also
// clears them when they point into another's.
void reset_lookup_cache() {
  if (g_lookup_cache_reset != nullptr) g_lookup_cache_reset();
}

void free_resolution_info(IZAV_DASH_RESOLUTION_INFO_T* info) {
  if (info == nullptr) return;
  // The entries go first, since their pointer is read from the record that is freed next.
  IZavDashPb_free(info->ptEntries);
  IZavDashPb_free(info);
}

}  // namespace zavdash

using zavdash::kTableDone;
using zavdash::kTableInvalid;
using zavdash::kTableNotFound;

extern "C" {

int32_t IZavDashPb_Table_destroy(uint32_t handle) {
  DASH_LOG_MAIN("index = %d\n", handle);
  if (!zavdash::names_playback(handle)) {
    DASH_LOG_ERROR("invalid param\n");
    return kTableInvalid;
  }
  IZavDashPb_Table_freeByPtr(dash_url_table[handle]);
  zavdash::free_resolution_info(ptReSolutionInfo[handle]);
  // The slots are emptied right after the release, so a second destroy or a later accessor does
  // not meet the freed records, and a new build finds the slot free.
  dash_url_table[handle] = nullptr;
  ptReSolutionInfo[handle] = nullptr;
  zavdash::g_table_facts[handle] = zavdash::TableFacts{};
  // The lookup may still hold pointers into the table just freed. The caller's mutex keeps a
  // lookup from running between the release and this reset.
  zavdash::reset_lookup_cache();
  return kTableDone;
}

IZAV_DASH_PERIOD_T* DashPb_Table_getCurPeriod(IZAV_DASH_PERIOD_T* firstPeriod, int32_t index) {
  if (firstPeriod == nullptr || index < 0) {
    DASH_LOG_ERROR("param invalid ... \n");
    return nullptr;
  }
  DASH_LOG_INFO("query period index == %d... \n", index);
  IZAV_DASH_PERIOD_T* period = firstPeriod;
  // Takes one step per index and stops at the last period. In a list of 3 periods, index 1 gives
  // the second and index 7 the third, with a line in the log.
  for (int32_t step = 0; step < index; step++) {
    if (period->ptNext == nullptr) {
      DASH_LOG_ERROR("no more period to be used, simply return the last period!\n");
      break;
    }
    period = period->ptNext;
  }
  return period;
}

uint32_t IZavDashPb_Table_getMPDByIndex(uint32_t handle, IZAV_DASH_MPD_T** out) {
  // An output that already holds a pointer is refused, so a caller that reuses its variable has to
  // null it first.
  if (!zavdash::names_playback(handle) || out == nullptr || *out != nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kTableInvalid;
  }
  IZAV_DASH_MPD_T* const presentation = zavdash::presentation_of(handle, __func__);
  if (presentation == nullptr) return kTableInvalid;
  *out = presentation;
  return kTableDone;
}

int32_t IZavDashPb_Table_getPeriodByPeroidId(uint32_t handle, const char* id,
                                             IZAV_DASH_PERIOD_T** out) {
  const IZAV_DASH_MPD_T* const presentation = zavdash::presentation_of(handle, __func__);
  if (presentation == nullptr) return kTableInvalid;
  if (id == nullptr || out == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kTableInvalid;
  }
  *out = zavdash::period_named(presentation->ptPeriods, id);
  return *out != nullptr ? kTableDone : kTableNotFound;
}

uint32_t IZavDashPb_Table_getBBPeriodTime(uint32_t handle, const char* id, uint64_t* out) {
  const IZAV_DASH_MPD_T* const presentation = zavdash::presentation_of(handle, __func__);
  if (presentation == nullptr) return kTableInvalid;
  if (id == nullptr || out == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kTableInvalid;
  }
  const IZAV_DASH_PERIOD_T* const named = zavdash::period_named(presentation->ptPeriods, id);
  uint64_t before_ms = 0;
  // Adds durations until the named period is met, leaving that period's own out. With periods of
  // 30000, 20000 and 10000 ms, the third one's id gives 50000. An unknown id leaves named null, so
  // the loop runs through the list and gives 60000.
  for (const IZAV_DASH_PERIOD_T* period = presentation->ptPeriods;
       period != nullptr && period != named; period = period->ptNext) {
    before_ms = zavdash::saturating_add(before_ms, period->u8DurationMs);
  }
  *out = before_ms;
  return kTableDone;
}

uint32_t IZavDashPb_Table_getAdaptationSetById(const IZAV_DASH_PERIOD_T* period,
                                               IZAV_DASH_PB_MPD_ANCHOR_T anchor, int32_t* choice) {
  const uint32_t* const adaptationSetIds = anchor.au4AdaptationSetIds;
  // Nothing in the choice array has been written when this refuses. Past this point the result is
  // 0 even if no id matches.
  if (anchor.u1Present == 0 || period == nullptr ||
      adaptationSetIds[zavdash::kAnchorIdsGiven] == 0 || choice == nullptr) {
    DASH_LOG_ERROR("mpd Andchor is not exit or Andchor adaptationSet ID not exit\n");
    return zavdash::kAnchorUnusable;
  }
  size_t kind_index = 0;
  for (const zavdash::ChoiceKind& kind : zavdash::kChoiceKinds) {
    const IZAV_DASH_ADAPTATIONSET_T* const first = period->*kind.sets;
    const uint32_t anchor_id = adaptationSetIds[zavdash::kAnchorFirstKindId + kind_index];
    // Only a kind without a choice is filled, and only its first set is compared. With id words 1,
    // 0, 3, 5, choices -1, -1, 2 and first sets at positions 0, 3 and 5, the choices become 0, 0,
    // 2: subtitle matches but keeps its earlier choice.
    if (choice[kind_index] == zavdash::kNoChoice && period->*kind.count > 0 && first != nullptr &&
        anchor_id == first->u4AdaptIndex) {
      choice[kind_index] = 0;
    }
    // Advances for each kind, matched or not, to keep the id word and the choice entry in step
    // with the kind.
    kind_index++;
  }
  return kTableDone;
}
}
