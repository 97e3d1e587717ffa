// A SegmentList of the document model: its xlink attributes and the shared part. Its SegmentURL
// children are read by the segment-table builder from the element itself.
#pragma once

#include <cstdint>
#include <string>

#include "mpd_parser/multiple_segment_base.h"

namespace MPDSchema {

class CSegmentListType;

class CSegmentListType_ex : public CMultipleSegmentBaseType_ex {
 public:
  enum : int32_t {
    XLINK_NONE = -1,
    XLINK_ON_LOAD = 0,
    XLINK_ON_REQUEST = 1,  // also for an absent or unknown @xlink:actuate
  };

  CSegmentListType_ex() = default;
  // Stores the view in all three view fields and expands its SegmentTimeline, all else default.
  explicit CSegmentListType_ex(const CSegmentListType* view);

  // Stores the view in all three view fields and reads it.
  void set_segmentlist_ptr(const CSegmentListType* view);
  // Reads the xlink attributes, then the shared part. Errors as for cmultisegmentbase_init; a
  // SegmentList with a SegmentTimeline is always refused.
  void CSegmentListType_init(const CSegmentListType* view);

  const CSegmentListType* segmentlist_ptr = nullptr;
  std::string xlink_href;
  int32_t xlink_actuate = XLINK_NONE;
  uint8_t xlink_present = 0;  // @xlink:href present
};

}  // namespace MPDSchema
