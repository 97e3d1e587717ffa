/*
 * Fills the object of one Representation from its element and answers which segment information
 * applies to it. representation_init lets the base read the MIME type, settles the one kind of
 * segment information, reads that kind, and then derives the content type and reads the plain
 * attributes. Afterwards set_width_and_height can fill gaps from the AdaptationSet. The applied_
 * accessors choose between the object's own segment information and the inherited one by
 * seg_info_pos.
 */
#include "mpd_parser/representation.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kRepresentationInit;

using dash_static::dash_handle;

// A present attribute sets its value and a 32-bit flag.
template <typename Attribute>
void read_attribute_wide_flag(const Attribute& attribute, uint32_t& value, uint32_t& flag) {
  // read_attribute takes its flag as a uint8_t reference, to which the 32-bit width and height
  // flags cannot bind.
  if (!attribute.exists()) return;
  value = attribute.value();
  flag = 1;
}

// The own SegmentList, and the whole-second duration and start number that a dynamic HbbTV Period
// takes its start from.
void read_segment_list(CRepresentationType_ex& rep, const CRepresentationType& view) {
  const CSegmentListType child = view.SegmentList().first();
  CSegmentListType_ex& list = rep.segment_list;
  list.set_segmentlist_ptr(&child);
  // Clearing both flags first means that a list without @duration or @startNumber does not keep a
  // flag from an earlier read.
  rep.list_real_duration_exists = 0;
  rep.list_startNumber_exists = 0;
  if (list.duration_exists != 0) {
    // The division below would be undefined for a timescale of 0.
    if (list.timescale_ex == 0) throw all_exceptions("segment_list.timescale_ex 0\n");
    // This is integer division: a duration of 2500 at a timescale of 1000 gives 2, and one of 500
    // gives 0 with the flag still set.
    rep.list_real_duration = list.duration_ex / list.timescale_ex;
    rep.list_real_duration_exists = 1;
    MPD_LOG_INFO_AS(kRepresentationInit,
                    "segment list list_real_duration = %u, duration_ex = %u,  "
                    "timescale_ex = %u \n",
                    rep.list_real_duration, list.duration_ex, list.timescale_ex);
  }
  if (list.startNumber_exists != 0) {
    rep.list_startNumber = list.startNumber_ex;
    rep.list_startNumber_exists = 1;
    MPD_LOG_INFO_AS(kRepresentationInit, "segment list list_startNumber = %u \n",
                    rep.list_startNumber);
  }
}

// Reads just the object that matches segment_info; the other two keep their state. With no own
// segment information nothing is read, and timeline_flag is set for a template alone.
void read_segment_information(CRepresentationType_ex& rep, const CRepresentationType& view) {
  switch (rep.segment_info) {
    case dash_enum::SEGMENT_INFO_BASE: {
      // The view lives only to the end of this block, while segmentbase_init stores its address,
      // so segmentbase_ptr must not be followed after that.
      const CSegmentBaseType child = view.SegmentBase().first();
      rep.segment_base.segmentbase_init(&child);
      break;
    }
    case dash_enum::SEGMENT_INFO_LIST:
      read_segment_list(rep, view);
      break;
    case dash_enum::SEGMENT_INFO_TEMPLATE: {
      const CSegmentTemplateType child = view.SegmentTemplate().first();
      rep.segment_template.set_segmenttemplate_ptr(&child);
      rep.timeline_flag = zavdash::read_timeline_flag(rep.segment_template, kRepresentationInit);
      break;
    }
    default:
      break;
  }
}

void read_attributes(CRepresentationType_ex& rep, const CRepresentationType& view) {
  zavdash::read_attribute(view.bandwidth(), rep.bandwidth_ex, rep.bandwidth_exists);
  zavdash::read_attribute(view.id(), rep.id_ex, rep.id_exists);
  read_attribute_wide_flag(view.width(), rep.width_ex, rep.width_exists);
  read_attribute_wide_flag(view.height(), rep.height_ex, rep.height_exists);
  zavdash::read_attribute(view.sar(), rep.sar_ex, rep.sar_exists);
}

void read_representation(CRepresentationType_ex& rep, const CRepresentationType& view, int index) {
  // The kind is settled before anything is read, so an element with two kinds is refused while the
  // segment objects are still untouched.
  rep.segment_info = dash_handle::get_segment_info_type(
      view.SegmentBase().exists(), view.SegmentList().exists(), view.SegmentTemplate().exists());
  MPD_LOG_INFO_AS(kRepresentationInit, "segment_info = %d\n", static_cast<int>(rep.segment_info));
  read_segment_information(rep, view);
  // mime_type must already be set by representationbase_init; without a @mimeType of its own the
  // Representation passes MIME_TYPE_UNDETERMINED here.
  rep.content_type_ex = dash_handle::get_content_type_by_mime(rep.mime_type);
  read_attributes(rep, view);
  rep.rep_index = index;
  MPD_LOG_INFO_AS(kRepresentationInit, "content_type_ex = %d bandwidth_ex = %u id_ex = %s\n",
                  static_cast<int>(rep.content_type_ex), rep.bandwidth_ex, rep.id_ex.c_str());
}

}  // namespace

CRepresentationType_ex::CRepresentationType_ex() { CRep_init(); }

CRepresentationType_ex::CRepresentationType_ex(const CRepresentationType* view) {
  MPD_LOG_INFO("\n");
  CRep_init();
  // The explicit template argument makes this a view of the base type on the same element, as the
  // base's member requires.
  representationbase_ptr = zavdash::view_of_element<CRepresentationBaseType>(view);
  representation_ptr = zavdash::view_of_element(view);
}

// representation_init does not call this, so reading a second element into the same object without
// it would keep old values wherever the new element lacks an attribute. inherited_segment_info is
// not cleared, but seg_info_pos 0 is enough to make the applied_ accessors ignore it.
void CRepresentationType_ex::CRep_init() {
  segment_info = dash_enum::SEGMENT_INFO_NONE;
  content_type_ex = dash_enum::CONTENT_TYPE_UNDETERMINED;
  seg_info_pos = 0;
  id_exists = 0;
  bandwidth_ex = 0;
  bandwidth_exists = 0;
  timeline_flag = 0;
  width_ex = height_ex = 0;
  width_exists = height_exists = 0;
  sar_ex.clear();
  sar_exists = 0;
  list_real_duration = list_startNumber = 0;
  list_real_duration_exists = list_startNumber_exists = 0;
  rep_index = -1;
  MPD_LOG_INFO("variable init ... \n");
}

void CRepresentationType_ex::representation_init(const CRepresentationType* view, int index) {
  representationbase_init(view);
  representation_ptr = zavdash::view_of_element(view);
  if (view == nullptr) {
    MPD_LOG_ERROR("init Error, no pointer set\n");
    return;
  }
  // As a named local it is destroyed at the end of the function, also when read_representation
  // throws. It has to be declared before the read, because the segment readers are handed
  // addresses of views that are local to them.
  const zavdash::SegmentViewsForgetter<CRepresentationType_ex> forgetter(*this);
  read_representation(*this, *view, index);
}

// Width and height are filled independently: an own width of 1280 without a height, under a set of
// 1920 by 1080, becomes 1280 by 1080. A filled value counts as present from then on, so a later
// call does not replace it.
void CRepresentationType_ex::set_width_and_height(uint32_t width, uint32_t height, bool has_width,
                                                  bool has_height) {
  if (width_exists == 0 && has_width) {
    width_ex = width;
    width_exists = 1;
  }
  if (height_exists == 0 && has_height) {
    height_ex = height;
    height_exists = 1;
  }
}

// All four applied_ accessors make this same test, so the kind and the object come from the same
// level. A missing inherited object falls back to the Representation's own information even when
// seg_info_pos is not 0.
uint32_t CRepresentationType_ex::applied_segment_info() const {
  if (seg_info_pos == 0 || inherited_segment_info == nullptr) return segment_info;
  return inherited_segment_info->segment_info;
}

// The reference points into this object or into the shared inherited one, so it must not be used
// after its owner is gone or inherited_segment_info is replaced.
const CSegmentBaseType_ex& CRepresentationType_ex::applied_segment_base() const {
  if (seg_info_pos == 0 || inherited_segment_info == nullptr) return segment_base;
  return inherited_segment_info->segment_base;
}

const CSegmentListType_ex& CRepresentationType_ex::applied_segment_list() const {
  if (seg_info_pos == 0 || inherited_segment_info == nullptr) return segment_list;
  return inherited_segment_info->segment_list;
}

const CSegmentTemplateType_ex& CRepresentationType_ex::applied_segment_template() const {
  if (seg_info_pos == 0 || inherited_segment_info == nullptr) return segment_template;
  return inherited_segment_info->segment_template;
}

}  // namespace MPDSchema
