// The document model's object for one AdaptationSet that its Period keeps: the attributes that the
// builder reads as plain fields, the Representations that pass the content filters, the set's own
// segment information and its content type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mpd_parser/dash_enum.h"
#include "mpd_parser/representation.h"
#include "mpd_parser/representation_base.h"
#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_inheritance.h"
#include "mpd_parser/segment_list.h"
#include "mpd_parser/segment_template.h"

namespace zavdash {

// The most Representation elements that one AdaptationSet may have, dropped ones included. Real
// sets have a few dozen at most; the bound keeps a crafted MPD from building millions of objects.
inline constexpr size_t kMaxRepresentationsPerSet = 1000;

}  // namespace zavdash

namespace MPDSchema {

// What an AdaptationSet needs to know of the presentation it belongs to.
struct AdaptationSetContext {
  // The presentation's customer profile: 0 none, 1 HbbTV, 2 DVB-DASH, 3 DVB extended live,
  // 4 DASH-IF guidelines, 5 DVB extended on-demand. It decides the profile filter.
  uint32_t cust_profile_type = dash_enum::CUST_PROFILE_NONE;
};

class CAdaptationSetType_ex : public CRepresentationBaseType_ex {
 public:
  CAdaptationSetType_ex() = default;
  // Stores the element and nothing else.
  explicit CAdaptationSetType_ex(const CAdaptationSetType* view);

  // Reads the element: its attributes, the Representations that pass the filters, what the set
  // takes from its first kept Representations, its own segment information and its content
  // type. A null view is logged and leaves the defaults. Throws MPDSchema::all_exceptions for two
  // kinds of segment information on the set, when the parse's allowance of model objects is spent
  // (model_budget.h), and for the errors of the Representations and of the segment-information
  // readers. The binding's errors (a malformed value, an EssentialProperty of a Representation
  // without @schemeIdUri) pass through as they are. The caller then discards the object.
  void AdaptationSet_init(const CAdaptationSetType* view, const AdaptationSetContext& context);

  // Decides for each Representation which level's segment information applies (seg_info_pos)
  // and completes it from this set and from `period`. Throws MPDSchema::all_exceptions when a
  // SegmentList and a SegmentTemplate meet on two levels of one Representation; the
  // Representations before it keep their results.
  void merge_segment_info(const zavdash::SegmentLevelView& period);

  // This set's segment information, as the inheritance reads an upper level.
  zavdash::SegmentLevelView segment_level() const;

  std::string mime_str;  // the set's @mimeType, else the first kept Representation's
  uint8_t mime_str_present = 0;
  uint32_t id_unint = 0;
  uint8_t id_present = 0;
  uint32_t group_unint = 0;
  uint8_t group_present = 0;
  std::string codec_str;  // inherited like mime_str
  uint8_t codec_str_present = 0;
  std::string audioSampleRate_str;  // inherited like mime_str
  uint8_t audioSampleRate_str_present = 0;
  std::string frameRate_str;  // inherited like mime_str
  uint8_t frameRate_str_present = 0;
  std::string xlink_href;
  int32_t xlink_actuate = -1;  // -1 no xlink, 0 onLoad, 1 onRequest
  uint8_t xlink_present = 0;
  uint8_t selectionPriority_present = 0;
  uint32_t selectionPriority = 0;
  // The kind of the set's own segment information: 0 none, 1 SegmentBase, 2 SegmentList,
  // 4 SegmentTemplate.
  uint32_t segment_info = dash_enum::SEGMENT_INFO_NONE;
  dash_enum::dash_content_type content_type = dash_enum::CONTENT_TYPE_UNDETERMINED;
  // A view of the element this object was read from, held by value like representationbase_ptr;
  // a null view when none was given. The builder reaches the AdaptationSet element through it,
  // since dropped sets leave gaps in the list.
  CAdaptationSetType adaptationset_ptr;
  // The kept Representations in document order.
  std::vector<CRepresentationType_ex> representations;
  CSegmentListType_ex segment_list;
  CSegmentTemplateType_ex segment_template;
  CSegmentBaseType_ex segment_base;
  // The set's own SegmentTemplate is addressed through its SegmentTimeline.
  uint8_t timeline_flag = 0;
  uint32_t cust_profile_type = dash_enum::CUST_PROFILE_NONE;
};

}  // namespace MPDSchema
