// The xlink elements of an MPD in the one order that the listing and both merges share: the
// Periods in document order; inside a Period without xlink:href its AdaptationSets, inside an
// AdaptationSet without xlink:href its SegmentLists and then its Representations' SegmentLists;
// then the Period's own SegmentLists; then its EventStreams. Nothing inside an element that
// carries xlink:href is visited. The on-load merge pairs the i-th listed element with entry i, so
// a listing and the merge that follows it must see the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <xercesc/dom/DOMElement.hpp>

#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"

namespace zavdash::xlink {

enum class XlinkKind {
  kPeriod,
  kAdaptationSet,
  kAdaptationSetSegmentList,
  kRepresentationSegmentList,
  kPeriodSegmentList,
  kEventStream,
};

// The `pos` code of an entry for an element of this kind.
uint32_t position_code(XlinkKind kind);

// One element that carries xlink:href, with the attribute values as written.
struct XlinkElement {
  XlinkKind kind;
  xercesc::DOMElement* element;
  std::string href;
  bool has_actuate;
  std::string actuate;

  // xlink:actuate is exactly "onLoad"; an absent one means on request.
  bool on_load() const;
};

// What a visit did to the element's place in the tree: `occupied` elements of its kind now stand
// where it stood (0 when it was removed), and the walk goes on after them; `stop` ends the walk.
struct VisitOutcome {
  std::size_t occupied = 1;
  bool stop = false;
};

using XlinkVisitor = std::function<VisitOutcome(const XlinkElement&)>;

// Calls `visit` for every element that carries xlink:href, in the shared order, reading each
// count again before each step so that the visitor may change the tree. Logs the counts, and with
// `log_steps` the index of each element visited. Raises what the binding raises.
void walk_xlinks(const MPDSchema::CMPDtype& mpd, bool log_steps, const XlinkVisitor& visit);

}  // namespace zavdash::xlink

// Lists the on-load xlinks of the MPD file at `mpd_path` into `entries`, writing `pos`, `actuate`
// (1) and `href` of each. `*count` is the capacity of `entries` on entry and the number written
// on return; elements past the capacity keep their xlink and are listed by a later listing. An
// element whose href does not fit an entry is not listed (the merge drops its xlink). 0 done, 1
// when the file cannot be loaded or holds no MPD element (`*count` is then left alone). The file
// is only read.
uint32_t mpeg_dash_get_xlink_onload_href(const char* mpd_path, IZAV_DASH_XLINK_ENTRY_T* entries,
                                         uint32_t* count);
