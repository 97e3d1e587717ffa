/*
 * Reads a SegmentBase element into plain values with presence flags, gives out the URL and byte
 * range of its initialisation, and merges attributes of another SegmentBase into it.
 * segmentbase_init must come first, because it stores the address of the caller's view, which the
 * getters and the merge follow later; that view has to live as long as they are used. The getters
 * read the element itself and not the stored copies. The merge writes to the element's DOM node,
 * so the values read earlier do not change with it.
 */
#include "mpd_parser/segment_base.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_parser/mpd_times.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kSegmentBaseInit;

// Writes the attribute of `other` into `node` when `other` has it; with `fill` only where the
// own element lacks it.
template <typename Own, typename Other>
void copy_attribute(xercesc::DOMNode* node, const Own& own, const Other& other, bool fill) {
  // With an own timescale of 1000 and another of 90000, fill keeps 1000 and no fill writes 90000.
  // Where the own element has none, 90000 is written either way, and an attribute missing from the
  // other element never removes an own one.
  if (!other.exists() || (fill && own.exists())) return;
  XercesTreeOperations::SetValue(node, Own::member(), other.value());
}

}  // namespace

void CSegmentBaseType_ex::segmentbase_init(const CSegmentBaseType* view) {
  segmentbase_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("No segment base pointer\n");
    return;
  }
  read_initialisation(*view);
  read_representation_index(*view);
  zavdash::read_attribute(view->timescale(), timescale_ex, timescale_exists);
  zavdash::read_attribute(view->presentationTimeOffset(), presentationTimeOffset_ex,
                          presentationTimeOffset_exists);
  zavdash::read_attribute(view->indexRange(), indexRange_ex, indexRange_exists);
  zavdash::read_attribute(view->indexRangeExact(), indexRangeExact_ex, indexRangeExact_exists);
  if (view->timeShiftBufferDepth().exists()) {
    // The duration needs converting to seconds, which read_attribute does not do, and the
    // conversion takes a pointer, hence the local object.
    xmlbind::Duration depth = view->timeShiftBufferDepth().value();
    timeShiftBufferDepth_ex = xmlbind::MPD_Times::get_duration_seconds(&depth);
    timeShiftBufferDepth_exists = 1;
  }
  MPD_LOG_INFO(
      "timescale = %u, presentationTimeOffset_ex = %llu timeShiftBufferDepth_ex = %lf "
      "indexRange_ex "
      "= %s\n",
      timescale_ex, static_cast<unsigned long long>(presentationTimeOffset_ex),
      timeShiftBufferDepth_ex, indexRange_ex.c_str());
}

// The child, its URL and its range have separate flags, because an Initialization may carry just a
// byte range, such as "0-799", that applies to the media resource itself.
void CSegmentBaseType_ex::read_initialisation(const CSegmentBaseType& view) {
  if (!view.Initialization().exists()) return;
  const CURLType initialisation = view.Initialization().first();
  init_url_source = INIT_URL_INITIALIZATION;
  Initialisation_exists = 1;
  zavdash::read_attribute(initialisation.sourceURL(), Initialisation_ex, Initialisation_url_exists);
  zavdash::read_attribute(initialisation.range(), Initialisation_byteRange_ex,
                          Initialisation_byteRange_exists);
  MPD_LOG_INFO_AS(kSegmentBaseInit, "Initialisation_ex = %s, Initialisation_byteRange_ex = %s \n",
                  Initialisation_ex.c_str(), Initialisation_byteRange_ex.c_str());
}

// Works like read_initialisation, but leaves init_url_source alone: an index does not decide where
// the initialisation comes from.
void CSegmentBaseType_ex::read_representation_index(const CSegmentBaseType& view) {
  if (!view.RepresentationIndex().exists()) return;
  const CURLType index = view.RepresentationIndex().first();
  RepresentationIndex_exists = 1;
  zavdash::read_attribute(index.sourceURL(), RepresentationIndex_ex,
                          RepresentationIndex_url_exists);
  zavdash::read_attribute(index.range(), RepresentationIndex_byteRange_ex,
                          RepresentationIndex_byteRange_exists);
  MPD_LOG_INFO_AS(kSegmentBaseInit,
                  "RepresentationIndex_ex = %s, RepresentationIndex_byteRange_ex = %s\n",
                  RepresentationIndex_ex.c_str(), RepresentationIndex_byteRange_ex.c_str());
}

// Follows segmentbase_ptr without a check, so callers must rule out null first, as both getters
// do.
bool CSegmentBaseType_ex::initialisation_is_url_source() const {
  return init_url_source == INIT_URL_INITIALIZATION && segmentbase_ptr->Initialization().exists();
}

// Selects the Initialization child as the URL source without reading its values. When there is no
// such child, the earlier choice stays.
void CSegmentBaseType_ex::segmentbase_url_init() {
  if (segmentbase_ptr == nullptr) {
    MPD_LOG_ERROR("No segment base pointer\n");
    return;
  }
  if (segmentbase_ptr->Initialization().exists()) init_url_source = INIT_URL_INITIALIZATION;
}

// An empty result covers both a missing element and an initialisation that does not come from an
// Initialization child; only the first is logged.
std::string CSegmentBaseType_ex::get_segmentbase_url() const {
  if (segmentbase_ptr == nullptr) {
    MPD_LOG_ERROR("No segment base pointer\n");
    return {};
  }
  if (!initialisation_is_url_source()) return {};
  return segmentbase_ptr->Initialization().first().sourceURL().value_or_empty();
}

// Applies the same conditions as get_segmentbase_url, so the URL and the range come from the same
// first Initialization child.
std::string CSegmentBaseType_ex::get_segmentbase_range() const {
  if (segmentbase_ptr == nullptr) {
    MPD_LOG_ERROR("No segment base pointer\n");
    return {};
  }
  if (!initialisation_is_url_source()) return {};
  return segmentbase_ptr->Initialization().first().range().value_or_empty();
}

// Merges four attributes only; Initialization, RepresentationIndex and timeShiftBufferDepth are
// not carried over. A null `other` means there is nothing to merge and passes silently, whereas a
// missing own element is logged.
void CSegmentBaseType_ex::merge_segmentbase_info(const CSegmentBaseType* other, bool fill) {
  if (segmentbase_ptr == nullptr) {
    MPD_LOG_ERROR("No segment base pointer\n");
    return;
  }
  if (other == nullptr) return;
  const CSegmentBaseType& own = *segmentbase_ptr;
  // The writes go to the node in the document, so other views of the same element see the merged
  // attributes too.
  xercesc::DOMNode* node = own.GetNode();
  copy_attribute(node, own.timescale(), other->timescale(), fill);
  copy_attribute(node, own.presentationTimeOffset(), other->presentationTimeOffset(), fill);
  copy_attribute(node, own.indexRange(), other->indexRange(), fill);
  copy_attribute(node, own.indexRangeExact(), other->indexRangeExact(), fill);
}

}  // namespace MPDSchema
