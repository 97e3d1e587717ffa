/*
 * Turns the parsed Periods into a linked list of period records. For each Period,
 * mpeg_dash_setup_period allocates a record, links it, and lets fill_period run the steps in
 * order, all of them sharing one PeriodBuild. Each step reads from the document element, the
 * parser's entry or both and writes into the record. The first step to fail ends the whole build,
 * and the partly filled record stays in the list.
 */
#include "mpd_builder/periods.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_builder/adaptation_sets.h"
#include "mpd_builder/base_urls.h"
#include "mpd_builder/copy_string.h"
#include "mpd_builder/event_streams.h"
#include "mpd_builder/preselections.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd.h"
#include "runtime/log.h"

namespace {

constexpr int kPeriodsBuilt = 0;
constexpr int kPeriodFailed = 3;

constexpr uint32_t kXlinkOnLoad = 1;
constexpr uint32_t kXlinkOnRequest = 2;

constexpr int32_t kNoDefaultIndex = -1;

// The customer profile of the document model in the period record's coding.
struct ProfileCode {
  uint32_t tree;
  uint32_t period;
};
// Rows are found by value, not by position, so their order is free. The last two codes are not in
// sequence: CUST_PROFILE_DASH_IF gives 5 and CUST_PROFILE_DVB_EXT_ON_DEMAND gives 4.
constexpr ProfileCode kPeriodProfileCodes[] = {
    {dash_enum::CUST_PROFILE_HBBTV, 1},
    {dash_enum::CUST_PROFILE_DVB_DASH, 2},
    {dash_enum::CUST_PROFILE_DVB_EXT_LIVE, 3},
    {dash_enum::CUST_PROFILE_DASH_IF, 5},
    {dash_enum::CUST_PROFILE_DVB_EXT_ON_DEMAND, 4},
};

uint32_t period_profile(uint32_t tree_profile) {
  for (const ProfileCode& code : kPeriodProfileCodes) {
    if (code.tree == tree_profile) return code.period;
  }
  // A profile without a row gives 0, which no row uses.
  return 0;
}

// The period being built and what it is built from.
struct PeriodBuild {
  // Lives for one turn of the loop in mpeg_dash_setup_period and owns none of the records:
  // `record` belongs to the list, while `entry` and `tree` refer to the parser's data, which must
  // outlive it.
  IZAV_DASH_PERIOD_T* record;
  MPDSchema::CPeriodType view;
  MPDSchema::CPeriodType_ex& entry;
  const MPDSchema::CMPDtype_ex& tree;
  uint32_t index;
};

bool copy_xlink(PeriodBuild& build) {
  if (!build.entry.xlink_present) return true;
  if (mpeg_dash_copy_string(build.entry.xlink_href, &build.record->pu1XlinkHref) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "Copy href error\n");
    return false;
  }
  // Any actuate value other than XLINK_ON_LOAD is recorded as on-request.
  build.record->u4XlinkActuate =
      build.entry.xlink_actuate == MPDSchema::CPeriodType_ex::XLINK_ON_LOAD ? kXlinkOnLoad
                                                                            : kXlinkOnRequest;
  MPD_LOG_MAIN_AS("mpeg_dash_setup_period", "Period Xlink exists, Href is: %s, actuate is: %d.\n",
                  build.record->pu1XlinkHref, build.record->u4XlinkActuate);
  return true;
}

bool build_base_urls(PeriodBuild& build) {
  build.record->u4BaseUrlSize =
      static_cast<uint32_t>(build.view.CountElement(MPDSchema::element::BaseURL));
  if (build.record->u4BaseUrlSize == 0) return true;
  return mpeg_dash_create_baseurl(build.record, &build.view, DASH_BASEURL_LEVEL_PERIOD) == 0;
}

void set_times_and_identity(PeriodBuild& build) {
  IZAV_DASH_PERIOD_T* record = build.record;
  record->tCustProile = period_profile(build.tree.cust_profile_type);
  record->u8StartTimeMs = zavdash::seconds_to_rounded_ms(build.entry.get_start_time());
  record->u8DurationMs = zavdash::seconds_to_rounded_ms(build.entry.get_duration_time());
  record->u4PeriodIndex = build.index;
  // Clears the id before set_id runs. A Period of a dynamic MPD without an id relies on this,
  // since set_id then returns without writing the field.
  std::memset(record->au1PeriodId, 0, sizeof(record->au1PeriodId));
  // -1 marks that no default has been chosen; 0 could not serve, being the index of the first set.
  record->i4DefaultVideoIdx = kNoDefaultIndex;
  record->i4DefaultAudioIdx = kNoDefaultIndex;
  record->i4DefaultSubtitleIdx = kNoDefaultIndex;
  record->i4DefaultThumbnailIdx = kNoDefaultIndex;
}

// The id field holds what the application is given; the whole id is what periods are compared
// by, so that two ids that share their beginning stay apart.
bool set_id(PeriodBuild& build) {
  // The precision in `%.*s` limits how much is read, and `capacity` leaves out the byte for the
  // terminator. An id that is too long is cut and logged but does not fail the Period, because the
  // whole text is kept in pu1WholePeriodId.
  char* id = build.record->au1PeriodId;
  const size_t capacity = sizeof(build.record->au1PeriodId) - 1;
  if (build.entry.Id_present) {
    const std::string& text = build.entry.Id_Str;
    std::snprintf(id, capacity + 1, "%.*s", static_cast<int>(std::min(text.size(), capacity)),
                  text.data());
    if (text.size() > capacity) {
      MPD_LOG_ERROR_AS("mpeg_dash_setup_period",
                       "period id string is too long, and copy 32 char!!!\n");
    }
    // An empty id skips the copy and counts as success, leaving pu1WholePeriodId as it was.
    if (text.empty() || mpeg_dash_copy_string(text, &build.record->pu1WholePeriodId) == 0) {
      return true;
    }
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "Copy period id error\n");
    return false;
  }
  // In a dynamic MPD the id stays empty. A default is built from the position, and the position of
  // a Period can shift between updates when earlier ones are removed.
  if (build.tree.dynamic == MPDSchema::CMPDtype_ex::MPD_DYNAMIC) return true;
  // The index counts from 0, so a first Period without an id becomes "Def0" and the third "Def2".
  // Only the short field is set; pu1WholePeriodId is not.
  std::snprintf(id, capacity + 1, "Def%u", build.index);
  MPD_LOG_INFO_AS("mpeg_dash_setup_period",
                  "static case witch period id absent, default period str :%s\n", id);
  return true;
}

void set_content_id(PeriodBuild& build) {
  char* field = build.record->au1PeriodCI;
  const size_t capacity = sizeof(build.record->au1PeriodCI) - 1;
  // Clears the whole array, terminator included, so a Period without this text ends up with an
  // empty string. A text that is too long is cut and logged, with no full copy kept elsewhere.
  std::memset(field, 0, capacity + 1);
  if (!build.entry.CI_present) return;
  const std::string& text = build.entry.CI_Str;
  std::snprintf(field, capacity + 1, "%.*s", static_cast<int>(std::min(text.size(), capacity)),
                text.data());
  if (text.size() > capacity) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period",
                     "period CI string is too long, and copy 1024 char!!!\n");
  }
}

// Asset identifiers are only reported.
void log_asset_identifiers(PeriodBuild& build) {
  const size_t count = build.view.CountElement(MPDSchema::element::AssetIdentifier);
  MPD_LOG_INFO_AS("mpeg_dash_setup_period", "Period AssetIdentifier count is : %d ...\n",
                  static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    const MPDSchema::CDescriptorType asset = build.view.AssetIdentifier()[i];
    const int n = static_cast<int>(i);
    MPD_LOG_INFO_AS("mpeg_dash_setup_period", "[%d]AssetIdenifier scheme is : %s ...\n", n,
                    asset.schemeIdUri().value_or_empty().c_str());
    // The optional attributes are read only once exists() has confirmed them; the scheme goes
    // through value_or_empty() and is logged even when absent.
    if (asset.value().exists()) {
      MPD_LOG_INFO_AS("mpeg_dash_setup_period", "[%d]AssetIdenifier value is : %s ...\n", n,
                      asset.value().value().c_str());
    }
    if (asset.id().exists()) {
      MPD_LOG_INFO_AS("mpeg_dash_setup_period", "[%d]AssetIdenifier id is : %s ...\n", n,
                      asset.id().value().c_str());
    }
  }
}

bool build_adaptation_sets(PeriodBuild& build) {
  // The sets are counted before they are set up, and a failed count stops the step before any set
  // is built.
  if (mpeg_dash_get_adpataion_type_number(build.record, build.entry) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "get adaptationset number error\n");
    return false;
  }
  if (mpeg_dash_setup_adaptation_set(build.record, build.view, build.entry) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "setup adaptationset error\n");
    return false;
  }
  return true;
}

bool build_preselections(PeriodBuild& build) {
  if (mpeg_dash_setup_preselection(build.record, &build.view, &build.entry) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_setup_period", "setup preselection error\n");
  return false;
}

// The steps after the record is linked; each reports its own failure.
bool fill_period(PeriodBuild& build) {
  // The order matters further down: set_id needs the id field cleared by set_times_and_identity,
  // and the log line needs the times. The preselections come last and are not tried when the
  // adaptation sets fail.
  if (!copy_xlink(build) || !build_base_urls(build)) return false;
  set_times_and_identity(build);
  if (!set_id(build)) return false;
  set_content_id(build);
  MPD_LOG_INFO_AS(
      "mpeg_dash_setup_period", "index = %d start time = %llu duration = %llu tCustProile = %d\n",
      build.index, static_cast<unsigned long long>(build.record->u8StartTimeMs),
      static_cast<unsigned long long>(build.record->u8DurationMs), build.record->tCustProile);
  if (mpeg_dash_setup_event_streams(build.record, build.view) != 0) return false;
  log_asset_identifiers(build);
  return build_adaptation_sets(build) && build_preselections(build);
}

}  // namespace

namespace zavdash {

uint64_t seconds_to_rounded_ms(double seconds) {
  const double product = seconds * 1000.0;
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // 0.
  if (!(product > 0.0)) return 0;
  // The largest uint64_t becomes 2^64 as a double. Products from there on are capped, since
  // converting them to uint64_t would be undefined.
  if (product >= static_cast<double>(std::numeric_limits<uint64_t>::max())) {
    return std::numeric_limits<uint64_t>::max();
  }
  const uint64_t whole = static_cast<uint64_t>(product);
  // For 0.0625 seconds the product is 62.5, `whole` is 62 and the rest is 0.5, so the result is
  // 63; a product of 62.4 gives 62.
  return product - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace zavdash

int mpeg_dash_setup_period(IZAV_DASH_MPD_T* record, MPDSchema::CMPDtype* view,
                           MPDSchema::CMPDtype_ex* tree) {
  if (record == nullptr || view == nullptr || tree == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kPeriodFailed;
  }
  IZAV_DASH_PERIOD_T* previous = nullptr;
  for (size_t n = 0; n < tree->periods.size(); ++n) {
    IZAV_DASH_PERIOD_T* period = IZavDashPb_Table_calloc_Period();
    if (period == nullptr) {
      MPD_LOG_ERROR("error no memory\n");
      return kPeriodFailed;
    }
    // Linked at once, so that the owner releases it whatever step fails.
    if (record->ptPeriods == nullptr) record->ptPeriods = period;
    if (previous != nullptr) previous->ptNext = period;
    previous = period;
    // The element and the parser's entry are matched by position alone, so both sides must hold
    // the Periods in the same order.
    PeriodBuild build{period,
                      MPDSchema::CPeriodType(view->GetElementNth(MPDSchema::element::Period, n)),
                      tree->periods[n], *tree, static_cast<uint32_t>(n)};
    if (!fill_period(build)) return kPeriodFailed;
  }
  return kPeriodsBuilt;
}
