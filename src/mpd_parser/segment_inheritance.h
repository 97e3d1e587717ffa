// The inheritance of segment information from the Period and the AdaptationSet down to each
// Representation.
//
// The four merges are the static members of dash_static::dash_handle declared in dash_handle.h
// (merge_segment_base, merge_multi_segmentbase, merge_segment_template, merge_segment_list) and are
// defined with this file. A merge in fill mode completes the lower level's object from the upper
// one; in overwrite mode the lower level's values replace the upper one's. The inheritance never
// overwrites an object that several Representations share: it overwrites a copy of the upper
// level's object made for one Representation, which that Representation keeps.
#pragma once

#include <cstdint>

#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_list.h"
#include "mpd_parser/segment_template.h"

namespace zavdash {

// The segment information of one upper level as read by the inheritance; refers to the level's
// objects, which must outlive the merge that reads it.
struct SegmentLevelView {
  uint32_t segment_info = 0;  // 0 none, 1 SegmentBase, 2 SegmentList, 4 SegmentTemplate
  uint8_t timeline_flag = 0;  // the level's SegmentTemplate is addressed through its timeline
  const MPDSchema::CSegmentBaseType_ex* segment_base = nullptr;
  const MPDSchema::CSegmentListType_ex* segment_list = nullptr;
  const MPDSchema::CSegmentTemplateType_ex* segment_template = nullptr;
};

// An upper level's segment information as it applies to one Representation: the level's kind
// and a copy of its object of that kind, completed for that Representation; a SegmentTemplate's
// copy shares the level's SegmentTimeline. The objects of the other kinds stay at their defaults.
struct InheritedSegmentInfo {
  uint32_t segment_info = 0;
  MPDSchema::CSegmentBaseType_ex segment_base;
  MPDSchema::CSegmentListType_ex segment_list;
  MPDSchema::CSegmentTemplateType_ex segment_template;
};

// Clears the element-view pointers that a level's segment-information objects (the members
// segment_base, segment_list and segment_template of `holder`) keep of the child views they were
// read through: those views live only while the level is read.
template <typename Holder>
void forget_segment_views(Holder& holder) {
  holder.segment_base.segmentbase_ptr = nullptr;
  holder.segment_list.segmentbase_ptr = nullptr;
  holder.segment_list.multisegmentbase_ptr = nullptr;
  holder.segment_list.segmentlist_ptr = nullptr;
  holder.segment_template.segmentbase_ptr = nullptr;
  holder.segment_template.multisegmentbase_ptr = nullptr;
  holder.segment_template.segmenttemplate_ptr = nullptr;
}

// Runs forget_segment_views on every way out of a level's reading.
template <typename Holder>
class SegmentViewsForgetter {
 public:
  explicit SegmentViewsForgetter(Holder& holder) : holder_(holder) {}
  SegmentViewsForgetter(const SegmentViewsForgetter&) = delete;
  SegmentViewsForgetter& operator=(const SegmentViewsForgetter&) = delete;
  ~SegmentViewsForgetter() { forget_segment_views(holder_); }

 private:
  Holder& holder_;
};

// How a level's SegmentTemplate, as read, addresses its segments. It is addressed through its
// SegmentTimeline when it has one and either has no @startNumber or its @media addresses the
// segments by time (url_template.h: a Time identifier that no Number identifier competes with).
struct TemplateAddressing {
  bool has_media_url = false;
  bool addresses_by_time = false;
  bool timeline_addressed = false;
};
TemplateAddressing template_addressing(const MPDSchema::CSegmentTemplateType_ex& segment_template);

// Decides the timeline flag of a level from its SegmentTemplate just read, with the info line
// "hasMediaUrl(%d), hasStrTime(%d)." of the `operation` that reads the level.
uint8_t read_timeline_flag(const MPDSchema::CSegmentTemplateType_ex& segment_template,
                           const char* operation);

}  // namespace zavdash
