/*
 * Picks the video adaptation set of a handle, keeps that set's representations as a
 * bandwidth-sorted table, and picks quality levels from it. choose_video_set settles the set index
 * in dash_track_index and refills the handle's record in ptReSolutionInfo when needed; it has to
 * succeed before starting_entry or level_for_bandwidth runs, as both index the entries without
 * checking for an empty table. Both return references into the entry array, which the next refill
 * frees.
 */
#include "dash_table/resolution_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// The quality that playback should start just below.
constexpr uint32_t kStartWidth = 960;
constexpr uint32_t kStartHeight = 540;

// Role bits of an adaptation set.
constexpr uint64_t kRoleMain = 0x4;

// Without a main set, the first listed role of a set gives its priority; higher wins.
struct RolePriority {
  uint64_t role_bit;
  int priority;
};
// The order matters, since role_priority stops at the first match: a set with roles 0x8 and 0x40
// gets 9, not 6.
constexpr RolePriority kRolePriorities[] = {
    {0x8, 9},   // alternate
    {0x10, 8},  // supplementary
    {0x20, 7},  // commentary
    {0x40, 6},  // dub
};
constexpr int kNoPriority = 0;

constexpr int32_t kNoChoice = -1;

// A kind counts only with both a nonzero size and an array; a period holding nothing but
// thumbnails is treated as empty.
bool has_tracks(const IZAV_DASH_PERIOD_T& period) {
  return (period.u4VideoAdaptationSetSize != 0 && period.ptVideoAdaptationSets != nullptr) ||
         (period.u4AudioAdaptationSetSize != 0 && period.ptAudioAdaptationSets != nullptr) ||
         (period.u4SubtitleAdaptationSetSize != 0 && period.ptSubtitleAdaptationSets != nullptr);
}

uint32_t video_set_count(const IZAV_DASH_PERIOD_T& period) {
  return period.ptVideoAdaptationSets == nullptr ? 0 : period.u4VideoAdaptationSetSize;
}

int role_priority(uint64_t role_flags) {
  for (const RolePriority& rule : kRolePriorities) {
    if ((role_flags & rule.role_bit) != 0) return rule.priority;
  }
  return kNoPriority;
}

// The set to play first: the first main set, else the set of the highest role priority (the first
// on ties), else set 0.
int32_t video_set_by_role(const IZAV_DASH_PERIOD_T& period) {
  const uint32_t count = video_set_count(period);
  int32_t best = 0;
  int best_priority = kNoPriority;
  for (uint32_t index = 0; index < count; index++) {
    const uint64_t roles = period.ptVideoAdaptationSets[index].u8RoleFlags;
    if ((roles & kRoleMain) != 0) return static_cast<int32_t>(index);
    const int priority = role_priority(roles);
    // The strict comparison keeps the earlier set on ties: priorities 6, 8, 8 choose index 1. A
    // set without a listed role has priority 0 and so cannot displace set 0.
    if (priority > best_priority) {
      best_priority = priority;
      best = static_cast<int32_t>(index);
    }
  }
  return best;
}

void fill_entry(IZAV_DASH_RESOLUTION_ENTRY_T& entry, const IZAV_DASH_REPRESENTATION_T& rep,
                uint32_t index) {
  entry.u8Bandwidth = rep.u8Bandwidth;
  entry.u4Width = rep.u4Width;
  entry.u4Height = rep.u4Height;
  entry.dMaxPlayoutRate = rep.dMaxPlayoutRate;
  entry.u4Sar = rep.u4Sar;
  DASH_LOG_DEBUG("14499 debug, [%d] width(%u) <-> height(%u) \n", index, entry.u4Width,
                 entry.u4Height);
  DASH_LOG_DEBUG("14499 debug, [%d]sar (%u) \n", index, entry.u4Sar);
}

// Bubble sort by ascending bandwidth through the spare entry behind the last; neighbours of equal
// bandwidth are exchanged too, which fixes the order in which equal levels end up.
void sort_by_bandwidth(IZAV_DASH_RESOLUTION_ENTRY_T* entries, uint32_t count) {
  // This slot lies one past the counted entries, so the array must have room for count + 1.
  IZAV_DASH_RESOLUTION_ENTRY_T& spare = entries[count];
  for (uint32_t pass = 0; pass + 1 < count; pass++) {
    for (uint32_t k = 0; k + 1 < count - pass; k++) {
      // Equal neighbours can be exchanged again in a later pass, so their final order depends on
      // the whole table. Bandwidths 500a, 500b end as b, a; with a 900 behind them the second pass
      // swaps them back to a, b. A stable sort or an early exit would change which equal level is
      // picked.
      if (entries[k + 1].u8Bandwidth <= entries[k].u8Bandwidth) {
        spare = entries[k];
        entries[k] = entries[k + 1];
        entries[k + 1] = spare;
      }
    }
  }
}

// A missing record also asks for a rebuild, so that rebuild reports kSelectNoTable instead of the
// caller seeing success.
bool needs_rebuild(const IZAV_DASH_TABLE_T& table, const IZAV_DASH_RESOLUTION_INFO_T* info) {
  return table.fgReBuildResolution != 0 || info == nullptr || info->ptEntries == nullptr ||
         info->u4EntrySize == 0;
}

uint32_t rebuild(uint32_t handle, IZAV_DASH_TABLE_T& table, const IZAV_DASH_PERIOD_T& period,
                 int32_t set_index) {
  DASH_LOG_INFO(
      "MPD update, or user has select new video track, then rebuild resolution table!!!\n");
  // Cleared before the work is done; if the fill then fails, the entry count of 0 makes
  // needs_rebuild ask again.
  table.fgReBuildResolution = 0;
  IZAV_DASH_RESOLUTION_INFO_T* const info = ptReSolutionInfo[handle];
  if (info == nullptr) {
    DASH_LOG_ERROR("table index %d ptReSolutionInfo is not init.\n", handle);
    return kSelectNoTable;
  }
  const uint32_t count = video_set_count(period);
  // Only the table falls back to set 0; the index kept in dash_track_index stays as it was given.
  const bool in_range = set_index >= 0 && static_cast<uint32_t>(set_index) < count;
  const uint32_t chosen = in_range ? static_cast<uint32_t>(set_index) : 0;
  // The count test comes first so that a missing set array is not indexed. A set without
  // representations also ends in kSelectOutOfMemory.
  if (count == 0 || !fill_resolution_table(*info, period.ptVideoAdaptationSets[chosen])) {
    DASH_LOG_ERROR("represention value table memory can't be requseted....\n");
    return kSelectOutOfMemory;
  }
  return kSelectDone;
}

// The first index from `from` on whose entry satisfies `reaches`, or the entry count.
template <typename Predicate>
uint32_t first_index_from(const IZAV_DASH_RESOLUTION_INFO_T& info, uint32_t from,
                          Predicate reaches) {
  for (uint32_t index = from; index < info.u4EntrySize; index++) {
    if (reaches(info.ptEntries[index])) return index;
  }
  return info.u4EntrySize;
}

}  // namespace

IZAV_DASH_PERIOD_T* first_period_with_tracks(IZAV_DASH_PERIOD_T* first, const char* function) {
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    if (has_tracks(*period)) return period;
    DASH_LOG_MAIN_AS(function, "period is empty \n");
  }
  return nullptr;
}

bool fill_resolution_table(IZAV_DASH_RESOLUTION_INFO_T& info,
                           const IZAV_DASH_ADAPTATIONSET_T& set) {
  const uint32_t count = set.ptRepresentations == nullptr ? 0 : set.u4RepresentationSize;
  // Emptying the record before any early return keeps a failed refill from leaving a freed pointer
  // or an old count behind.
  IZavDashPb_free(info.ptEntries);
  info.ptEntries = nullptr;
  info.u4EntrySize = 0;
  if (count == 0) return false;
  // The extra entry is the sort's spare, which u4EntrySize leaves out. The product is formed in 64
  // bits so that it cannot wrap before the check against the allocator's 32-bit size.
  const uint64_t bytes = (static_cast<uint64_t>(count) + 1) * sizeof(IZAV_DASH_RESOLUTION_ENTRY_T);
  if (bytes > UINT32_MAX) return false;
  info.ptEntries =
      static_cast<IZAV_DASH_RESOLUTION_ENTRY_T*>(IZavDashPb_malloc(static_cast<uint32_t>(bytes)));
  if (info.ptEntries == nullptr) return false;
  info.u4EntrySize = count;
  for (uint32_t index = 0; index < count; index++) {
    fill_entry(info.ptEntries[index], set.ptRepresentations[index], index);
  }
  sort_by_bandwidth(info.ptEntries, count);
  return true;
}

uint32_t choose_video_set(uint32_t handle, IZAV_DASH_TABLE_T& table,
                          const IZAV_DASH_PERIOD_T& period) {
  IZAV_DASH_TRACK_INDEX_T& choice = dash_track_index[handle];
  if (choice.user_video_idx != choice.cur_video_idx) {
    DASH_LOG_INFO("User has select the video track(%d)\n", choice.user_video_idx);
    // Recorded before the rebuild, so a failed one is retried through needs_rebuild and not as a
    // new user choice.
    choice.cur_video_idx = choice.user_video_idx;
    return rebuild(handle, table, period, choice.user_video_idx);
  }
  if (choice.user_video_idx == kNoChoice) {
    const int32_t index = video_set_by_role(period);
    // Both indices are set to the same value; otherwise the next call would take the automatic
    // pick for a user's choice.
    choice.user_video_idx = index;
    choice.cur_video_idx = index;
    DASH_LOG_INFO("First play, we choose video track[%d] \n", index);
    return rebuild(handle, table, period, index);
  }
  if (needs_rebuild(table, ptReSolutionInfo[handle])) {
    return rebuild(handle, table, period, choice.user_video_idx);
  }
  return kSelectDone;
}

const IZAV_DASH_RESOLUTION_ENTRY_T& starting_entry(const IZAV_DASH_RESOLUTION_INFO_T& info) {
  const uint32_t count = info.u4EntrySize;
  const IZAV_DASH_RESOLUTION_ENTRY_T* const e = info.ptEntries;
  const IZAV_DASH_RESOLUTION_ENTRY_T& highest = e[count - 1];
  // Looks only at the entry of highest bandwidth, and both dimensions must reach the limit.
  if (highest.u4Width < kStartWidth || highest.u4Height < kStartHeight) return e[0];
  if (e[0].u4Width >= kStartWidth && e[0].u4Height >= kStartHeight) return e[0];
  // The height search continues from where the width search stopped. With 640x360, 854x480,
  // 1280x720 and 1920x1080 both stop at index 2, and 854x480 is returned.
  const uint32_t wide = first_index_from(
      info, 1, [](const IZAV_DASH_RESOLUTION_ENTRY_T& x) { return x.u4Width >= kStartWidth; });
  const uint32_t reaching = first_index_from(
      info, wide, [](const IZAV_DASH_RESOLUTION_ENTRY_T& x) { return x.u4Height >= kStartHeight; });
  // The checks above ensure that the last entry satisfies both searches and that they start at 1,
  // so this index is between 0 and count - 2.
  return e[reaching - 1];
}

const IZAV_DASH_RESOLUTION_ENTRY_T& level_for_bandwidth(const IZAV_DASH_RESOLUTION_INFO_T& info,
                                                        uint64_t current, uint64_t wanted) {
  const uint32_t count = info.u4EntrySize;
  const IZAV_DASH_RESOLUTION_ENTRY_T* const e = info.ptEntries;
  // A bandwidth between two levels counts as the higher one, and one above all levels gives count,
  // which is clamped below.
  uint32_t playing = first_index_from(info, 0, [current](const IZAV_DASH_RESOLUTION_ENTRY_T& x) {
    return x.u8Bandwidth >= current;
  });
  uint32_t target = 0;
  if (wanted > e[0].u8Bandwidth) {
    const uint32_t reaching = first_index_from(
        info, 1,
        [wanted](const IZAV_DASH_RESOLUTION_ENTRY_T& x) { return x.u8Bandwidth >= wanted; });
    // A wanted bandwidth equal to a level selects the one beneath it: with 1000, 2000 and 3000,
    // wanting 2000 gives index 0. When every level is below `wanted`, the index is count, which
    // the clamp turns into the highest level.
    target = reaching == count ? count : reaching - 1;
  }
  DASH_LOG_INFO_AS("IZavDashPb_Table_Lookup_Bitrate_UserSelect",
                   "index i=%d j=%d u8ResolutionNo=%d.\n", playing, target, count);
  playing = std::min(playing, count - 1);
  target = std::min(target, count - 1);
  if (target <= playing) return e[target];
  // With levels 500, 1000, 2000, 4000 and 8000, playing 500 and wanting 9000 gives target 4,
  // limited to index 2, so 2000 is returned. Taking the minimum with target also keeps playing + 2
  // inside the table.
  return e[std::min(target, playing + 2)];
}

}  // namespace zavdash
