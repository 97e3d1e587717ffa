/*
 * Walks the xlink elements of an MPD in a fixed order and, for the listing call, copies the
 * on-load ones into a caller's array. walk_level handles one kind of child under one parent: a
 * child with a link goes to the visitor and its content is not entered, a child without one is
 * descended into where the level has a descend step. The visitor's outcome either ends the walk,
 * passed up as false through the levels, or says how far to step on. Listing is the visitor used
 * here and keeps the fill count between calls.
 */
#include "mpd_builder/xlink_listing.h"

#include <cstring>
#include <exception>
#include <xercesc/dom/DOMAttr.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/xml_text.h"
#include "mpd_parser/mpd_constants.h"
#include "runtime/log.h"

namespace zavdash::xlink {

namespace {

constexpr uint32_t kListed = 0;
constexpr uint32_t kNotListed = 1;
constexpr uint32_t kActuateOnLoad = 1;
// Position codes of the entries.
constexpr uint32_t kPositionPeriod = 1;
constexpr uint32_t kPositionAdaptationSet = 2;  // also its SegmentList
constexpr uint32_t kPositionOther = 4;          // other SegmentLists, EventStream

// One level of the walk: a kind of child and the names that its log lines give it.
struct Level {
  const xmlbind::Member& member;
  XlinkKind kind;
  const char* count_name;  // "... count is %d"
  const char* step_name;   // "... %d process"; null for a level without that line
};

const Level kPeriods{MPDSchema::element::Period, XlinkKind::kPeriod, "mpd period", "mpd period"};
const Level kAdaptationSets{MPDSchema::element::AdaptationSet, XlinkKind::kAdaptationSet,
                            "period AdaptationSet", "mpd adaptationset"};
const Level kSetSegmentLists{MPDSchema::element::SegmentList, XlinkKind::kAdaptationSetSegmentList,
                             "AdaptationSet SegmentList", "AdaptationSet SegmentList"};
const Level kRepresentationSegmentLists{MPDSchema::element::SegmentList,
                                        XlinkKind::kRepresentationSegmentList,
                                        "Representation SegmentList", nullptr};
const Level kPeriodSegmentLists{MPDSchema::element::SegmentList, XlinkKind::kPeriodSegmentList,
                                "period SegmentList", "period SegmentList"};
const Level kEventStreams{MPDSchema::element::EventStream, XlinkKind::kEventStream,
                          "period EventStream", "period EventStream"};

using Descend = std::function<bool(xercesc::DOMNode*)>;

// The flag separates an absent attribute from an empty one, since both return an empty string.
std::string attribute_text(const xercesc::DOMNode* node, const xmlbind::Member& member,
                           bool* present) {
  const xercesc::DOMAttr* found = XercesTreeOperations::FindAttribute(node, member);
  *present = found != nullptr;
  return found == nullptr ? std::string() : xmlbind::ToUtf8(found->getValue());
}

// Walks the children of one level under `parent`: a child with xlink:href goes to the visitor, a
// child without to `descend` (when given). False when the walk has to stop.
bool walk_level(const MPDSchema::TypeBase& parent, const Level& level, bool log_steps,
                const XlinkVisitor& visit, const Descend& descend) {
  MPD_LOG_INFO("%s count is %d\n", level.count_name,
               static_cast<int>(parent.CountElement(level.member)));
  // The count is read afresh each round and the index moves in the body, so the loop stays right
  // if a visitor changes the children. The outcome's occupied is added to the index: at i = 3 a
  // value of 2 goes on at 5, and 0 looks at index 3 again.
  for (std::size_t i = 0; i < parent.CountElement(level.member);) {
    xercesc::DOMNode* node = parent.GetElementNth(level.member, i);
    if (log_steps && level.step_name != nullptr)
      MPD_LOG_INFO("%s %d process\n", level.step_name, static_cast<int>(i));
    bool has_href = false;
    std::string href = attribute_text(node, MPDSchema::attribute::xlink_href, &has_href);
    // Presence decides, not content: an empty xlink:href still goes to the visitor and keeps the
    // walk out of the element.
    if (!has_href) {
      if (descend && !descend(node)) return false;
      ++i;
      continue;
    }
    XlinkElement found{
        level.kind, static_cast<xercesc::DOMElement*>(node), std::move(href), false, {}};
    found.actuate = attribute_text(node, MPDSchema::attribute::xlink_actuate, &found.has_actuate);
    const VisitOutcome outcome = visit(found);
    if (outcome.stop) return false;
    i += outcome.occupied;
  }
  return true;
}

bool walk_adaptation_set(xercesc::DOMNode* node, bool log_steps, const XlinkVisitor& visit) {
  const MPDSchema::CAdaptationSetType set(node);
  if (!walk_level(set, kSetSegmentLists, log_steps, visit, nullptr)) return false;
  const std::size_t representations = set.Representation().count();
  MPD_LOG_INFO("Representation count is %d\n", static_cast<int>(representations));
  // Representations are looped over here only to reach their SegmentLists; a link on the
  // Representation itself is not looked at.
  for (std::size_t r = 0; r < set.Representation().count(); ++r) {
    if (log_steps) MPD_LOG_INFO("Representation %d process\n", static_cast<int>(r));
    const MPDSchema::CRepresentationType representation = set.Representation()[r];
    if (!walk_level(representation, kRepresentationSegmentLists, log_steps, visit, nullptr))
      return false;
  }
  return true;
}

bool walk_period(xercesc::DOMNode* node, bool log_steps, const XlinkVisitor& visit) {
  const MPDSchema::CPeriodType period(node);
  const Descend into_set = [&](xercesc::DOMNode* set) {
    return walk_adaptation_set(set, log_steps, visit);
  };
  // The && runs the levels in order, AdaptationSets with their content first, then SegmentLists,
  // then EventStreams, and skips the rest once one asks to stop.
  return walk_level(period, kAdaptationSets, log_steps, visit, into_set) &&
         walk_level(period, kPeriodSegmentLists, log_steps, visit, nullptr) &&
         walk_level(period, kEventStreams, log_steps, visit, nullptr);
}

const char* kind_name(XlinkKind kind) {
  switch (kind) {
    case XlinkKind::kPeriod:
      return "Period";
    case XlinkKind::kAdaptationSet:
      return "AdaptationSet";
    case XlinkKind::kEventStream:
      return "EventStream";
    default:
      return "segmentList";
  }
}

// Writes each listable on-load element into the next entry until the array is full.
class Listing {
 public:
  Listing(IZAV_DASH_XLINK_ENTRY_T* entries, uint32_t capacity)
      : entries_(entries), capacity_(capacity) {}

  VisitOutcome operator()(const XlinkElement& found) {
    if (!found.on_load()) return {};
    // The >= keeps room for the terminator: a text one byte shorter than the field is the longest
    // that fits. A longer one is skipped, not cut, and takes no entry.
    if (found.href.size() >= sizeof(entries_[0].href)) {
      MPD_LOG_ERROR("xlink href of %zu bytes is too long, not listed\n", found.href.size());
      return {};
    }
    // Tested after the filters, so a full array ends the walk only at the next element that would
    // have been listed. With capacity 2 and three such elements, the third finds listed_ at 2 and
    // stops; with capacity 0 the first does, before anything is written.
    if (listed_ == capacity_) return {1, true};
    MPD_LOG_INFO("%s xlink href is: %s, xlink actuate is: %s.\n", kind_name(found.kind),
                 found.href.c_str(), found.actuate.c_str());
    IZAV_DASH_XLINK_ENTRY_T& entry = entries_[listed_++];
    entry.pos = position_code(found.kind);
    entry.actuate = kActuateOnLoad;
    std::memcpy(entry.href, found.href.c_str(), found.href.size() + 1);
    return {};
  }
  uint32_t listed() const { return listed_; }

 private:
  IZAV_DASH_XLINK_ENTRY_T* entries_;
  uint32_t capacity_;
  uint32_t listed_ = 0;
};

}  // namespace

// A Representation's SegmentList gets 4 like a Period's, while an AdaptationSet's gets 2, the code
// of the set itself.
uint32_t position_code(XlinkKind kind) {
  switch (kind) {
    case XlinkKind::kPeriod:
      return kPositionPeriod;
    case XlinkKind::kAdaptationSet:
    case XlinkKind::kAdaptationSetSegmentList:
      return kPositionAdaptationSet;
    default:
      return kPositionOther;
  }
}

// An element without xlink:actuate is not on-load, and the value has to match exactly.
bool XlinkElement::on_load() const { return has_actuate && actuate == XLINK_ACTUATE_ON_LOAD; }

void walk_xlinks(const MPDSchema::CMPDtype& mpd, bool log_steps, const XlinkVisitor& visit) {
  const Descend into_period = [&](xercesc::DOMNode* period) {
    return walk_period(period, log_steps, visit);
  };
  // The result is dropped: a visitor's stop is an early end, not a failure for the caller.
  walk_level(mpd, kPeriods, log_steps, visit, into_period);
}

}  // namespace zavdash::xlink

uint32_t mpeg_dash_get_xlink_onload_href(const char* mpd_path, IZAV_DASH_XLINK_ENTRY_T* entries,
                                         uint32_t* count) {
  MPDSchema::CMPDSchema document;
  try {
    document = MPDSchema::CMPDSchema::LoadFromFile(mpd_path);
  } catch (...) {
    DASH_LOG_ERROR("we catch LoadFromFile\n");
    return zavdash::xlink::kNotListed;
  }
  if (!document.MPD().exists()) {
    MPD_LOG_ERROR("NO mpd data in struct.\n");
    return zavdash::xlink::kNotListed;
  }
  // *count comes in as the capacity and is overwritten only after the walk ends without an
  // exception. On a failure it still holds the capacity, though some entries may already be
  // filled.
  zavdash::xlink::Listing listing(entries, *count);
  try {
    // std::ref lets the visitor update this very object; a copy would do its own counting and
    // leave listed() here at 0.
    zavdash::xlink::walk_xlinks(document.MPD().first(), false, std::ref(listing));
  } catch (const std::exception& error) {
    MPD_LOG_ERROR("xlink listing failed: %s\n", error.what());
    return zavdash::xlink::kNotListed;
  } catch (...) {
    MPD_LOG_ERROR("xlink listing failed\n");
    return zavdash::xlink::kNotListed;
  }
  *count = listing.listed();
  return zavdash::xlink::kListed;
}
