/*
 * Turns the MPD element into plain values in two passes: mpd_init reads, classifies and builds the
 * Periods, then mpd_process picks the container from them. The steps of mpd_init depend on their
 * order. The total time comes first because classification may reuse it as the update period, and
 * the profiles come after classification because they can still turn a dynamic presentation into a
 * static one. The Periods are built last, from settled values. Refusals leave mpd_init as
 * exceptions, whereas mpd_process logs and swallows whatever is thrown.
 */
#include "mpd_parser/mpd.h"

#include <string>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/mpd_times.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/period_timing.h"
#include "mpd_parser/profiles.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kMpdInit;
using zavdash::kMpdProcess;

// A live MPD with a time-shift buffer is fetched again no more often than this; a shorter update
// period would refresh faster than the television can follow.
constexpr double kUpdatePeriodFloorSeconds = 10.0;
// A dynamic MPD without a presentation duration is taken to last this much beyond its update
// period.
constexpr double kTotalBeyondUpdateSeconds = 300.0;

constexpr char kTypeDynamic[] = "dynamic";

// An absent attribute and a duration of zero both give 0.0, so callers that must tell them apart
// test exists() themselves. The value is copied into a local because the conversion takes a
// pointer.
template <typename Attribute>
double duration_seconds(const Attribute& attribute) {
  if (!attribute.exists()) return 0.0;
  xmlbind::Duration duration = attribute.value();
  return xmlbind::MPD_Times::get_duration_seconds(&duration);
}

// Raises `present` when the attribute exists but never clears it; an absent attribute leaves the
// flag as it was.
template <typename Attribute>
int64_t date_seconds(const Attribute& attribute, uint8_t& present) {
  if (!attribute.exists()) return 0;
  present = 1;
  xmlbind::DateTime date = attribute.value();
  return xmlbind::MPD_Times::get_daytime_seconds(&date);
}

// `operation` is the caller's own name, so the error line points to the getter that was called and
// not to this helper.
bool has_view(const CMPDtype* view, const char* operation) {
  if (view != nullptr) return true;
  MPD_LOG_ERROR_AS(operation, "no mpd pointer\n");
  return false;
}

// Serves decide_container as the fallback. A profile_type still at 0, or one not listed here,
// gives the undetermined container.
dash_enum::container_type container_of_profile(uint32_t profile_type) {
  switch (profile_type) {
    case dash_enum::PROFILE_TYPE_ISO_MAIN:
    case dash_enum::PROFILE_TYPE_ISO_ON_DEMAND:
    case dash_enum::PROFILE_TYPE_ISO_LIVE:
      return dash_enum::CONTAINER_MP4;
    case dash_enum::PROFILE_TYPE_MP2T_MAIN:
    case dash_enum::PROFILE_TYPE_MP2T_SIMPLE:
      return dash_enum::CONTAINER_MP2T;
    default:
      return dash_enum::CONTAINER_UNDETERMINED;
  }
}

}  // namespace

CMPDtype_ex::CMPDtype_ex(CMPDtype* view) {
  MPD_LOG_INFO("\n");
  CMPD_init();
  // Must follow CMPD_init, which sets mpd_view to null.
  mpd_view = view;
}

void CMPDtype_ex::CMPD_init() {
  dynamic = MPD_STATIC;
  profile_type = 0;
  mpd_total_time = -1.0;
  container = 0;
  mpd_view = nullptr;
  minBufferTime_ex = 0.0;
  minBufferTime_present = 0;
  availabilityStartTime_ex = availabilityEndTime_ex = publishTime_ex = 0;
  availabilityEndTime_present = availabilityStartTime_present = publishTime_present = 0;
  minimumUpdatePeriod_ex = 0.0;
  minimumUpdatePeriod_present = 0;
  location.clear();
  location_present = 0;
  mrsUrl.clear();
  mrsUrl_present = 0;
  CI_present = 0;
  specialDynamic = 0;
  maxSubsegDuration_ex = 0.0;
  cust_profile_type = 0;
  mediaPresentationDuration_ex = timeShiftBufferDepth_ex = suggestedPresentationDelay_ex = 0.0;
}

// Expects the presence flags at their defaults, because the reading steps raise them and do not
// lower them.
void CMPDtype_ex::mpd_init(CMPDtype* view) {
  mpd_view = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("mpd init no pointer\n");
    return;
  }
  // Kept for build_periods: mpd_total_time alone does not show whether it was announced or derived
  // from the update period.
  const bool total_from_update_period = read_total_time();
  read_attribute_values();
  read_children();
  // Must follow read_attribute_values, which would otherwise overwrite a derived update period
  // with the 0.0 of the absent attribute.
  classify();
  require_static_content();
  read_profiles();
  MPD_LOG_MAIN("profile_type = %d, cust_profile_type = %d, dynamic = %d\n", profile_type,
               cust_profile_type, dynamic);
  // Without content there is nothing to build; mpd_process returns early on the same code, so the
  // container stays 0.
  if (dynamic == MPD_DYNAMIC_WITHOUT_CONTENT) return;
  zavdash::build_periods(*this, total_from_update_period);
}

bool CMPDtype_ex::is_type_dynamic() const {
  return mpd_view->type().exists() && mpd_view->type().value() == kTypeDynamic;
}

// Returns whether the total time was derived from the update period.
bool CMPDtype_ex::read_total_time() {
  // Stays -1.0, meaning no total time, unless a usable length is found below. An announced
  // duration of zero also counts as none.
  mpd_total_time = -1.0;
  if (mpd_view->mediaPresentationDuration().exists()) {
    const double seconds = get_mediaPresentationDuration();
    if (seconds != 0.0) mpd_total_time = seconds;
    return false;
  }
  // A static MPD is refused without the attribute, even when its Periods carry durations of their
  // own.
  if (!is_type_dynamic()) {
    MPD_LOG_ERROR_AS(kMpdInit, "static no mediaPresentationDuration, mpd file format error \n");
    throw all_exceptions("static no mediaPresentationDuration, mpd file format error \n");
  }
  if (!mpd_view->minimumUpdatePeriod().exists()) return false;
  // Uses the already raised update period: with a time-shift buffer, an announced 2 s counts as 10
  // s and the total becomes 310 s; without the buffer it is 302 s.
  const double total = get_minimumUpdatePeriod() + kTotalBeyondUpdateSeconds;
  if (total != 0.0) mpd_total_time = total;
  MPD_LOG_MAIN_AS(kMpdInit, "dynamic mpd, change total time to minimumUpdatePeriod(%lf)\n",
                  mpd_total_time);
  return true;
}

void CMPDtype_ex::read_attribute_values() {
  minimumUpdatePeriod_ex = get_minimumUpdatePeriod();
  minBufferTime_ex = get_minbufferTime();
  availabilityEndTime_ex = get_availabilityEndTime();
  availabilityStartTime_ex = get_availabilityStartTime();
  publishTime_ex = get_publishTime();
  maxSubsegDuration_ex = get_maxsubsegDuration();
  timeShiftBufferDepth_ex = get_timeShiftBufferDepth();
  suggestedPresentationDelay_ex = get_suggestedPresentationDelay();
  mediaPresentationDuration_ex = get_mediaPresentationDuration();
  // The update period may not outlast the presentation: a dynamic MPD of 8 s with an update period
  // of 30 s gets 8 s. The exists() test matters because an absent duration reads as 0.0 and would
  // cut the period to zero. This cap comes after the floor in get_minimumUpdatePeriod, so the
  // result can lie below 10 s.
  if (mediaPresentationDuration_ex < minimumUpdatePeriod_ex && is_type_dynamic() &&
      mpd_view->mediaPresentationDuration().exists())
    minimumUpdatePeriod_ex = mediaPresentationDuration_ex;
}

// Only the first element of each kind is used; further Location, mrsUrl or ciAncillaryData
// elements are ignored.
void CMPDtype_ex::read_children() {
  const auto locations = mpd_view->Location();
  if (locations.exists()) {
    location = locations.first().text();
    location_present = 1;
  }
  const auto reporting = mpd_view->mrsUrl();
  if (reporting.exists()) {
    mrsUrl = reporting.first().text();
    mrsUrl_present = 1;
    MPD_LOG_INFO_AS(kMpdInit, "mrsUrl = %s\n", mrsUrl.c_str());
  }
  const auto ancillary = mpd_view->ciAncillaryData();
  if (ancillary.exists()) {
    CI_present = 1;
    CI_Str += ancillary.first().bytes();
    MPD_LOG_INFO_AS(kMpdInit, "CI_Str = %s\n", CI_Str.c_str());
  }
  MPD_LOG_INFO_AS(kMpdInit, "location = %s\n", location.c_str());
}

void CMPDtype_ex::classify() {
  dynamic = MPD_STATIC;
  if (!is_type_dynamic()) return;
  // With an update period, an MPD may arrive empty and be filled by a later update. Only the first
  // Period decides: if it has no AdaptationSet, the MPD counts as without content even when a
  // later Period has one.
  if (mpd_view->minimumUpdatePeriod().exists()) {
    const auto periods_of_view = mpd_view->Period();
    bool has_content = false;
    if (periods_of_view.exists()) {
      const CPeriodType first = periods_of_view.first();
      has_content = first.AdaptationSet().exists();
    }
    dynamic = has_content ? MPD_DYNAMIC : MPD_DYNAMIC_WITHOUT_CONTENT;
    return;
  }
  classify_without_update_period();
}

// A dynamic MPD that announces no update period is updated once its total time has passed.
void CMPDtype_ex::classify_without_update_period() {
  // The end of the presentation must be known from somewhere: either the MPD has a duration or its
  // last Period does. With neither, the MPD is refused.
  if (mpd_view->mediaPresentationDuration().exists()) {
    MPD_LOG_MAIN_AS(kMpdInit,
                    "miniupdateperiod is not exist, but mediaPresentationDuration exist, change "
                    "miniupdatetime to %lf \n",
                    mpd_total_time);
  } else if (!last_period_has_duration()) {
    throw all_exceptions("mediaPresentationDuration & minimumUpdatePeriod not exist \n");
  }
  dynamic = MPD_DYNAMIC;
  specialDynamic = 1;
  // Raised although the attribute is absent, so that the derived period below counts as present.
  minimumUpdatePeriod_present = 1;
  // Takes the place of the 0.0 read for the absent attribute; a presentation of 120 s gets an
  // update period of 120 s.
  minimumUpdatePeriod_ex = mpd_total_time;
}

bool CMPDtype_ex::last_period_has_duration() const {
  const auto periods_of_view = mpd_view->Period();
  const size_t count = periods_of_view.count();
  // Without this test, count - 1 would wrap around for an MPD that has no Period.
  if (count == 0) return false;
  const CPeriodType last = periods_of_view[count - 1];
  return last.duration().exists();
}

// Applies to presentations that classify found static. Both refusals throw the same text; the log
// line tells a missing Period from a first Period without AdaptationSet.
void CMPDtype_ex::require_static_content() const {
  if (dynamic != MPD_STATIC) return;
  const auto periods_of_view = mpd_view->Period();
  if (!periods_of_view.exists()) {
    MPD_LOG_ERROR_AS(kMpdInit, "no period in mpd\n");
    throw all_exceptions("empty static mpd\n");
  }
  const CPeriodType first = periods_of_view.first();
  if (!first.AdaptationSet().exists()) {
    MPD_LOG_ERROR_AS(kMpdInit, "empty mpd no adaptation set\n");
    throw all_exceptions("empty static mpd\n");
  }
}

// An on-demand presentation announced as dynamic is played as static once it has content.
void CMPDtype_ex::read_profiles() {
  if (!mpd_view->profiles().exists()) {
    MPD_LOG_ERROR_AS(kMpdInit, "no profile defined\n");
    throw all_exceptions("set_mpd_profile_type mpd profile undefined");
  }
  const std::string profiles = mpd_view->profiles().value();
  MPD_LOG_MAIN_AS(kMpdInit, "mpd profile: %s\n", profiles.c_str());
  const zavdash::RecognisedProfiles recognised = zavdash::recognise_mpd_profiles(profiles);
  profile_type = recognised.profile_type;
  cust_profile_type = recognised.cust_profile_type;
  // The remaining steps concern only a dynamic MPD whose recognised profile is on-demand; all
  // others keep the code that classify gave them.
  if (dynamic == MPD_STATIC || profile_type != dash_enum::PROFILE_TYPE_ISO_ON_DEMAND) return;
  // Playing as static means no later update would bring the content, so an empty MPD is refused
  // here.
  if (dynamic == MPD_DYNAMIC_WITHOUT_CONTENT) {
    MPD_LOG_ERROR_AS(kMpdInit, "profile and type is not ok\n");
    throw all_exceptions("profile is on-demand, type is static error\n");
  }
  dynamic = MPD_STATIC;
}

// Runs after mpd_init, since it works on the built Periods. An exception ends it with a log line,
// and `container` keeps the value it had reached.
void CMPDtype_ex::mpd_process() {
  try {
    if (!has_view(mpd_view, __func__) || dynamic == MPD_DYNAMIC_WITHOUT_CONTENT) return;
    decide_container();
    check_total_time();
  } catch (...) {
    MPD_LOG_ERROR("MPD Process Error, we catch the exception \n");
  }
}

// The first Period whose content type names a container decides; the profile is the fallback.
void CMPDtype_ex::decide_container() {
  container = dash_enum::CONTAINER_UNDETERMINED;
  // Each pass overwrites `container`, so a Period with an unknown content type is skipped and the
  // next one is asked. When no Period decides, or there are none, the value is undetermined after
  // the loop and the profile is used.
  for (const CPeriodType_ex& period : periods) {
    container = dash_static::dash_handle::get_container_by_content_type(period.get_content_type());
    if (container != dash_enum::CONTAINER_UNDETERMINED) break;
  }
  MPD_LOG_INFO_AS(kMpdProcess, "container found %d\n", container);
  if (container == dash_enum::CONTAINER_UNDETERMINED)
    container = container_of_profile(profile_type);
  MPD_LOG_INFO_AS(kMpdProcess, "container = %d\n", container);
}

// Only reported: the Periods keep the times they were given.
void CMPDtype_ex::check_total_time() const {
  // Compares the end of each Period with the total and stops at the first that lies beyond it: a
  // Period starting at 40 s and lasting 30 s ends at 70 s, which exceeds a total of 60 s. A total
  // of -1.0 is exceeded by any Period ending at 0 or later.
  for (size_t i = 0; i < periods.size(); ++i) {
    const CPeriodType_ex& period = periods[i];
    if (mpd_total_time < period.get_start_time() + period.get_duration_time()) {
      MPD_LOG_MAIN_AS(kMpdProcess,
                      "CAUTION !!! -- mpd total time is not match with the sum of period ....\n");
      MPD_LOG_INFO_AS(kMpdProcess, "mpd_total_time = %f\n", mpd_total_time);
      MPD_LOG_INFO_AS(kMpdProcess, "period[%d] duration = %f\n", static_cast<int>(i),
                      period.get_duration_time());
      return;
    }
    MPD_LOG_INFO_AS(kMpdProcess, "period[%d] duration = %f\n", static_cast<int>(i),
                    period.get_duration_time());
  }
}

double CMPDtype_ex::get_mediaPresentationDuration() {
  return has_view(mpd_view, __func__) ? duration_seconds(mpd_view->mediaPresentationDuration())
                                      : 0.0;
}

int64_t CMPDtype_ex::get_availabilityStartTime() {
  if (!has_view(mpd_view, __func__)) return 0;
  return date_seconds(mpd_view->availabilityStartTime(), availabilityStartTime_present);
}

double CMPDtype_ex::get_minbufferTime() {
  if (!has_view(mpd_view, __func__)) return 0.0;
  // The flag is set here because duration_seconds does not report presence.
  if (mpd_view->minBufferTime().exists()) minBufferTime_present = 1;
  return duration_seconds(mpd_view->minBufferTime());
}

// Both read_total_time and read_attribute_values call this, so the total time and the stored
// period start from the same raised value.
double CMPDtype_ex::get_minimumUpdatePeriod() {
  if (!has_view(mpd_view, __func__) || !mpd_view->minimumUpdatePeriod().exists()) return 0.0;
  minimumUpdatePeriod_present = 1;
  const double seconds = duration_seconds(mpd_view->minimumUpdatePeriod());
  // The floor applies only with a time-shift buffer: 2 s becomes 10 s with one and stays 2 s
  // without. A period of zero is raised likewise.
  if (seconds >= kUpdatePeriodFloorSeconds || !mpd_view->timeShiftBufferDepth().exists())
    return seconds;
  MPD_LOG_ERROR("miniupdate time is to short, change to timeshiftbuffer time %f\n",
                kUpdatePeriodFloorSeconds);
  return kUpdatePeriodFloorSeconds;
}

int64_t CMPDtype_ex::get_availabilityEndTime() {
  if (!has_view(mpd_view, __func__)) return 0;
  return date_seconds(mpd_view->availabilityEndTime(), availabilityEndTime_present);
}

int64_t CMPDtype_ex::get_publishTime() {
  if (!has_view(mpd_view, __func__)) return 0;
  return date_seconds(mpd_view->publishTime(), publishTime_present);
}

double CMPDtype_ex::get_maxsubsegDuration() {
  if (!has_view(mpd_view, __func__)) return 0.0;
  // Presence decides, not the value: a subsegment duration of zero still takes precedence over the
  // segment duration.
  if (mpd_view->maxSubsegmentDuration().exists())
    return duration_seconds(mpd_view->maxSubsegmentDuration());
  return duration_seconds(mpd_view->maxSegmentDuration());
}

// A result of 0.0 does not show whether a buffer was announced, which is why
// get_minimumUpdatePeriod asks the attribute itself.
double CMPDtype_ex::get_timeShiftBufferDepth() {
  return has_view(mpd_view, __func__) ? duration_seconds(mpd_view->timeShiftBufferDepth()) : 0.0;
}

double CMPDtype_ex::get_suggestedPresentationDelay() {
  return has_view(mpd_view, __func__) ? duration_seconds(mpd_view->suggestedPresentationDelay())
                                      : 0.0;
}

}  // namespace MPDSchema
