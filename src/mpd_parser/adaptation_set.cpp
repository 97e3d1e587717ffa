#include "mpd_parser/adaptation_set.h"

#include <string>
#include <utility>
#include <xercesc/dom/DOMAttr.hpp>

#include "mpd_binding/mpd_elements.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/xml_text.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/content_filter.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/model_budget.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kAdaptationSetInit;

using dash_static::dash_handle;

// The texts that a set takes from its first kept Representations when it has none of its own.
struct SetText {
  std::string CAdaptationSetType_ex::*text;
  uint8_t CAdaptationSetType_ex::*present;
  const xmlbind::Member* attribute;
  const char* name;
};

const SetText kSetTexts[] = {
    {&CAdaptationSetType_ex::mime_str, &CAdaptationSetType_ex::mime_str_present,
     &attribute::mimeType, "mime_str"},
    {&CAdaptationSetType_ex::codec_str, &CAdaptationSetType_ex::codec_str_present,
     &attribute::codecs, "codec_str"},
    {&CAdaptationSetType_ex::audioSampleRate_str,
     &CAdaptationSetType_ex::audioSampleRate_str_present, &attribute::audioSamplingRate,
     "audioSampleRate_str"},
    {&CAdaptationSetType_ex::frameRate_str, &CAdaptationSetType_ex::frameRate_str_present,
     &attribute::frameRate, "frameRate_str"},
};

// The set's own @width and @height, which its Representations take where they have none.
struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool has_width = false;
  bool has_height = false;
};

// Takes the text attribute of the element into a text that has none yet.
void take_text(CAdaptationSetType_ex& set, const SetText& entry, const TypeBase& element) {
  if (set.*entry.present != 0) return;
  const xercesc::DOMAttr* found =
      XercesTreeOperations::FindAttribute(element.GetNode(), *entry.attribute);
  if (found == nullptr) return;
  set.*entry.text = xmlbind::ToUtf8(found->getValue());
  set.*entry.present = 1;
}

void read_own_attributes(CAdaptationSetType_ex& set, const CAdaptationSetType& view) {
  for (const SetText& entry : kSetTexts) take_text(set, entry, view);
  if (zavdash::read_attribute(view.id(), set.id_unint, set.id_present)) {
    MPD_LOG_INFO_AS(kAdaptationSetInit, "ApdSetId existed,id_unint=%d! \n",
                    static_cast<int>(set.id_unint));
  }
  if (zavdash::read_attribute(view.group(), set.group_unint, set.group_present)) {
    MPD_LOG_INFO_AS(kAdaptationSetInit, "ApdSetGroup existed,group_unint=%d! \n",
                    static_cast<int>(set.group_unint));
  }
  zavdash::read_attribute(view.selectionPriority(), set.selectionPriority,
                          set.selectionPriority_present);
}

// An absent @xlink:actuate means onRequest, its default.
int32_t actuate_code(const CAdaptationSetType& view) {
  if (!view.xlink_actuate().exists()) return CSegmentListType_ex::XLINK_ON_REQUEST;
  const std::string actuate = view.xlink_actuate().value();
  if (actuate == XLINK_ACTUATE_ON_LOAD) return CSegmentListType_ex::XLINK_ON_LOAD;
  if (actuate != XLINK_ACTUATE_ON_REQUEST) {
    MPD_LOG_MAIN_AS(kAdaptationSetInit,
                    "AdaptationSet xlink actuate type is not exist, default onRequest.\n");
  }
  return CSegmentListType_ex::XLINK_ON_REQUEST;
}

void read_xlink(CAdaptationSetType_ex& set, const CAdaptationSetType& view) {
  if (!view.xlink_href().exists()) return;
  set.xlink_present = 1;
  set.xlink_href = view.xlink_href().value();
  set.xlink_actuate = actuate_code(view);
  MPD_LOG_MAIN_AS(kAdaptationSetInit, "AdaptationSet xlink href is: %s, xlink actuate is: %d.\n",
                  set.xlink_href.c_str(), static_cast<int>(set.xlink_actuate));
}

PictureSize read_picture_size(const CAdaptationSetType& view) {
  PictureSize size;
  size.has_width = view.width().exists();
  size.has_height = view.height().exists();
  if (size.has_width) size.width = view.width().value();
  if (size.has_height) size.height = view.height().value();
  return size;
}

void check_representation_count(size_t count) {
  if (count <= zavdash::kMaxRepresentationsPerSet) return;
  MPD_LOG_ERROR_AS(kAdaptationSetInit, "AdaptationSet has %zu Representations, more than %zu\n",
                   count, zavdash::kMaxRepresentationsPerSet);
  throw all_exceptions("too many Representations in an AdaptationSet\n");
}

void add_representation(CAdaptationSetType_ex& set, const CRepresentationType& view, int index,
                        const PictureSize& size) {
  for (const SetText& entry : kSetTexts) take_text(set, entry, view);
  zavdash::take_model_object("Representation", kAdaptationSetInit);
  CRepresentationType_ex rep;
  rep.representation_init(&view, index);
  rep.set_width_and_height(size.width, size.height, size.has_width, size.has_height);
  set.representations.push_back(std::move(rep));
}

void read_representations(CAdaptationSetType_ex& set, const CAdaptationSetType& view,
                          const PictureSize& size) {
  const auto elements = view.Representation();
  const size_t count = elements.count();
  check_representation_count(count);
  set.representations.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const CRepresentationType element = elements[i];
    const auto index = static_cast<uint32_t>(i);
    if (!zavdash::keeps_representation(element, index, set.cust_profile_type)) continue;
    add_representation(set, element, static_cast<int>(index), size);
  }
}

// A present but empty text becomes one space, so that it still counts as given.
void replace_empty_texts(CAdaptationSetType_ex& set) {
  for (const SetText& entry : kSetTexts) {
    if (set.*entry.present == 0 || !(set.*entry.text).empty()) continue;
    set.*entry.text = " ";
    MPD_LOG_MAIN_AS(kAdaptationSetInit,
                    "%s exist, but null, change to contain a space character ... \n", entry.name);
  }
  for (const SetText& entry : kSetTexts) {
    MPD_LOG_INFO_AS(kAdaptationSetInit, "segment_info = %d %s = %s\n",
                    static_cast<int>(set.segment_info), entry.name, (set.*entry.text).c_str());
  }
}

void read_own_segment_information(CAdaptationSetType_ex& set, const CAdaptationSetType& view) {
  const zavdash::SegmentViewsForgetter<CAdaptationSetType_ex> forgetter(set);
  if (set.segment_info == dash_enum::SEGMENT_INFO_BASE) {
    const CSegmentBaseType child = view.SegmentBase().first();
    set.segment_base.segmentbase_init(&child);
  } else if (set.segment_info == dash_enum::SEGMENT_INFO_LIST) {
    const CSegmentListType child = view.SegmentList().first();
    set.segment_list.set_segmentlist_ptr(&child);
  } else if (set.segment_info == dash_enum::SEGMENT_INFO_TEMPLATE) {
    const CSegmentTemplateType child = view.SegmentTemplate().first();
    set.segment_template.set_segmenttemplate_ptr(&child);
    set.timeline_flag = zavdash::read_timeline_flag(set.segment_template, kAdaptationSetInit);
  }
}

// @contentType first, then the set's MIME type, then the first Representation that knows its own.
dash_enum::dash_content_type content_type_of(const CAdaptationSetType_ex& set,
                                             const CAdaptationSetType& view) {
  if (view.contentType().exists()) {
    const auto by_word = dash_handle::get_content_type(view.contentType().value());
    if (by_word != dash_enum::CONTENT_TYPE_UNDETERMINED) return by_word;
  }
  const auto by_mime =
      dash_handle::get_content_type_by_mime(dash_handle::get_mime_type(set.mime_str));
  if (by_mime != dash_enum::CONTENT_TYPE_UNDETERMINED) return by_mime;
  for (const CRepresentationType_ex& rep : set.representations) {
    if (rep.content_type_ex != dash_enum::CONTENT_TYPE_UNDETERMINED) return rep.content_type_ex;
  }
  return dash_enum::CONTENT_TYPE_UNDETERMINED;
}

void read_adaptation_set(CAdaptationSetType_ex& set, const CAdaptationSetType& view) {
  set.representationbase_init(&view);
  set.segment_info = dash_handle::get_segment_info_type(
      view.SegmentBase().exists(), view.SegmentList().exists(), view.SegmentTemplate().exists());
  read_own_attributes(set, view);
  read_xlink(set, view);
  const PictureSize size = read_picture_size(view);
  read_representations(set, view, size);
  replace_empty_texts(set);
  read_own_segment_information(set, view);
  set.content_type = content_type_of(set, view);
  MPD_LOG_INFO_AS(kAdaptationSetInit, "content_type = %d mime_type = %s\n",
                  static_cast<int>(set.content_type), set.mime_str.c_str());
}

}  // namespace

CAdaptationSetType_ex::CAdaptationSetType_ex(const CAdaptationSetType* view)
    : CRepresentationBaseType_ex(view), adaptationset_ptr(zavdash::view_of_element(view)) {
  MPD_LOG_INFO("\n");
}

void CAdaptationSetType_ex::AdaptationSet_init(const CAdaptationSetType* view,
                                               const AdaptationSetContext& context) {
  cust_profile_type = context.cust_profile_type;
  adaptationset_ptr = zavdash::view_of_element(view);
  if (view == nullptr) {
    MPD_LOG_ERROR("Error empty adpatation set pointer\n");
    return;
  }
  read_adaptation_set(*this, *view);
}

zavdash::SegmentLevelView CAdaptationSetType_ex::segment_level() const {
  return zavdash::SegmentLevelView{segment_info, timeline_flag, &segment_base, &segment_list,
                                   &segment_template};
}

}  // namespace MPDSchema
