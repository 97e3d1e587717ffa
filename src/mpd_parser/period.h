// The document model's object for one Period: its own attributes and segment information, the
// AdaptationSets that the presentation keeps and its Preselections. The Period building of the
// MPD root (period_timing.h) completes its start and duration from the neighbouring Periods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mpd_parser/adaptation_set.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd_times.h"
#include "mpd_parser/preselection.h"
#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_inheritance.h"
#include "mpd_parser/segment_list.h"
#include "mpd_parser/segment_template.h"

namespace xmlbind {
class DateTime;
}

namespace zavdash {

// The most AdaptationSet elements that one Period may have, dropped ones included. Real Periods
// have a few dozen at most; the bound keeps a crafted MPD from building millions of objects.
inline constexpr size_t kMaxAdaptationSetsPerPeriod = 1000;

}  // namespace zavdash

namespace MPDSchema {

class CPeriodType;

class CPeriodType_ex {
 public:
  enum : int32_t {
    XLINK_NONE = -1,
    XLINK_ON_LOAD = 0,
    XLINK_ON_REQUEST = 1,  // also for an absent or unknown @xlink:actuate
  };

  CPeriodType_ex() = default;
  // Stores the element and nothing else.
  explicit CPeriodType_ex(const CPeriodType* view);

  // Reads the Period. `cust_profile_type`, `mpd_dynamic` and `avail_st` must be set first. A null
  // view is logged and changes nothing. Throws MPDSchema::all_exceptions for a Period without
  // AdaptationSet and without @xlink:href, for a Period @duration beside a SegmentTemplate that is
  // addressed through its SegmentTimeline, and when the parse's allowance of model objects is
  // spent (model_budget.h). Passes on the errors of its AdaptationSets, Preselections and segment
  // information, and the binding's errors, such as the one for an EssentialProperty of an
  // AdaptationSet without @schemeIdUri.
  void period_init(const CPeriodType* view);
  // The MPD's @availabilityStartTime, broken down as written, for a calendar-aware @start.
  void set_mpd_avail_start_time(const xmlbind::DateTime* ast);
  // The content type of the first AdaptationSet; 0 when there is none or it has none.
  dash_enum::dash_content_type get_content_type() const;
  // Completes the segment information of every Representation from its AdaptationSet and from
  // this Period. Throws as CAdaptationSetType_ex::merge_segment_info.
  void merge_segment_info();
  // This Period's segment information, as the inheritance reads an upper level.
  zavdash::SegmentLevelView segment_level() const;

  bool start_present() const { return start_time_present != 0; }
  bool duration_present() const { return duration_time_present != 0; }
  void set_start_present() { start_time_present = 1; }
  void set_duration_present() { duration_time_present = 1; }
  double get_start_time() const { return start_time; }
  double get_duration_time() const { return duration_time; }

  xmlbind::DateTimeTemp avail_st{};
  uint8_t Id_present = 0;
  std::string Id_Str;
  uint8_t CI_present = 0;
  std::string CI_Str;           // the decoded bytes of the DVB ciAncillaryData child
  double start_time = -1.0;     // seconds in the presentation; -1.0 until known
  double duration_time = -1.0;  // seconds; -1.0 until known
  uint8_t start_time_present = 0;
  uint8_t duration_time_present = 0;
  // The kind of the Period's own segment information: 0 none, 1 SegmentBase, 2 SegmentList,
  // 4 SegmentTemplate.
  uint32_t segment_info = dash_enum::SEGMENT_INFO_NONE;
  // The element, only while the Period is being built; null afterwards.
  const CPeriodType* period_ptr = nullptr;
  std::vector<CAdaptationSetType_ex> adaptation_sets;  // the kept ones, in document order
  std::vector<CPreselectionType_ex> preselections;     // in document order
  CSegmentListType_ex segment_list;
  CSegmentTemplateType_ex segment_template;
  CSegmentBaseType_ex segment_base;
  // The Period's own SegmentTemplate is addressed through its SegmentTimeline.
  uint8_t timeline_flag = 0;
  std::string xlink_href;
  int32_t xlink_actuate = XLINK_NONE;
  uint8_t xlink_present = 0;
  // The MPD is dynamic and has content.
  uint8_t mpd_dynamic = 0;
  // 1 when the duration was taken from a total time derived from the MPD's update period.
  uint32_t duration_from_total = 0;
  uint32_t cust_profile_type = dash_enum::CUST_PROFILE_NONE;

 private:
  void read_xlink(const CPeriodType& view);
  void read_timing(const CPeriodType& view);
  void read_identity(const CPeriodType& view);
  void read_segment_information(const CPeriodType& view);
  void read_adaptation_sets(const CPeriodType& view);
  bool keeps_adaptation_set(const CAdaptationSetType& set, uint32_t index) const;
  void take_start_from_segment_list(const CAdaptationSetType_ex& set);
  void read_preselections(const CPeriodType& view);
};

}  // namespace MPDSchema
