// The part that SegmentList and SegmentTemplate share: @duration, @startNumber, the
// SegmentTimeline and BitstreamSwitching, on top of the SegmentBase part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_timeline.h"

namespace MPDSchema {

class CMultipleSegmentBaseType;

class CMultipleSegmentBaseType_ex : public CSegmentBaseType_ex {
 public:
  CMultipleSegmentBaseType_ex() = default;
  // Stores the view as both the SegmentBase and the shared element and expands its
  // SegmentTimeline, when it has one, without marking it present. Timeline errors propagate.
  explicit CMultipleSegmentBaseType_ex(const CMultipleSegmentBaseType* view);

  // Reads the shared part, then the SegmentBase part of the same element. `is_list` tells that
  // the element is a SegmentList, which may not have a SegmentTimeline. Throws
  // MPDSchema::all_exceptions for @duration together with a SegmentTimeline, for a SegmentList
  // with a SegmentTimeline, and for the timeline's own errors. A null view is logged and
  // changes nothing but the stored view.
  void cmultisegmentbase_init(const CMultipleSegmentBaseType* view, bool is_list);

  // The SegmentTimeline that was read; an empty one when none was.
  const CSegmentTimelineType_ex& get_segment_timeline() const;

  uint8_t segmenttimeline_exists = 0;
  const CMultipleSegmentBaseType* multisegmentbase_ptr = nullptr;
  // The expanded SegmentTimeline, shared by every copy of this object and never changed once
  // read: the copies of a level's segment information that its Representations inherit refer to
  // the level's timeline instead of holding, and charging to the parse, start times of their own.
  // Reading another element gives this object a new timeline and leaves the copies theirs. Null
  // until a SegmentTimeline child is read.
  std::shared_ptr<const CSegmentTimelineType_ex> segment_timeline;
  uint32_t duration_ex = 0;  // timescale units
  uint32_t startNumber_ex = 1;
  uint8_t duration_exists = 0;
  uint8_t startNumber_exists = 0;
  std::string BitstreamSwitching_ex;      // its @sourceURL; no flag of its own
  uint8_t BitstreamSwitching_exists = 0;  // the element has a BitstreamSwitching child
  uint8_t BitstreamSwitching_byteRange_exists = 0;
  std::string BitstreamSwitching_byteRange_ex;

 private:
  // Reads the first SegmentTimeline child of `view` into a new segment_timeline.
  void read_segment_timeline(const CMultipleSegmentBaseType& view);
  void read_timeline_and_duration(const CMultipleSegmentBaseType& view, bool is_list);
  void read_bitstream_switching(const CMultipleSegmentBaseType& view);
};

}  // namespace MPDSchema
