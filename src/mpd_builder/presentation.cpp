/*
 * Fills one presentation record from the MPD that a parser instance holds, reading it in two
 * forms: the DOM view for child elements and the parsed tree for times, strings and the container.
 * The entry point checks its arguments, opens the segment allowance and runs build_presentation
 * inside a catch-all. That function goes through base URLs, plain fields and periods, and a
 * failure in base URLs or periods ends the build. The DRM bits, the UTC timing source and the
 * metrics settings come last, and the last two cannot fail the build. Whatever was attached to the
 * record before a failure stays there for its owner.
 */
#include "mpd_builder/presentation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/xml_text.h"
#include "mpd_builder/base_urls.h"
#include "mpd_builder/drm_flags.h"
#include "mpd_builder/periods.h"
#include "mpd_builder/segments.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd.h"
#include "mpd_parser/mpd_parser.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kMetricsFound = 0;
constexpr uint32_t kMetricsNotFound = 1;
constexpr uint32_t kMetricsBadArgument = 4;

// Container codes of the record.
constexpr uint32_t kContainerMp4 = 0;
constexpr uint32_t kContainerTransportStream = 1;
constexpr uint32_t kContainerOther = 2;

// The UTC timing schemes that the module can use, in the order in which they
// are tried.
struct UtcTimingScheme {
  const char* uri;
  // Copied to fgHeader, so that the user of the URL knows which kind of request to make.
  uint8_t head_request;  // the time comes from the Date header of a HEAD response
};
constexpr UtcTimingScheme kUtcTimingSchemes[] = {
    {"urn:mpeg:dash:utc:http-xsdate:2014", 0}, {"urn:mpeg:dash:utc:http-head:2014", 1},
    {"urn:mpeg:dash:utc:http-head:2012", 1},   {"urn:mpeg:dash:utc:http-iso:2014", 0},
    {"urn:mpeg:dash:utc:http-ntp:2014", 0},
};

constexpr char kDvbErrorsMetrics[] = "DVBErrors";
constexpr char kDvbReportingScheme[] = "urn:dvb:dash:reporting:2014";
constexpr char kReportingEnabled[] = "1";
// Bytes in the reporting URL buffer, the terminator included, so at most 1023 bytes of URL are
// kept.
constexpr uint32_t kReportingUrlSize = 1024;

// Element children and their attributes as written in the MPD, prefix and all.
const xercesc::DOMElement* as_element(const xercesc::DOMNode* node) {
  // Child lists also hold text and comment nodes, such as the white space between elements. The
  // type check is what makes the cast below valid.
  if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return nullptr;
  return static_cast<const xercesc::DOMElement*>(node);
}

bool has_tag(const xercesc::DOMElement* element, const char* tag) {
  return xmlbind::ToUtf8(element->getTagName()) == tag;
}

// An absent attribute reads as the empty string.
std::string attribute_text(const xercesc::DOMElement* element, const char* name) {
  // The converted name is a temporary that lives until the end of this expression, long enough for
  // getAttribute to read it.
  return xmlbind::ToUtf8(element->getAttribute(xmlbind::FromUtf8(name).c_str()));
}

// Copies `text` into a fixed field of kLongTextSize bytes, cutting what does
// not fit.
void copy_long_text(char (&field)[zavdash::kLongTextSize], const std::string& text,
                    const char* too_long_line) {
  // Clearing the whole field supplies the terminator, since the copy below never reaches the last
  // byte. A text of sizeof(field) - 1 bytes fits whole; one byte more is cut and logged.
  std::memset(field, 0, sizeof(field));
  const size_t length = std::min(text.size(), sizeof(field) - 1);
  std::memcpy(field, text.data(), length);
  if (text.size() >= sizeof(field))
    MPD_LOG_ERROR_AS("mpeg_dash_create_segment_table", "%s\n", too_long_line);
}

uint64_t truncate_seconds(double value) {
  // Written as a negated comparison so that NaN gives 0 too, along with zero and negative values.
  if (!(value > 0.0)) return 0;
  // As a double the 64-bit maximum rounds up to 2^64, so every value that passes this test fits
  // the cast. For example 2.9 becomes 2, and 1e30 becomes the maximum.
  if (value >= static_cast<double>(std::numeric_limits<uint64_t>::max())) {
    return std::numeric_limits<uint64_t>::max();
  }
  return static_cast<uint64_t>(value);
}

uint32_t container_code(uint32_t tree_container) {
  switch (tree_container) {
    case dash_enum::CONTAINER_MP4:
      return kContainerMp4;
    case dash_enum::CONTAINER_MP2T:
      return kContainerTransportStream;
    default:
      return kContainerOther;
  }
}

// An absent date leaves its field as the caller zeroed it. The delay is kept in whole seconds but
// the duration in milliseconds: 1.5 s gives 1 as a delay and 1500 as a duration.
void copy_times(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype_ex& tree) {
  if (tree.availabilityEndTime_present) {
    record->u8AvailabilityEndTime = static_cast<uint64_t>(tree.availabilityEndTime_ex);
  }
  if (tree.availabilityStartTime_present) {
    record->u8AvailabilityStartTime = static_cast<uint64_t>(tree.availabilityStartTime_ex);
  }
  if (tree.publishTime_present) record->u8PublishTime = static_cast<uint64_t>(tree.publishTime_ex);
  record->u8SuggestedPresentationDelay = truncate_seconds(tree.suggestedPresentationDelay_ex);
  record->u8PresentationDurationMs = truncate_seconds(tree.mediaPresentationDuration_ex * 1000.0);
  MPD_LOG_INFO_AS("mpeg_dash_create_segment_table",
                  "mediaPresentationDuration_ex(%lf), u8PresentationDurationMs(%llu)\n",
                  tree.mediaPresentationDuration_ex,
                  static_cast<unsigned long long>(record->u8PresentationDurationMs));
}

void copy_strings(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype_ex& tree) {
  // An absent value is passed as an empty string, which leaves the field all zero.
  copy_long_text(record->au1MrsUrl, tree.mrsUrl_present ? tree.mrsUrl : std::string(),
                 "mpd mrsUrl is too long, and copy 1024 char!!!");
  copy_long_text(record->au1MpdCI, tree.CI_present ? tree.CI_Str : std::string(),
                 "mpd CIUrl is too long, and copy 1024 char!!!");
}

bool build_base_urls(IZAV_DASH_MPD_T* record, MPDSchema::CMPDtype& view) {
  record->u4BaseUrlSize = static_cast<uint32_t>(view.CountElement(MPDSchema::element::BaseURL));
  // An MPD without BaseURL is valid: the count is 0 and no array is made.
  if (record->u4BaseUrlSize == 0) return true;
  if (mpeg_dash_create_baseurl(record, &view, DASH_BASEURL_LEVEL_MPD) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_create_segment_table", "create base url failed\n");
  return false;
}

void store_utc_timing(IZAV_DASH_MPD_T* record, const UtcTimingScheme& scheme,
                      const std::string& url) {
  // The flag is set before the allocation, so only a non-null pu1UTCTimingUrl tells that a source
  // was stored. An absent value attribute gives an empty string, not null.
  record->fgHeader = scheme.head_request;
  char* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(url.size() + 1)));
  if (copy == nullptr) {
    MPD_LOG_ERROR_AS("mpeg_dash_get_utctime_url", "Malloc memory fail \n");
    return;
  }
  std::memcpy(copy, url.c_str(), url.size() + 1);
  record->pu1UTCTimingUrl = copy;
  MPD_LOG_MAIN_AS("mpeg_dash_get_utctime_url", "Find the UTC timing URL is(fgHeader=%d): %s.\n",
                  record->fgHeader, copy);
}

// The whole URI must match. The URIs in the table are distinct, so at most one entry fits and the
// table order ranks nothing; the order of the UTCTiming elements decides.
const UtcTimingScheme* known_scheme(const std::string& uri) {
  for (const UtcTimingScheme& scheme : kUtcTimingSchemes) {
    if (uri == scheme.uri) return &scheme;
  }
  return nullptr;
}

// A Reporting element that switches DVB error reporting on.
bool is_dvb_reporting(const xercesc::DOMElement* element) {
  return has_tag(element, "Reporting") &&
         attribute_text(element, "schemeIdUri") == kDvbReportingScheme &&
         attribute_text(element, "value") == kReportingEnabled;
}

uint32_t store_reporting(IZAV_DASH_MPD_T* record, const xercesc::DOMElement* reporting) {
  int32_t probability = 0;
  // The attribute names are matched with the literal "dvb:" prefix. Text that does not begin with
  // a number is only logged: the probability keeps its earlier value and the URL is still stored.
  if (std::sscanf(attribute_text(reporting, "dvb:probability").c_str(), "%d", &probability) == 1) {
    record->u4Probability = static_cast<uint32_t>(probability);
  } else {
    MPD_LOG_ERROR_AS("mpeg_dash_get_metrics_info", "sscanf error\n");
  }
  MPD_LOG_MAIN_AS("mpeg_dash_get_metrics_info", "probability is: %d.\n",
                  static_cast<int32_t>(record->u4Probability));
  // A buffer that is already attached is reused, so it must hold at least kReportingUrlSize bytes.
  if (record->pu1ReportingUrl == nullptr) {
    record->pu1ReportingUrl = static_cast<char*>(IZavDashPb_malloc(kReportingUrlSize));
    if (record->pu1ReportingUrl == nullptr) {
      MPD_LOG_ERROR_AS("mpeg_dash_get_metrics_info", "malloc memory fail \n");
      return kMetricsNotFound;
    }
  }
  const std::string url = attribute_text(reporting, "dvb:reportingUrl");
  // strncpy writes no terminator when the URL fills the buffer, hence the explicit one on the next
  // line.
  std::strncpy(record->pu1ReportingUrl, url.c_str(), kReportingUrlSize);
  record->pu1ReportingUrl[kReportingUrlSize - 1] = '\0';
  MPD_LOG_MAIN_AS("mpeg_dash_get_metrics_info", "reportingUrl is: %s.\n", record->pu1ReportingUrl);
  return kMetricsFound;
}

// The DVB Reporting child of a Metrics element, or null; only its own children
// are looked at.
const xercesc::DOMElement* dvb_reporting_of(const xercesc::DOMElement* metrics) {
  const xercesc::DOMNodeList* children = metrics->getChildNodes();
  for (XMLSize_t i = 0; i < children->getLength(); ++i) {
    const xercesc::DOMElement* child = as_element(children->item(i));
    if (child != nullptr && is_dvb_reporting(child)) return child;
  }
  return nullptr;
}

uint32_t build_presentation(IZAV_DASH_MPD_T* record, MPDParser* instance) {
  const xercesc::DOMNode* root = instance->mpd_doc->GetElementNth(MPDSchema::element::MPD, 0);
  if (root == nullptr) {
    MPD_LOG_ERROR_AS("mpeg_dash_create_segment_table", "NO mpd data in struct\n");
    return kPresentationFailed;
  }
  // The view's constructor takes a mutable node, while the document hands out a const one.
  MPDSchema::CMPDtype view(const_cast<xercesc::DOMNode*>(root));
  MPDSchema::CMPDtype_ex& tree = *instance->mpd_ex;
  if (!build_base_urls(record, view)) return kPresentationFailed;
  copy_times(record, tree);
  copy_strings(record, tree);
  record->eContainer = container_code(tree.container);
  if (mpeg_dash_setup_period(record, &view, &tree) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_create_segment_table", "setup period failed\n");
    return kPresentationFailed;
  }
  // The build collects these bits in a process-wide word, so they are copied only after the
  // periods are done; an earlier copy would miss what the periods add.
  instance->drm_type_flag = DRMType_flag;
  // Both lookups are optional. The result of the metrics lookup is dropped on purpose of the flow
  // here: an MPD without either still counts as built.
  mpeg_dash_get_utctime_url(record, view);
  mpeg_dash_get_metrics_info(record, &view);
  return kPresentationBuilt;
}

}  // namespace

uint32_t mpeg_dash_create_segment_table(IZAV_DASH_MPD_T* record, MPDParser* instance) {
  if (record == nullptr || instance == nullptr) {
    MPD_LOG_ERROR("error parameters\n");
    return kPresentationBadArgument;
  }
  // The document feeds the DOM view and mpd_ex the parsed tree; the build reads both without
  // further checks.
  if (instance->mpd_doc == nullptr || instance->mpd_ex == nullptr) {
    MPD_LOG_ERROR("error, no mpd data\n");
    return kPresentationFailed;
  }
  // All segment records of one build draw from one allowance.
  zavdash::SegmentBudget budget;
  // Declared after the budget, so it is destroyed first and the budget outlives the scope that
  // refers to it.
  const zavdash::SegmentBudgetScope budget_scope(budget);
  // Typed reads of the binding raise on malformed values; the build reports
  // them as a failure.
  try {
    return build_presentation(record, instance);
  } catch (...) {
    MPD_LOG_ERROR("mpd_parser error\n");
    return kPresentationFailed;
  }
}

void mpeg_dash_get_utctime_url(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype& view) {
  const xercesc::DOMNodeList* children = view.GetNode()->getChildNodes();
  for (XMLSize_t i = 0; i < children->getLength(); ++i) {
    const xercesc::DOMElement* child = as_element(children->item(i));
    if (child == nullptr || !has_tag(child, "UTCTiming")) continue;
    const UtcTimingScheme* scheme = known_scheme(attribute_text(child, "schemeIdUri"));
    // An unknown scheme is passed over, not an error. With a "urn:mpeg:dash:utc:direct:2014"
    // element followed by an http-head one, the second is taken and fgHeader becomes 1.
    if (scheme == nullptr) continue;
    store_utc_timing(record, *scheme, attribute_text(child, "value"));
    // Ends the search even when the URL could not be allocated; later elements are not tried.
    return;
  }
  MPD_LOG_INFO("Can not find the UTC timing URL.\n");
}

uint32_t mpeg_dash_get_metrics_info(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype* view) {
  if (view == nullptr || view->IsNull() || record == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kMetricsBadArgument;
  }
  const xercesc::DOMNodeList* children = view->GetNode()->getChildNodes();
  for (XMLSize_t i = 0; i < children->getLength(); ++i) {
    const xercesc::DOMElement* child = as_element(children->item(i));
    if (child == nullptr || !has_tag(child, "Metrics")) continue;
    // The attribute must be exactly "DVBErrors"; a longer list that contains the word does not
    // match.
    if (attribute_text(child, "metrics") != kDvbErrorsMetrics) continue;
    const xercesc::DOMElement* reporting = dvb_reporting_of(child);
    // A matching Metrics element without an enabled DVB Reporting child does not end the search,
    // so a later one can still supply it.
    if (reporting != nullptr) return store_reporting(record, reporting);
  }
  MPD_LOG_INFO("Can not find the Metrics info.\n");
  return kMetricsNotFound;
}
