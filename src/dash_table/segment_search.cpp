#include "dash_table/segment_search.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "dash_table/table.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

using SegmentIndex = std::vector<IZAV_DASH_SEGMENT_T*>;

// The indices of one playback, keyed by the first segment of the searched run; a list is only
// ever searched from its head or from a cursor into it, so there are few keys per
// representation. `table` and `presentation` name the table they were built over.
struct PlaybackIndices {
  const IZAV_DASH_TABLE_T* table = nullptr;
  const IZAV_DASH_MPD_T* presentation = nullptr;
  std::unordered_map<const IZAV_DASH_SEGMENT_T*, SegmentIndex> runs;
};

PlaybackIndices g_indices[kHandleCount];

bool built_over_current_table(const PlaybackIndices& indices, uint32_t handle) {
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  return indices.table == table && (table == nullptr || indices.presentation == table->ptMpd);
}

void drop_if_stale(uint32_t handle) {
  PlaybackIndices& indices = g_indices[handle];
  if (built_over_current_table(indices, handle)) return;
  indices.runs.clear();
  indices.table = dash_url_table[handle];
  indices.presentation = indices.table != nullptr ? indices.table->ptMpd : nullptr;
}

// An index is still good when it starts at the same record and the list has not grown since.
bool index_is_current(const SegmentIndex& index, const IZAV_DASH_SEGMENT_T* from) {
  return !index.empty() && index.front() == from && index.back()->ptNext == nullptr;
}

const SegmentIndex& index_from(uint32_t handle, IZAV_DASH_SEGMENT_T* from) {
  drop_if_stale(handle);
  SegmentIndex& index = g_indices[handle].runs[from];
  if (index_is_current(index, from)) return index;
  index.clear();
  for (IZAV_DASH_SEGMENT_T* segment = from; segment != nullptr; segment = segment->ptNext)
    index.push_back(segment);
  return index;
}

// The search predicate is false for a run of segments and then true for the rest.
bool reaches(const IZAV_DASH_SEGMENT_T* segment, uint64_t units) {
  return segment->u8StartTime == units || segment_end(*segment) > units;
}

}  // namespace

uint64_t segment_end(const IZAV_DASH_SEGMENT_T& segment) {
  return saturating_add(segment.u8StartTime, segment.u8Duration);
}

IZAV_DASH_SEGMENT_T* find_segment_from(uint32_t handle, IZAV_DASH_SEGMENT_T* from, uint64_t units) {
  if (from == nullptr || handle >= kHandleCount) return nullptr;
  const SegmentIndex& index = index_from(handle, from);
  const auto found = std::partition_point(
      index.begin(), index.end(),
      [units](const IZAV_DASH_SEGMENT_T* segment) { return !reaches(segment, units); });
  return found == index.end() ? nullptr : *found;
}

IZAV_DASH_SEGMENT_T* find_holding_segment(uint32_t handle, IZAV_DASH_SEGMENT_T* from,
                                          uint64_t units) {
  IZAV_DASH_SEGMENT_T* const segment = find_segment_from(handle, from, units);
  if (segment == nullptr || segment->u8StartTime > units) return nullptr;
  return segment;
}

IZAV_DASH_SEGMENT_T* last_segment(uint32_t handle, IZAV_DASH_SEGMENT_T* from) {
  if (from == nullptr || handle >= kHandleCount) return nullptr;
  return index_from(handle, from).back();
}

void drop_stale_segment_indices() {
  for (uint32_t handle = 0; handle < kHandleCount; handle++) drop_if_stale(handle);
}

}  // namespace zavdash
