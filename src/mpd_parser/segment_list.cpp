#include "mpd_parser/segment_list.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/mpd_constants.h"
#include "runtime/log.h"

namespace MPDSchema {

CSegmentListType_ex::CSegmentListType_ex(const CSegmentListType* view)
    : CMultipleSegmentBaseType_ex(view), segmentlist_ptr(view) {}

void CSegmentListType_ex::set_segmentlist_ptr(const CSegmentListType* view) {
  segmentbase_ptr = view;
  multisegmentbase_ptr = view;
  segmentlist_ptr = view;
  CSegmentListType_init(view);
}

void CSegmentListType_ex::CSegmentListType_init(const CSegmentListType* view) {
  segmentlist_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("no segment list pointer\n");
    return;
  }
  if (view->xlink_href().exists()) {
    xlink_href = view->xlink_href().value();
    xlink_present = 1;
    // An absent @xlink:actuate reads as an empty text: the element is fetched on request.
    const std::string actuate = view->xlink_actuate().value_or_empty();
    xlink_actuate = actuate == XLINK_ACTUATE_ON_LOAD ? XLINK_ON_LOAD : XLINK_ON_REQUEST;
    if (xlink_actuate == XLINK_ON_REQUEST && actuate != XLINK_ACTUATE_ON_REQUEST) {
      MPD_LOG_MAIN("SegmentList xlink actuate type is not exist, default onRequest.\n");
    }
    MPD_LOG_MAIN("SegmentList xlink href is: %s, xlink actuate is: %d.\n", xlink_href.c_str(),
                 static_cast<int>(xlink_actuate));
  }
  cmultisegmentbase_init(view, true);
}

}  // namespace MPDSchema
