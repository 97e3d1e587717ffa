#include "mpd_parser/segment_inheritance.h"

#include <memory>
#include <string>

#include "mpd_parser/adaptation_set.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/representation.h"
#include "mpd_parser/url_template.h"
#include "runtime/log.h"

namespace {

using zavdash::kMergeMultiSegmentBase;
using zavdash::kMergeSegmentBase;
using zavdash::kMergeSegmentInfo;
using zavdash::kMergeSegmentTemplate;

using MPDSchema::CMultipleSegmentBaseType_ex;
using MPDSchema::CSegmentBaseType_ex;
using MPDSchema::CSegmentListType_ex;
using MPDSchema::CSegmentTemplateType_ex;
using zavdash::InheritedSegmentInfo;

constexpr uint32_t kNone = dash_enum::SEGMENT_INFO_NONE;
constexpr uint32_t kBase = dash_enum::SEGMENT_INFO_BASE;
constexpr uint32_t kList = dash_enum::SEGMENT_INFO_LIST;
constexpr uint32_t kTemplate = dash_enum::SEGMENT_INFO_TEMPLATE;

// The levels that seg_info_pos names.
constexpr uint32_t kOwnLevel = 0;
constexpr uint32_t kSetLevel = 1;
constexpr uint32_t kPeriodLevel = 2;

// ---- Copying single values and child elements between two objects ----

// Fill: the lower object takes a value that it lacks from the upper one.
template <typename Object, typename Value>
void fill_member(const Object& upper, Object& lower, Value Object::*value, uint8_t Object::*flag) {
  if (upper.*flag == 0 || lower.*flag != 0) return;
  lower.*value = upper.*value;
  lower.*flag = 1;
}

// Overwrite: a value that the lower object has replaces the upper one's.
template <typename Object, typename Value>
void overwrite_member(Object& upper, const Object& lower, Value Object::*value,
                      uint8_t Object::*flag) {
  if (lower.*flag == 0) return;
  upper.*value = lower.*value;
  upper.*flag = 1;
}

template <typename Visit>
void for_each_base_value(Visit&& visit) {
  visit(&CSegmentBaseType_ex::indexRangeExact_ex, &CSegmentBaseType_ex::indexRangeExact_exists);
  visit(&CSegmentBaseType_ex::indexRange_ex, &CSegmentBaseType_ex::indexRange_exists);
  visit(&CSegmentBaseType_ex::timescale_ex, &CSegmentBaseType_ex::timescale_exists);
  visit(&CSegmentBaseType_ex::presentationTimeOffset_ex,
        &CSegmentBaseType_ex::presentationTimeOffset_exists);
  visit(&CSegmentBaseType_ex::timeShiftBufferDepth_ex,
        &CSegmentBaseType_ex::timeShiftBufferDepth_exists);
}

template <typename Visit>
void for_each_multi_value(Visit&& visit) {
  visit(&CMultipleSegmentBaseType_ex::duration_ex, &CMultipleSegmentBaseType_ex::duration_exists);
  visit(&CMultipleSegmentBaseType_ex::startNumber_ex,
        &CMultipleSegmentBaseType_ex::startNumber_exists);
}

template <typename Visit>
void for_each_template_value(Visit&& visit) {
  visit(&CSegmentTemplateType_ex::bistreamswitch_ex,
        &CSegmentTemplateType_ex::bistreamswitch_exists);
  visit(&CSegmentTemplateType_ex::media_ex, &CSegmentTemplateType_ex::media_exists);
  visit(&CSegmentTemplateType_ex::index_ex, &CSegmentTemplateType_ex::index_exists);
  visit(&CSegmentTemplateType_ex::initialisation_ex,
        &CSegmentTemplateType_ex::initialisation_exists);
}

// A child element with a URL and a byte range (Initialization, RepresentationIndex,
// BitstreamSwitching), as members of the object that holds it.
template <typename Object>
struct ChildMembers {
  uint8_t Object::*exists;
  std::string Object::*url;
  uint8_t Object::*url_exists;  // null: the URL has no flag of its own
  std::string Object::*range;
  uint8_t Object::*range_exists;
};

const ChildMembers<CSegmentBaseType_ex> kInitialisation{
    &CSegmentBaseType_ex::Initialisation_exists, &CSegmentBaseType_ex::Initialisation_ex,
    &CSegmentBaseType_ex::Initialisation_url_exists,
    &CSegmentBaseType_ex::Initialisation_byteRange_ex,
    &CSegmentBaseType_ex::Initialisation_byteRange_exists};
const ChildMembers<CSegmentBaseType_ex> kRepresentationIndex{
    &CSegmentBaseType_ex::RepresentationIndex_exists, &CSegmentBaseType_ex::RepresentationIndex_ex,
    &CSegmentBaseType_ex::RepresentationIndex_url_exists,
    &CSegmentBaseType_ex::RepresentationIndex_byteRange_ex,
    &CSegmentBaseType_ex::RepresentationIndex_byteRange_exists};
const ChildMembers<CMultipleSegmentBaseType_ex> kBitstreamSwitching{
    &CMultipleSegmentBaseType_ex::BitstreamSwitching_exists,
    &CMultipleSegmentBaseType_ex::BitstreamSwitching_ex, nullptr,
    &CMultipleSegmentBaseType_ex::BitstreamSwitching_byteRange_ex,
    &CMultipleSegmentBaseType_ex::BitstreamSwitching_byteRange_exists};

// A lower level with a child of its own takes nothing of the upper one's, not even a range that its
// own child lacks.
template <typename Object>
void fill_child(const Object& upper, Object& lower, const ChildMembers<Object>& child) {
  if (upper.*child.exists == 0 || lower.*child.exists != 0) return;
  lower.*child.exists = 1;
  if (child.url_exists == nullptr) {
    lower.*child.url = upper.*child.url;
  } else if (upper.*child.url_exists != 0) {
    lower.*child.url = upper.*child.url;
    lower.*child.url_exists = 1;
  }
  fill_member(upper, lower, child.range, child.range_exists);
}

// The lower level's child replaces the upper one's whole, absent parts included.
template <typename Object>
void overwrite_child(Object& upper, const Object& lower, const ChildMembers<Object>& child) {
  if (lower.*child.exists == 0) return;
  upper.*child.exists = 1;
  upper.*child.url = lower.*child.url;
  if (child.url_exists != nullptr) upper.*child.url_exists = lower.*child.url_exists;
  upper.*child.range = lower.*child.range;
  upper.*child.range_exists = lower.*child.range_exists;
}

// ---- The three merges, by mode; each logs the values of the object that received them ----

void log_base_values(const CSegmentBaseType_ex& to, bool fill) {
  const int mode = fill ? 1 : 0;
  MPD_LOG_INFO_AS(
      kMergeSegmentBase, "%d  indexRangeExact_ex %d indexRange_ex = %s timescale_ex = %d\n", mode,
      to.indexRangeExact_ex ? 1 : 0, to.indexRange_ex.c_str(), static_cast<int>(to.timescale_ex));
  MPD_LOG_INFO_AS(kMergeSegmentBase,
                  "%d presentationTimeOffset_ex = %llu timeShiftBufferDepth_ex = "
                  "%lf Initialisation_ex = %s "
                  "Initialisation_byteRange_ex %s\n",
                  mode, static_cast<unsigned long long>(to.presentationTimeOffset_ex),
                  to.timeShiftBufferDepth_ex, to.Initialisation_ex.c_str(),
                  to.Initialisation_byteRange_ex.c_str());
  MPD_LOG_INFO_AS(kMergeSegmentBase,
                  "%d RepresentationIndex_ex = %s, RepresentationIndex_byteRange_ex = %s\n", mode,
                  to.RepresentationIndex_ex.c_str(), to.RepresentationIndex_byteRange_ex.c_str());
}

void log_multi_values(const CMultipleSegmentBaseType_ex& to, bool fill) {
  MPD_LOG_INFO_AS(kMergeMultiSegmentBase,
                  "%d duration_ex = %d startNumber_ex = %d BitstreamSwitching_ex = %s "
                  "BitstreamSwitching_byteRange_ex=%s\n",
                  fill ? 1 : 0, static_cast<int>(to.duration_ex),
                  static_cast<int>(to.startNumber_ex), to.BitstreamSwitching_ex.c_str(),
                  to.BitstreamSwitching_byteRange_ex.c_str());
}

void log_template_values(const CSegmentTemplateType_ex& to, bool fill) {
  MPD_LOG_INFO_AS(kMergeSegmentTemplate,
                  "%d bistreamswitch_ex = %s index_ex %s initialisation_ex %s "
                  "media_ex %s\n",
                  fill ? 1 : 0, to.bistreamswitch_ex.c_str(), to.index_ex.c_str(),
                  to.initialisation_ex.c_str(), to.media_ex.c_str());
}

void fill_segment_base(const CSegmentBaseType_ex& upper, CSegmentBaseType_ex& lower) {
  for_each_base_value([&](auto value, auto flag) { fill_member(upper, lower, value, flag); });
  fill_child(upper, lower, kInitialisation);
  fill_child(upper, lower, kRepresentationIndex);
  log_base_values(lower, true);
}

void overwrite_segment_base(CSegmentBaseType_ex& upper, const CSegmentBaseType_ex& lower) {
  for_each_base_value([&](auto value, auto flag) { overwrite_member(upper, lower, value, flag); });
  overwrite_child(upper, lower, kInitialisation);
  overwrite_child(upper, lower, kRepresentationIndex);
  log_base_values(upper, false);
}

void fill_multi_segment_base(const CMultipleSegmentBaseType_ex& upper,
                             CMultipleSegmentBaseType_ex& lower) {
  for_each_multi_value([&](auto value, auto flag) { fill_member(upper, lower, value, flag); });
  fill_child(upper, lower, kBitstreamSwitching);
  log_multi_values(lower, true);
  fill_segment_base(upper, lower);
}

void overwrite_multi_segment_base(CMultipleSegmentBaseType_ex& upper,
                                  const CMultipleSegmentBaseType_ex& lower) {
  for_each_multi_value([&](auto value, auto flag) { overwrite_member(upper, lower, value, flag); });
  overwrite_child(upper, lower, kBitstreamSwitching);
  log_multi_values(upper, false);
  overwrite_segment_base(upper, lower);
}

void fill_segment_template(const CSegmentTemplateType_ex& upper, CSegmentTemplateType_ex& lower) {
  fill_multi_segment_base(upper, lower);
  for_each_template_value([&](auto value, auto flag) { fill_member(upper, lower, value, flag); });
  log_template_values(lower, true);
}

void overwrite_segment_template(CSegmentTemplateType_ex& upper,
                                const CSegmentTemplateType_ex& lower) {
  overwrite_multi_segment_base(upper, lower);
  for_each_template_value(
      [&](auto value, auto flag) { overwrite_member(upper, lower, value, flag); });
  log_template_values(upper, false);
}

bool refuse_null(const void* pre, const void* next, const char* operation) {
  if (pre != nullptr && next != nullptr) return false;
  MPD_LOG_ERROR_AS(operation, "no pre or next to merge\n");
  return true;
}

// ---- The objects of one level, and the copies made of them ----

// The object of a kind among the three of a holder (a Representation, an AdaptationSet or a copy of
// a level), seen as its SegmentBase part; null for no kind.
template <typename Holder>
CSegmentBaseType_ex* base_part(Holder& holder, uint32_t kind) {
  if (kind == kBase) return &holder.segment_base;
  if (kind == kList) return &holder.segment_list;
  if (kind == kTemplate) return &holder.segment_template;
  return nullptr;
}

// One upper level (the Period or the AdaptationSet) during the inheritance of one set. Its objects
// are read in place until a copy is made; from then on the copy stands for them. The copy is what
// the set's Representations share when they use the level unchanged, and what an overwrite of the
// set's values into the Period writes into.
class InheritanceLevel {
 public:
  InheritanceLevel(uint32_t level, const zavdash::SegmentLevelView& view)
      : level_(level), view_(view) {}

  uint32_t level() const { return level_; }
  uint32_t segment_info() const { return view_.segment_info; }
  uint8_t timeline_flag() const { return view_.timeline_flag; }

  const CSegmentBaseType_ex& segment_base() const {
    return copy_ ? copy_->segment_base : *view_.segment_base;
  }
  const CSegmentListType_ex& segment_list() const {
    return copy_ ? copy_->segment_list : *view_.segment_list;
  }
  const CSegmentTemplateType_ex& segment_template() const {
    return copy_ ? copy_->segment_template : *view_.segment_template;
  }
  // The level's object of its own kind, seen as its SegmentBase part.
  const CSegmentBaseType_ex& object_as_base() const {
    if (segment_info() == kList) return segment_list();
    if (segment_info() == kTemplate) return segment_template();
    return segment_base();
  }

  // The level's copy for this set, made on first use.
  InheritedSegmentInfo& shared_copy() {
    if (!copy_) copy_ = copy_for_representation();
    return *copy_;
  }
  std::shared_ptr<const InheritedSegmentInfo> shared_copy_pointer() {
    shared_copy();
    return copy_;
  }

  // A copy of the level's object as it stands, for one Representation to overwrite with its values.
  // The copy shares the level's SegmentTimeline, which no merge changes, so that a long timeline is
  // held, and counted against the parse's allowance of start times, once.
  std::shared_ptr<InheritedSegmentInfo> copy_for_representation() const {
    auto copy = std::make_shared<InheritedSegmentInfo>();
    copy->segment_info = segment_info();
    if (segment_info() == kBase) copy->segment_base = segment_base();
    if (segment_info() == kList) copy->segment_list = segment_list();
    if (segment_info() == kTemplate) copy->segment_template = segment_template();
    zavdash::forget_segment_views(*copy);
    return copy;
  }

 private:
  uint32_t level_;
  zavdash::SegmentLevelView view_;
  std::shared_ptr<InheritedSegmentInfo> copy_;
};

// ---- The set completed from the Period ----

enum class SetMerge { kNone, kFillBase, kMergeList, kOverwriteBaseIntoPeriod, kTemplates };

struct SetStep {
  uint32_t set_info;
  uint32_t period_info;
  SetMerge merge;
  uint32_t level;  // the level whose object then applies; for kTemplates the flags decide
};

// A SegmentList on one level with a SegmentTemplate on the other has been refused before.
constexpr SetStep kSetSteps[] = {
    {kBase, kBase, SetMerge::kFillBase, kSetLevel},
    {kBase, kList, SetMerge::kOverwriteBaseIntoPeriod, kPeriodLevel},
    {kBase, kTemplate, SetMerge::kOverwriteBaseIntoPeriod, kPeriodLevel},
    {kList, kBase, SetMerge::kFillBase, kSetLevel},
    {kList, kList, SetMerge::kMergeList, kSetLevel},
    {kTemplate, kBase, SetMerge::kFillBase, kSetLevel},
    {kTemplate, kTemplate, SetMerge::kTemplates, kSetLevel},
};

// A Period template addressed through its timeline, over a set template that is not, keeps the
// timeline: the set's values go into the Period's. Otherwise the set's own template is completed
// from the Period's; when both are addressed through timelines, the set's own timeline applies.
uint32_t merge_templates(MPDSchema::CAdaptationSetType_ex& set, InheritanceLevel& period) {
  if (period.timeline_flag() != 0 && set.timeline_flag == 0) {
    overwrite_segment_template(period.shared_copy().segment_template, set.segment_template);
    return kPeriodLevel;
  }
  fill_segment_template(period.segment_template(), set.segment_template);
  return kSetLevel;
}

// Runs the merge of the set with the Period and gives the level whose object then applies; none for
// an unknown pair of kinds. Filling the set in place gives the same result for every
// Representation; what the set overwrites goes into the set's copy of the Period's object.
uint32_t complete_set_from_period(MPDSchema::CAdaptationSetType_ex& set, InheritanceLevel& period) {
  if (set.segment_info == kNone) return kPeriodLevel;
  if (period.segment_info() == kNone) return kSetLevel;
  for (const SetStep& step : kSetSteps) {
    if (step.set_info != set.segment_info || step.period_info != period.segment_info()) continue;
    switch (step.merge) {
      case SetMerge::kFillBase:
        fill_segment_base(period.segment_base(), *base_part(set, set.segment_info));
        break;
      case SetMerge::kMergeList:
        fill_multi_segment_base(period.segment_list(), set.segment_list);
        break;
      case SetMerge::kOverwriteBaseIntoPeriod:
        overwrite_segment_base(*base_part(period.shared_copy(), period.segment_info()),
                               set.segment_base);
        break;
      case SetMerge::kTemplates:
        return merge_templates(set, period);
      case SetMerge::kNone:
        break;
    }
    return step.level;
  }
  return kOwnLevel;
}

// ---- The Representation completed from the level that applies ----

enum class RepMerge {
  kNone,
  kFillBase,
  kMergeList,
  kFillTemplate,
  kOverwriteBase,
  kOverwriteTemplate,
  kUnrecognised
};
enum class PosRule { kKeep, kLevel, kOwn };

struct RepStep {
  RepMerge merge;
  PosRule pos;
};

constexpr uint32_t kAnyLevel = 0;

struct RepRow {
  uint32_t rep_info;
  uint32_t level_info;
  uint32_t level;
  RepStep step;
};

// A SegmentBase of the Representation under a SegmentList or SegmentTemplate completes that level's
// object for this Representation; every other pair completes the Representation's own.
constexpr RepRow kRepRows[] = {
    {kBase, kBase, kAnyLevel, {RepMerge::kFillBase, PosRule::kKeep}},
    {kBase, kList, kAnyLevel, {RepMerge::kOverwriteBase, PosRule::kLevel}},
    {kBase, kTemplate, kAnyLevel, {RepMerge::kOverwriteBase, PosRule::kLevel}},
    {kList, kBase, kAnyLevel, {RepMerge::kFillBase, PosRule::kKeep}},
    {kList, kList, kSetLevel, {RepMerge::kMergeList, PosRule::kKeep}},
    // From a Period's list only the SegmentBase values: not @duration, @startNumber or
    // BitstreamSwitching.
    {kList, kList, kPeriodLevel, {RepMerge::kFillBase, PosRule::kKeep}},
    {kTemplate, kBase, kAnyLevel, {RepMerge::kFillBase, PosRule::kKeep}},
};

// A level template addressed through its timeline, over a Representation template that is not: the
// Representation's values go into the level's, which keeps the timeline. Under a Period, a
// Representation template that numbers its segments itself (@duration and @startNumber) stands on
// its own.
RepStep template_step(const InheritanceLevel& level, const MPDSchema::CRepresentationType_ex& rep) {
  if (level.timeline_flag() == 0 || rep.timeline_flag != 0) {
    return {RepMerge::kFillTemplate, PosRule::kKeep};
  }
  const auto& own = rep.segment_template;
  if (level.level() == kPeriodLevel && own.duration_exists != 0 && own.startNumber_exists != 0) {
    return {RepMerge::kNone, PosRule::kOwn};
  }
  return {RepMerge::kOverwriteTemplate, PosRule::kLevel};
}

RepStep representation_step(const InheritanceLevel& level,
                            const MPDSchema::CRepresentationType_ex& rep) {
  if (rep.segment_info == kTemplate && level.segment_info() == kTemplate) {
    return template_step(level, rep);
  }
  for (const RepRow& row : kRepRows) {
    if (row.rep_info == rep.segment_info && row.level_info == level.segment_info() &&
        (row.level == kAnyLevel || row.level == level.level())) {
      return row.step;
    }
  }
  return {RepMerge::kUnrecognised, PosRule::kKeep};
}

// The overwrites go into a copy of the level's object that only this Representation uses.
void run_representation_merge(RepMerge merge, InheritanceLevel& level,
                              MPDSchema::CRepresentationType_ex& rep) {
  std::shared_ptr<InheritedSegmentInfo> copy;
  switch (merge) {
    case RepMerge::kFillBase:
      fill_segment_base(level.object_as_base(), *base_part(rep, rep.segment_info));
      break;
    case RepMerge::kMergeList:
      fill_multi_segment_base(level.segment_list(), rep.segment_list);
      break;
    case RepMerge::kFillTemplate:
      fill_segment_template(level.segment_template(), rep.segment_template);
      break;
    case RepMerge::kOverwriteBase:
      copy = level.copy_for_representation();
      overwrite_segment_base(*base_part(*copy, level.segment_info()),
                             *base_part(rep, rep.segment_info));
      rep.inherited_segment_info = copy;
      break;
    case RepMerge::kOverwriteTemplate:
      copy = level.copy_for_representation();
      overwrite_segment_template(copy->segment_template, rep.segment_template);
      rep.inherited_segment_info = copy;
      break;
    case RepMerge::kNone:
    case RepMerge::kUnrecognised:
      break;
  }
}

void apply_position(PosRule rule, InheritanceLevel& level, MPDSchema::CRepresentationType_ex& rep) {
  if (rule == PosRule::kLevel) rep.seg_info_pos = level.level();
  if (rule == PosRule::kOwn) rep.seg_info_pos = kOwnLevel;
  if (rep.seg_info_pos == kOwnLevel) {
    rep.inherited_segment_info.reset();
  } else if (!rep.inherited_segment_info) {
    rep.inherited_segment_info = level.shared_copy_pointer();
  }
}

// False for a pair of kinds that the inheritance does not know.
bool complete_representation(InheritanceLevel& level, MPDSchema::CRepresentationType_ex& rep) {
  if (rep.segment_info == kNone) {
    apply_position(PosRule::kLevel, level, rep);
    return true;
  }
  const RepStep step = representation_step(level, rep);
  if (step.merge == RepMerge::kUnrecognised) {
    MPD_LOG_ERROR_AS(kMergeSegmentInfo, "segment type is not recognized(Assert) ... \n");
    return false;
  }
  run_representation_merge(step.merge, level, rep);
  apply_position(step.pos, level, rep);
  return true;
}

// The cases where no level is merged: true when the Representation is settled by them.
bool settle_without_merge(uint32_t period_info, uint32_t set_info, InheritanceLevel& period,
                          InheritanceLevel& set, MPDSchema::CRepresentationType_ex& rep) {
  if (set_info == kNone && rep.segment_info == kNone) {
    if (period_info != kNone) apply_position(PosRule::kLevel, period, rep);
    return true;
  }
  if (set_info == kNone && period_info == kNone) {
    apply_position(PosRule::kOwn, period, rep);
    return true;
  }
  if (period_info == kNone && rep.segment_info == kNone) {
    apply_position(PosRule::kLevel, set, rep);
    return true;
  }
  return false;
}

// One Representation of the set, in the order of the steps: the check of the three levels, the
// cases without merge, the set completed from the Period, the Representation completed from the
// level that then applies. False when the inheritance of the set has to end here.
bool inherit_for_representation(MPDSchema::CAdaptationSetType_ex& set_object,
                                InheritanceLevel& period, InheritanceLevel& set,
                                MPDSchema::CRepresentationType_ex& rep) {
  dash_static::dash_handle::segment_info_valid(static_cast<int>(period.segment_info()),
                                               static_cast<int>(set.segment_info()),
                                               static_cast<int>(rep.segment_info));
  if (settle_without_merge(period.segment_info(), set.segment_info(), period, set, rep)) {
    return true;
  }
  const uint32_t level = complete_set_from_period(set_object, period);
  if (level == kOwnLevel) {
    MPD_LOG_ERROR_AS(kMergeSegmentInfo, "segment type is not recognized(Assert) ... \n");
    return false;
  }
  MPD_LOG_MAIN_AS(kMergeSegmentInfo, "pos = %d\n", static_cast<int>(level));
  return complete_representation(level == kSetLevel ? set : period, rep);
}

bool has_objects(const zavdash::SegmentLevelView& view) {
  return view.segment_base != nullptr && view.segment_list != nullptr &&
         view.segment_template != nullptr;
}

}  // namespace

namespace zavdash {

TemplateAddressing template_addressing(const MPDSchema::CSegmentTemplateType_ex& segment_template) {
  TemplateAddressing addressing;
  addressing.has_media_url = segment_template.media_exists != 0;
  addressing.addresses_by_time =
      addressing.has_media_url && template_addresses_by_time(segment_template.media_ex);
  addressing.timeline_addressed =
      segment_template.segmenttimeline_exists != 0 &&
      (addressing.addresses_by_time || segment_template.startNumber_exists == 0);
  return addressing;
}

uint8_t read_timeline_flag(const MPDSchema::CSegmentTemplateType_ex& segment_template,
                           const char* operation) {
  const TemplateAddressing addressing = template_addressing(segment_template);
  MPD_LOG_INFO_AS(operation, "hasMediaUrl(%d), hasStrTime(%d).\n", addressing.has_media_url ? 1 : 0,
                  addressing.addresses_by_time ? 1 : 0);
  return addressing.timeline_addressed ? 1 : 0;
}

}  // namespace zavdash

namespace MPDSchema {

void CAdaptationSetType_ex::merge_segment_info(const zavdash::SegmentLevelView& period_view) {
  if (representations.empty()) return;
  if (!has_objects(period_view)) {
    MPD_LOG_ERROR("no pre or next to merge\n");
    return;
  }
  InheritanceLevel period(kPeriodLevel, period_view);
  InheritanceLevel set(kSetLevel, segment_level());
  for (CRepresentationType_ex& rep : representations) {
    if (!inherit_for_representation(*this, period, set, rep)) return;
  }
  for (const CRepresentationType_ex& rep : representations) {
    MPD_LOG_INFO("segment_info = %d  pos = %d\n", static_cast<int>(rep.segment_info),
                 static_cast<int>(rep.seg_info_pos));
  }
}

}  // namespace MPDSchema

namespace dash_static {

void dash_handle::merge_segment_base(MPDSchema::CSegmentBaseType_ex* pre,
                                     MPDSchema::CSegmentBaseType_ex* next, bool fill) {
  if (refuse_null(pre, next, __func__)) return;
  if (fill) {
    fill_segment_base(*pre, *next);
  } else {
    overwrite_segment_base(*pre, *next);
  }
}

void dash_handle::merge_multi_segmentbase(MPDSchema::CMultipleSegmentBaseType_ex* pre,
                                          MPDSchema::CMultipleSegmentBaseType_ex* next, bool fill) {
  if (refuse_null(pre, next, __func__)) return;
  if (fill) {
    fill_multi_segment_base(*pre, *next);
  } else {
    overwrite_multi_segment_base(*pre, *next);
  }
}

void dash_handle::merge_segment_template(MPDSchema::CSegmentTemplateType_ex* pre,
                                         MPDSchema::CSegmentTemplateType_ex* next, bool fill) {
  if (refuse_null(pre, next, __func__)) return;
  if (fill) {
    fill_segment_template(*pre, *next);
  } else {
    overwrite_segment_template(*pre, *next);
  }
}

void dash_handle::merge_segment_list(MPDSchema::CSegmentListType_ex* pre,
                                     MPDSchema::CSegmentListType_ex* next) {
  if (refuse_null(pre, next, __func__)) return;
  fill_multi_segment_base(*pre, *next);
}

}  // namespace dash_static
