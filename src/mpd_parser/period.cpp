/*
 * Turns one Period element of the XML binding into its model object. period_init runs the readers
 * in an order that matters: the link is read before the AdaptationSets, because only a linked
 * Period may lack them, and the AdaptationSets may replace the start that the timing reader found.
 * The filters decide per AdaptationSet whether an object is built at all. merge_segment_info is a
 * separate, later step that passes the Period's segment information down to the AdaptationSets
 * kept.
 */
#include "mpd_parser/period.h"

#include <string>
#include <utility>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/model_budget.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/profiles.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kPeriodInit;

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// An AdaptationSet whose @codecs holds this marks content that the television must not play.
constexpr char kRefusedCodecMarker[] = "xxx";

template <typename Attribute>
double duration_seconds(const Attribute& attribute) {
  // The conversion takes a pointer, so the value needs a named local.
  xmlbind::Duration duration = attribute.value();
  return xmlbind::MPD_Times::get_duration_seconds(&duration);
}

// The marker is searched as a case-sensitive substring of the whole attribute, so one hit anywhere
// in a codec list drops the complete AdaptationSet. Without @codecs there is nothing to refuse.
bool has_refused_codec(const CAdaptationSetType& set, uint32_t index) {
  if (!set.codecs().exists()) return false;
  const std::string codecs = set.codecs().value();
  MPD_LOG_INFO_AS(kPeriodInit, "check the codecs of the AdaptationSet\n");
  MPD_LOG_INFO_AS(kPeriodInit, "AdaptationSet[%u] has codec %s.\n", index, codecs.c_str());
  if (!contains(codecs, kRefusedCodecMarker)) return false;
  MPD_LOG_MAIN_AS(kPeriodInit, "remove AdaptationSet[%u] which has codec %s.\n", index,
                  codecs.c_str());
  return true;
}

// An EssentialProperty without @schemeIdUri, which the schema requires, raises the binding's
// missing-attribute error, as on a Representation.
bool has_undefined_hbbtv_property(const CAdaptationSetType& set, uint32_t index) {
  for (const CPropertyDescriptorType property : set.EssentialProperty()) {
    const std::string scheme = property.schemeIdUri().value();
    // A different scheme does not end the search, so the refused one is found at any position
    // among the properties.
    if (scheme != SCHEME_HBBTV_UNDEFINED) continue;
    MPD_LOG_MAIN_AS(kPeriodInit, "remove AdaptationSet[%u] which has schemeIdUri %s.\n", index,
                    scheme.c_str());
    return true;
  }
  return false;
}

}  // namespace

CPeriodType_ex::CPeriodType_ex(const CPeriodType* view) : period_ptr(view) { MPD_LOG_INFO("\n"); }

// Expects a fresh object: the start and duration flags are not reset, and AdaptationSets,
// Preselections and CI_Str are appended to, so a second call would add to the result of the first.
void CPeriodType_ex::period_init(const CPeriodType* view) {
  period_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("period init No pointer\n");
    return;
  }
  read_xlink(*view);
  read_timing(*view);
  read_identity(*view);
  read_segment_information(*view);
  read_adaptation_sets(*view);
  read_preselections(*view);
  // Comes last because the readers above fill both flags. timeline_flag can only be raised by a
  // SegmentTemplate, so a Period with a SegmentBase or a SegmentList passes with any @duration.
  if (timeline_flag != 0 && duration_time_present != 0) {
    MPD_LOG_INFO("@duration attribute and element Timeline are exist !!! \n");
    throw all_exceptions("duration attribute and element Timeline are exist !!!\n");
  }
}

// Without @xlink:actuate, or with a value other than onLoad, the Period is fetched on request.
void CPeriodType_ex::read_xlink(const CPeriodType& view) {
  // An @xlink:actuate without @xlink:href is not looked at, and xlink_actuate stays XLINK_NONE.
  if (!zavdash::read_attribute(view.xlink_href(), xlink_href, xlink_present)) return;
  const std::string actuate = view.xlink_actuate().value_or_empty();
  if (actuate == XLINK_ACTUATE_ON_LOAD) {
    xlink_actuate = XLINK_ON_LOAD;
  } else {
    xlink_actuate = XLINK_ON_REQUEST;
    if (actuate != XLINK_ACTUATE_ON_REQUEST)
      MPD_LOG_MAIN_AS(kPeriodInit, "Period xlink actuate type is not exist, default onRequest.\n");
  }
  MPD_LOG_MAIN_AS(kPeriodInit, "Period xlink href is: %s, xlink actuate is: %d.\n",
                  xlink_href.c_str(), xlink_actuate);
}

// @duration is read before @start. In a dynamic presentation @start counts from the
// availability start, so that months and years take their real calendar length.
void CPeriodType_ex::read_timing(const CPeriodType& view) {
  if (view.duration().exists()) {
    duration_time = duration_seconds(view.duration());
    MPD_LOG_INFO_AS(kPeriodInit, "duration_time = %lf\n", duration_time);
    duration_time_present = 1;
  }
  if (!view.start().exists()) return;
  // The dynamic branch reads avail_st, so set_mpd_avail_start_time has to run before period_init.
  xmlbind::Duration start = view.start().value();
  start_time = mpd_dynamic != 0
                   ? xmlbind::MPD_Times::get_duration_seconds_for_start(&start, &avail_st)
                   : xmlbind::MPD_Times::get_duration_seconds(&start);
  MPD_LOG_INFO_AS(kPeriodInit, "start_time = %lf\n", start_time);
  start_time_present = 1;
}

void CPeriodType_ex::read_identity(const CPeriodType& view) {
  if (zavdash::read_attribute(view.id(), Id_Str, Id_present))
    MPD_LOG_INFO_AS(kPeriodInit, "Id_Str = %s\n", Id_Str.c_str());
  const auto ancillary = view.ciAncillaryData();
  if (!ancillary.exists()) return;
  CI_present = 1;
  // Only the first ciAncillaryData child is used; further ones are ignored.
  CI_Str += ancillary.first().bytes();
  MPD_LOG_INFO_AS(kPeriodInit, "CI_Str = %s\n", CI_Str.c_str());
}

void CPeriodType_ex::read_segment_information(const CPeriodType& view) {
  segment_info = dash_static::dash_handle::get_segment_info_type(
      view.SegmentBase().exists(), view.SegmentList().exists(), view.SegmentTemplate().exists());
  MPD_LOG_INFO_AS(kPeriodInit, "segment_info = %d\n", segment_info);
  // Each branch hands the address of a block-local view to a segment object, so that address must
  // not be used once the branch has ended. The forgetter is declared outside the branches and is
  // destroyed after them on every way out, a throw included.
  const zavdash::SegmentViewsForgetter<CPeriodType_ex> forgetter(*this);
  if (segment_info == dash_enum::SEGMENT_INFO_BASE) {
    const CSegmentBaseType base = view.SegmentBase().first();
    segment_base.segmentbase_init(&base);
  } else if (segment_info == dash_enum::SEGMENT_INFO_LIST) {
    const CSegmentListType list = view.SegmentList().first();
    segment_list.set_segmentlist_ptr(&list);
  } else if (segment_info == dash_enum::SEGMENT_INFO_TEMPLATE) {
    const CSegmentTemplateType segment = view.SegmentTemplate().first();
    segment_template.set_segmenttemplate_ptr(&segment);
    timeline_flag = zavdash::read_timeline_flag(segment_template, kPeriodInit);
  }
}

void CPeriodType_ex::read_adaptation_sets(const CPeriodType& view) {
  const auto sets = view.AdaptationSet();
  if (!sets.exists()) {
    MPD_LOG_ERROR_AS(kPeriodInit, "empty MPD init\n");
    // xlink_present comes from read_xlink, which has already run. A linked Period is kept with an
    // empty adaptation_sets.
    if (xlink_present == 0) throw all_exceptions("empty MPD no need to init\n");
    return;
  }
  const size_t count = sets.count();
  // Tested before the reserve, so a refused count costs no memory here: 1000 elements pass, 1001
  // are refused.
  if (count > zavdash::kMaxAdaptationSetsPerPeriod) {
    MPD_LOG_ERROR_AS(kPeriodInit, "Period has %zu AdaptationSets, more than %zu\n", count,
                     zavdash::kMaxAdaptationSetsPerPeriod);
    throw all_exceptions("too many AdaptationSets in a Period\n");
  }
  adaptation_sets.reserve(count);
  uint32_t index = 0;
  for (const CAdaptationSetType set : sets) {
    // The index advances for dropped elements too, so the logs give the position in the document,
    // not in adaptation_sets. If element 0 is dropped, element 1 is logged as 1 but stored at 0.
    if (keeps_adaptation_set(set, index++)) {
      // Charged before the object is built and only for a kept AdaptationSet; dropped ones count
      // towards the limit above but not here.
      zavdash::take_model_object("AdaptationSet", kPeriodInit);
      CAdaptationSetType_ex built;
      built.cust_profile_type = cust_profile_type;
      built.AdaptationSet_init(&set, AdaptationSetContext{cust_profile_type});
      adaptation_sets.push_back(std::move(built));
      take_start_from_segment_list(adaptation_sets.back());
    }
  }
}

// The filters by customer profile, by codec and by an EssentialProperty scheme, in this order.
bool CPeriodType_ex::keeps_adaptation_set(const CAdaptationSetType& set, uint32_t index) const {
  // An AdaptationSet without @profiles skips this filter and is judged by the other two.
  if (set.profiles().exists()) {
    const std::string profiles = set.profiles().value();
    MPD_LOG_MAIN_AS(kPeriodInit, "setup adaptation profile: %s \n", profiles.c_str());
    if (!zavdash::period_keeps_adaptation_set(cust_profile_type, profiles)) return false;
  }
  // The property test runs last, so its missing-attribute error cannot arise for an AdaptationSet
  // that the profile or codec filter has already dropped.
  return !has_refused_codec(set, index) && !has_undefined_hbbtv_property(set, index);
}

// An HbbTV live Period whose Representation lists its segments with a duration and a start
// number starts where that numbering puts it; the last such AdaptationSet decides.
void CPeriodType_ex::take_start_from_segment_list(const CAdaptationSetType_ex& set) {
  if (mpd_dynamic != 0 && cust_profile_type == dash_enum::CUST_PROFILE_HBBTV) {
    for (const CRepresentationType_ex& representation : set.representations) {
      if (representation.list_real_duration_exists == 0 ||
          representation.list_startNumber_exists == 0)
        continue;
      MPD_LOG_INFO_AS(kPeriodInit,
                      "dynamic case -- segment_list has duration and starttime, compute the real "
                      "starttime for this period ... \n");
      start_time_present = 1;
      // Replaces a start read from @start. A list_real_duration of 10 and a list_startNumber of
      // 150 give 1500.0; the first factor is widened so that the product is formed in 64 bits.
      start_time = static_cast<double>(uint64_t{representation.list_real_duration} *
                                       representation.list_startNumber);
      MPD_LOG_MAIN_AS(kPeriodInit, "period reference new start time is %lf ... \n", start_time);
      // Within one AdaptationSet the first Representation that has both values decides.
      return;
    }
  }
  MPD_LOG_INFO_AS(kPeriodInit, "period NO reference start time ... \n");
}

void CPeriodType_ex::read_preselections(const CPeriodType& view) {
  const auto children = view.Preselection();
  if (!children.exists()) {
    MPD_LOG_ERROR_AS(kPeriodInit, "no preselection\n");
    // Preselections are optional: their absence is logged as an error, yet the Period stays valid.
    return;
  }
  for (const CPreselectionType child : children) {
    zavdash::take_model_object("Preselection", kPeriodInit);
    CPreselectionType_ex preselection;
    preselection.Preselection_init(&child);
    preselections.push_back(std::move(preselection));
  }
}

void CPeriodType_ex::set_mpd_avail_start_time(const xmlbind::DateTime* ast) {
  if (ast == nullptr) return;
  avail_st.year = ast->Year();
  avail_st.month = static_cast<uint8_t>(ast->Month());
  avail_st.day = static_cast<uint8_t>(ast->Day());
  avail_st.hour = static_cast<uint8_t>(ast->Hour());
  avail_st.minute = static_cast<uint8_t>(ast->Minute());
  avail_st.second = ast->Second();
  // A time written without a zone is stored with offset 0, so avail_st cannot tell it from one
  // written in UTC.
  avail_st.timezone = static_cast<int16_t>(ast->HasTimezone() ? ast->Timezone() : 0);
  MPD_LOG_INFO(" avail_st: %d(Y), %d(M), %d(D), %d(H), %d(M), %lf(S), %d(T)\n", avail_st.year,
               avail_st.month, avail_st.day, avail_st.hour, avail_st.minute, avail_st.second,
               avail_st.timezone);
}

// Looks at the first kept AdaptationSet only. Later ones are not consulted, even when the first
// has no determined type.
dash_enum::dash_content_type CPeriodType_ex::get_content_type() const {
  if (!adaptation_sets.empty() &&
      adaptation_sets.front().content_type != dash_enum::CONTENT_TYPE_UNDETERMINED) {
    MPD_LOG_INFO("content type found %d\n", adaptation_sets.front().content_type);
    return adaptation_sets.front().content_type;
  }
  MPD_LOG_MAIN("no content type found\n");
  return dash_enum::CONTENT_TYPE_UNDETERMINED;
}

void CPeriodType_ex::merge_segment_info() {
  // One view serves all AdaptationSets, as their merging reads the same Period level. period_init
  // must have filled that level before.
  const zavdash::SegmentLevelView level = segment_level();
  for (CAdaptationSetType_ex& set : adaptation_sets) {
    MPD_LOG_INFO("adaptationset segment info %d\n", set.segment_info);
    set.merge_segment_info(level);
  }
}

zavdash::SegmentLevelView CPeriodType_ex::segment_level() const {
  // The view holds pointers to members of this object, so it must not be used after the Period is
  // moved or destroyed.
  return zavdash::SegmentLevelView{segment_info, timeline_flag, &segment_base, &segment_list,
                                   &segment_template};
}

}  // namespace MPDSchema
