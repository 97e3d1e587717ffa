#include "dash_table/segment_search.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "runtime/timescale.h"

namespace zavdash {
namespace {

using SegmentIndex = std::vector<IZAV_DASH_SEGMENT_T*>;

// Keyed by the first segment of the searched run; a list is only ever searched from its head or
// from a cursor into it, so there are few keys per representation.
std::unordered_map<const IZAV_DASH_SEGMENT_T*, SegmentIndex>& indices() {
  static std::unordered_map<const IZAV_DASH_SEGMENT_T*, SegmentIndex> all;
  return all;
}

// An index is still good when it starts at the same record and the list has not grown since.
bool index_is_current(const SegmentIndex& index, const IZAV_DASH_SEGMENT_T* from) {
  return !index.empty() && index.front() == from && index.back()->ptNext == nullptr;
}

const SegmentIndex& index_from(IZAV_DASH_SEGMENT_T* from) {
  SegmentIndex& index = indices()[from];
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

IZAV_DASH_SEGMENT_T* find_segment_from(IZAV_DASH_SEGMENT_T* from, uint64_t units) {
  if (from == nullptr) return nullptr;
  const SegmentIndex& index = index_from(from);
  const auto found = std::partition_point(
      index.begin(), index.end(),
      [units](const IZAV_DASH_SEGMENT_T* segment) { return !reaches(segment, units); });
  return found == index.end() ? nullptr : *found;
}

IZAV_DASH_SEGMENT_T* find_holding_segment(IZAV_DASH_SEGMENT_T* from, uint64_t units) {
  IZAV_DASH_SEGMENT_T* const segment = find_segment_from(from, units);
  if (segment == nullptr || segment->u8StartTime > units) return nullptr;
  return segment;
}

IZAV_DASH_SEGMENT_T* last_segment(IZAV_DASH_SEGMENT_T* from) {
  if (from == nullptr) return nullptr;
  return index_from(from).back();
}

void clear_segment_index() { indices().clear(); }

}  // namespace zavdash
