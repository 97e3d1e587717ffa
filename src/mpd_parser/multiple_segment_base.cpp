#include "mpd_parser/multiple_segment_base.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kMultiSegmentBaseInit;

[[noreturn]] void refuse_duration_with_timeline() {
  MPD_LOG_ERROR_AS(kMultiSegmentBaseInit, "duartion and time line exist same time\n");
  throw all_exceptions("duration and time line is together\n");
}

[[noreturn]] void refuse_list_with_timeline() {
  MPD_LOG_ERROR_AS(kMultiSegmentBaseInit, "segment list has timeline error\n");
  throw all_exceptions("segment list has timeline error\n");
}

}  // namespace

CMultipleSegmentBaseType_ex::CMultipleSegmentBaseType_ex(const CMultipleSegmentBaseType* view)
    : CSegmentBaseType_ex(view), multisegmentbase_ptr(view) {
  if (view != nullptr && view->SegmentTimeline().exists()) read_segment_timeline(*view);
}

// The timeline is held before it is read, so that a failing one keeps the entries read before the
// failure.
void CMultipleSegmentBaseType_ex::read_segment_timeline(const CMultipleSegmentBaseType& view) {
  // The timeline's view is local to this call: the timeline must not keep it, also on an error.
  struct ForgetView {
    CSegmentTimelineType_ex& timeline;
    ~ForgetView() { timeline.segmenttimeline_ptr = nullptr; }
  };
  const auto timeline = std::make_shared<CSegmentTimelineType_ex>();
  segment_timeline = timeline;
  const CSegmentTimelineType timeline_view = view.SegmentTimeline().first();
  const ForgetView forget{*timeline};
  timeline->set_segmenttimeline_ptr(&timeline_view);
}

const CSegmentTimelineType_ex& CMultipleSegmentBaseType_ex::get_segment_timeline() const {
  static const CSegmentTimelineType_ex kNoTimeline;
  return segment_timeline != nullptr ? *segment_timeline : kNoTimeline;
}

void CMultipleSegmentBaseType_ex::cmultisegmentbase_init(const CMultipleSegmentBaseType* view,
                                                         bool is_list) {
  multisegmentbase_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("no multisemgnetbase ptr\n");
    return;
  }
  read_timeline_and_duration(*view, is_list);
  zavdash::read_attribute(view->startNumber(), startNumber_ex, startNumber_exists);
  MPD_LOG_INFO("duration_ex = %d, startNumber = %d\n", static_cast<int>(duration_ex),
               static_cast<int>(startNumber_ex));
  read_bitstream_switching(*view);
  segmentbase_init(view);
  MPD_LOG_INFO("BitstreamSwitching_ex = %s BitstreamSwitching_byteRange_ex = %s\n",
               BitstreamSwitching_ex.c_str(), BitstreamSwitching_byteRange_ex.c_str());
}

// Segments are addressed either by @duration or by a SegmentTimeline, never by both; a
// SegmentList addresses them by its SegmentURL children only.
void CMultipleSegmentBaseType_ex::read_timeline_and_duration(const CMultipleSegmentBaseType& view,
                                                             bool is_list) {
  if (view.SegmentTimeline().exists()) {
    read_segment_timeline(view);
    segmenttimeline_exists = 1;
  }
  if (zavdash::read_attribute(view.duration(), duration_ex, duration_exists)) {
    if (segmenttimeline_exists != 0) refuse_duration_with_timeline();
  } else if (segmenttimeline_exists != 0) {
    if (duration_exists != 0) refuse_duration_with_timeline();
    if (is_list) refuse_list_with_timeline();
  }
}

void CMultipleSegmentBaseType_ex::read_bitstream_switching(const CMultipleSegmentBaseType& view) {
  if (!view.BitstreamSwitching().exists()) return;
  const CURLType switching = view.BitstreamSwitching().first();
  BitstreamSwitching_exists = 1;
  uint8_t url_present = 0;  // the URL has no flag of its own
  zavdash::read_attribute(switching.sourceURL(), BitstreamSwitching_ex, url_present);
  zavdash::read_attribute(switching.range(), BitstreamSwitching_byteRange_ex,
                          BitstreamSwitching_byteRange_exists);
}

}  // namespace MPDSchema
