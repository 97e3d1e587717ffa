// The root of the parsed document tree: the module's own view of the MPD element. It converts the
// MPD attributes into seconds, classifies the presentation as static, dynamic, or dynamic without
// content, recognises its profiles, refuses what the module cannot play, builds the Periods with
// resolved start and duration, and decides the media container. The segment-table builder reads
// the fields directly once the parse is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mpd_parser/period.h"

namespace MPDSchema {

class CMPDtype;

class CMPDtype_ex {
 public:
  // Values of `dynamic`.
  enum : uint32_t {
    MPD_STATIC = 0,
    MPD_DYNAMIC_WITHOUT_CONTENT = 1,  // no Period, or a first Period without AdaptationSet
    MPD_DYNAMIC = 2,
  };

  CMPDtype_ex() = default;
  // Stores the element and sets every value to its default (CMPD_init); reads nothing yet.
  explicit CMPDtype_ex(CMPDtype* view);

  // Sets every value and flag to its default; the Periods and CI_Str stay.
  void CMPD_init();
  // Reads the MPD and builds the tree. `view` must live until mpd_process has run. A null view
  // is logged and changes nothing else. Refusals throw MPDSchema::all_exceptions; what was built
  // until then stays in the tree.
  void mpd_init(CMPDtype* view);
  // Decides the container and compares the total time with the Periods. Never throws.
  void mpd_process();

  // Each reads one attribute through mpd_view; 0 when it is absent, and 0 with an error line
  // without a view. Those that have a presence flag set it.
  double get_mediaPresentationDuration();
  int64_t get_availabilityStartTime();
  double get_minbufferTime();
  // Raised to the update floor when short and the MPD has a time-shift buffer.
  double get_minimumUpdatePeriod();
  int64_t get_availabilityEndTime();
  int64_t get_publishTime();
  // @maxSubsegmentDuration, else @maxSegmentDuration.
  double get_maxsubsegDuration();
  double get_timeShiftBufferDepth();
  double get_suggestedPresentationDelay();

  // 1 when a Period, AdaptationSet or Representation of the tree is addressed through its
  // SegmentTimeline, else 0.
  int32_t has_segmentTimeline() const;
  // @type is exactly "dynamic". Needs the view.
  bool is_type_dynamic() const;

  uint32_t dynamic = MPD_STATIC;
  uint32_t profile_type = 0;  // dash_enum::profile_type; 0 until recognised
  // Length of the presentation in seconds; -1.0 when there is none.
  double mpd_total_time = -1.0;
  uint32_t container = 0;  // dash_enum::container_type; 0 until mpd_process has run
  // The MPD element, only while the tree is built; null afterwards.
  CMPDtype* mpd_view = nullptr;
  std::vector<CPeriodType_ex> periods;
  double minBufferTime_ex = 0.0;
  uint8_t minBufferTime_present = 0;
  int64_t availabilityStartTime_ex = 0;  // seconds since 1970-01-01, time zone ignored
  int64_t availabilityEndTime_ex = 0;
  int64_t publishTime_ex = 0;
  uint8_t availabilityEndTime_present = 0;
  uint8_t availabilityStartTime_present = 0;
  uint8_t publishTime_present = 0;
  double minimumUpdatePeriod_ex = 0.0;
  // @minimumUpdatePeriod was present, or the update period was taken from the total time.
  uint8_t minimumUpdatePeriod_present = 0;
  std::string location;
  uint8_t location_present = 0;
  std::string mrsUrl;
  uint8_t mrsUrl_present = 0;
  uint8_t CI_present = 0;
  std::string CI_Str;  // the decoded bytes of the DVB ciAncillaryData element
  // A dynamic MPD without @minimumUpdatePeriod whose update period was taken from the total time.
  uint8_t specialDynamic = 0;
  double maxSubsegDuration_ex = 0.0;
  uint32_t cust_profile_type = 0;  // dash_enum::cust_profile_type
  double mediaPresentationDuration_ex = 0.0;
  double timeShiftBufferDepth_ex = 0.0;
  double suggestedPresentationDelay_ex = 0.0;

 private:
  bool read_total_time();
  void read_attribute_values();
  void read_children();
  void classify();
  void classify_without_update_period();
  bool last_period_has_duration() const;
  void require_static_content() const;
  void read_profiles();
  void decide_container();
  void check_total_time() const;
};

}  // namespace MPDSchema
