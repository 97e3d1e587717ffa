// The document model's object for one Representation that its AdaptationSet keeps: its own
// segment information, identity, bandwidth, picture size and content type, and, once the
// inheritance has run, the segment information that applies to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mpd_parser/dash_enum.h"
#include "mpd_parser/representation_base.h"
#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_inheritance.h"
#include "mpd_parser/segment_list.h"
#include "mpd_parser/segment_template.h"

namespace MPDSchema {

class CRepresentationType_ex : public CRepresentationBaseType_ex {
 public:
  CRepresentationType_ex();
  // Stores the element and nothing else; the object is otherwise at its defaults.
  explicit CRepresentationType_ex(const CRepresentationType* view);

  // Puts the plain values and flags back to their defaults; the MIME type code, the id, the
  // element and the segment-information objects stay.
  void CRep_init();

  // Reads the element. `index` is its position among all Representation elements of its
  // AdaptationSet, counted before any was dropped. A null view is logged and leaves the defaults.
  // Throws MPDSchema::all_exceptions for two kinds of segment information, a SegmentList with
  // @duration and a @timescale of 0, and the errors of the segment-information readers; the
  // binding's errors for a malformed value pass through as they are.
  void representation_init(const CRepresentationType* view, int index);

  // Takes the AdaptationSet's @width and @height where the Representation has none of its own.
  void set_width_and_height(uint32_t width, uint32_t height, bool has_width, bool has_height);

  // The segment information that the builder reads for this Representation: for seg_info_pos 0
  // the Representation's own kind and objects, else those of the level that seg_info_pos names as
  // they were completed for this Representation alone.
  uint32_t applied_segment_info() const;
  const CSegmentBaseType_ex& applied_segment_base() const;
  const CSegmentListType_ex& applied_segment_list() const;
  const CSegmentTemplateType_ex& applied_segment_template() const;

  uint32_t segment_info = dash_enum::SEGMENT_INFO_NONE;
  dash_enum::dash_content_type content_type_ex = dash_enum::CONTENT_TYPE_UNDETERMINED;
  CSegmentListType_ex segment_list;
  CSegmentTemplateType_ex segment_template;
  CSegmentBaseType_ex segment_base;
  // A view of the element this object was read from, held by value like representationbase_ptr;
  // a null view when none was given.
  CRepresentationType representation_ptr;
  // 0 the Representation's own segment information, 1 its AdaptationSet's, 2 its Period's.
  uint32_t seg_info_pos = 0;
  std::string id_ex;
  uint8_t id_exists = 0;
  uint32_t bandwidth_ex = 0;  // bits per second
  uint8_t bandwidth_exists = 0;
  // The own SegmentTemplate is addressed through its SegmentTimeline.
  uint8_t timeline_flag = 0;
  uint32_t width_ex = 0;
  uint32_t height_ex = 0;
  uint32_t width_exists = 0;
  uint32_t height_exists = 0;
  std::string sar_ex;  // as written, such as "16:9"
  uint8_t sar_exists = 0;
  // The own SegmentList's @duration in whole seconds (remainder dropped) and its @startNumber.
  uint32_t list_real_duration = 0;
  uint32_t list_startNumber = 0;
  uint8_t list_real_duration_exists = 0;
  uint8_t list_startNumber_exists = 0;
  int32_t rep_index = -1;
  // The upper level's segment information completed for this Representation when seg_info_pos
  // is not 0; set by the inheritance. Shared between the copies of this object, and between the
  // Representations of a set that use the level unchanged.
  std::shared_ptr<const zavdash::InheritedSegmentInfo> inherited_segment_info;
};

}  // namespace MPDSchema
