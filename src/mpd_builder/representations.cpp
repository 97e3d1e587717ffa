/*
 * Builds the representation records of an adaptation set and the segment lists below them. The
 * set-up function allocates the array, then fill_record takes each parsed entry through a fixed
 * chain of steps that share one RepresentationBuild. Values come from the parsed entry or the DOM
 * view of the Representation, and a few fall back to the adaptation set. The last step picks a
 * segment builder by the kind of segment information that applies and the level it was found at.
 * The first step to fail ends the work for the whole set, and the records made so far stay
 * attached to it.
 */
#include "mpd_builder/representations.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_builder/base_urls.h"
#include "mpd_builder/content_protection.h"
#include "mpd_builder/copy_string.h"
#include "mpd_builder/inband_events.h"
#include "mpd_builder/segments.h"
#include "mpd_builder/subtitle_font.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/period.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/string_split.h"

namespace {

constexpr int kBuilt = 0;
constexpr int kFailed = 3;

constexpr double kDefaultPlayoutRate = 1.0;
constexpr uint32_t kDefaultTimescale = 1;
// Marks that neither the Representation nor its AdaptationSet has startWithSAP.
constexpr int32_t kNoStartWithSap = -1;

// The level whose segment information applies, as the document model numbers
// it.
constexpr uint32_t kOwnLevel = 0;
// Any other level number is treated as the Period.
constexpr uint32_t kAdaptationSetLevel = 1;

// The aspect ratio is packed into one 32-bit word, left number in the high half and right number
// in the low half.
constexpr uint32_t kSarHalfMask = 0xFFFF;
constexpr int kSarShift = 16;

// What one record is filled from.
struct RepresentationBuild {
  IZAV_DASH_REPRESENTATION_T* record;
  const MPDSchema::CRepresentationType_ex& entry;
  const MPDSchema::CRepresentationType& view;
  const IZAV_DASH_ADAPTATIONSET_T& set;
  const MPDSchema::CAdaptationSetType& set_view;
  const MPDSchema::CPeriodType& period_view;
  const MPDSchema::CPeriodType_ex& period;
};

bool set_bandwidth_and_size(RepresentationBuild& build) {
  // Bandwidth is the one required attribute here: without it the record fails, and with it the
  // whole set. Width and height may be absent and then stay as allocated.
  if (!build.entry.bandwidth_exists) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_representation", "Bandwidth is not exist, parser error!\n");
    return false;
  }
  build.record->u8Bandwidth = build.entry.bandwidth_ex;
  if (build.entry.width_exists) build.record->u4Width = build.entry.width_ex;
  if (build.entry.height_exists) build.record->u4Height = build.entry.height_ex;
  return true;
}

bool set_sar(RepresentationBuild& build) {
  if (!build.entry.sar_exists) return true;
  const std::vector<std::string> pieces = Dash_Tool_StringSplit(build.entry.sar_ex, ":");
  // An absent ratio is fine, but a present one must split into exactly two pieces; otherwise the
  // set fails.
  if (pieces.size() != 2) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_representation", "split sar to int error \n");
    return false;
  }
  int left = 0;
  int right = 0;
  try {
    left = std::stoi(pieces[0]);
    right = std::stoi(pieces[1]);
  } catch (const std::logic_error&) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_representation", "convert sar to int error \n");
    return false;
  }
  MPD_LOG_INFO_AS("mpeg_dash_setup_representation", "Current sar left(%d) <-> right(%d) \n", left,
                  right);
  // "16:11" gives 16 * 65536 + 11 = 1048587. The mask keeps the right number from spilling into
  // the left half.
  build.record->u4Sar =
      (static_cast<uint32_t>(left) << kSarShift) | (static_cast<uint32_t>(right) & kSarHalfMask);
  return true;
}

bool build_base_urls(RepresentationBuild& build) {
  build.record->u4BaseUrlSize =
      static_cast<uint32_t>(build.view.CountElement(MPDSchema::element::BaseURL));
  // Without BaseURL there is nothing to build, and the count of 0 says so.
  if (build.record->u4BaseUrlSize == 0) return true;
  return mpeg_dash_create_baseurl(build.record, &build.view, DASH_BASEURL_LEVEL_REPRESENTATION) ==
         0;
}

// Only the Representation's own AudioChannelConfiguration counts here.
bool copy_channel_configuration(RepresentationBuild& build) {
  const auto channels = build.view.AudioChannelConfiguration();
  // A missing element and a missing value both count as success and leave the string unset. When
  // there are several elements, only the first is read.
  if (!channels.exists() || !channels.first().value().exists()) return true;
  MPD_LOG_INFO_AS("mpeg_dash_setup_representation", "Audio channel configuration!\n");
  if (mpeg_dash_copy_string(channels.first().value().value(),
                            &build.record->pu1AudioChannelConfiguration) == 0) {
    return true;
  }
  MPD_LOG_ERROR_AS("mpeg_dash_setup_representation", "copy string error\n");
  return false;
}

// The Representation's own rate wins over that of the set. With neither, the 1.0 that fill_record
// stored before remains.
void inherit_playout_rate(RepresentationBuild& build) {
  if (build.view.maxPlayoutRate().exists()) {
    build.record->dMaxPlayoutRate = build.view.maxPlayoutRate().value();
  } else if (build.set_view.maxPlayoutRate().exists()) {
    build.record->dMaxPlayoutRate = build.set_view.maxPlayoutRate().value();
  }
}

// Read after the in-band events and DRM, so that a record whose build failed there keeps -1.
bool inherit_start_with_sap(RepresentationBuild& build) {
  if (build.view.startWithSAP().exists()) {
    build.record->i4StartWithSAP = static_cast<int32_t>(build.view.startWithSAP().value());
  } else if (build.set_view.startWithSAP().exists()) {
    build.record->i4StartWithSAP = static_cast<int32_t>(build.set_view.startWithSAP().value());
  }
  // Nothing can fail here by return value; the bool only lets the function stand in the && chain
  // of fill_record.
  return true;
}

// Each builder runs only when its element is present. A failure with the in-band events returns
// before any DRM record is made.
bool build_inband_and_drm(RepresentationBuild& build) {
  if (build.view.InbandEventStream().exists() &&
      mpeg_dash_create_inbandEvent(&build.view, &build.record->ptInbandEvents,
                                   &build.record->u4InbandEventSize) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_representation", "create inbandEventstream error\n");
    return false;
  }
  return !build.view.ContentProtection().exists() ||
         mpeg_dash_create_drm(&build.view, &build.record->ptDrm) == 0;
}

// A font record made anew from `property`, in place of any earlier one.
bool build_font(RepresentationBuild& build, const MPDSchema::CPropertyDescriptorType& property,
                uint32_t kind) {
  // Releases the font of an earlier descriptor before its pointer is overwritten, which would
  // otherwise leak it. The pointer is replaced at once, by the new block or by null.
  IZavDashPb_Table_free_SubtitleFont(build.record->ptSubtitleFont);
  build.record->ptSubtitleFont =
      static_cast<IZAV_DASH_SUBTITLEFONT_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_SUBTITLEFONT_T)));
  build.record->u4FontKind = kind;
  if (build.record->ptSubtitleFont != nullptr &&
      mpeg_dash_create_dvb_subtitlefont(&property, kind, &build.record->ptSubtitleFont) == 0) {
    return true;
  }
  MPD_LOG_INFO_AS("mpeg_dash_setup_representation", "create dvb subtitle font error\n");
  return false;
}

bool read_essential_properties(RepresentationBuild& build) {
  // Resets the kind for both property passes; read_supplemental_properties does not reset it, so
  // this function has to run first.
  build.record->u4FontKind = DASH_FONT_SIGNAL_NONE;
  for (const MPDSchema::CPropertyDescriptorType property : build.view.EssentialProperty()) {
    // Other schemes are ignored. Of several font descriptors the last one read stays, and a
    // supplemental one replaces an essential one because its pass comes later.
    if (property.schemeIdUri().value_or_empty() == DASH_FONT_DOWNLOAD_SCHEMEURI &&
        !build_font(build, property, DASH_FONT_SIGNAL_ESSENTIAL)) {
      return false;
    }
  }
  return true;
}

bool read_supplemental_properties(RepresentationBuild& build) {
  // Starts from the value of the adaptation set, which stays unless a descriptor of the
  // Representation itself replaces it.
  build.record->u4HighestTemporalId = build.set.u4HighestTemporalId;
  for (const MPDSchema::CPropertyDescriptorType property : build.view.SupplementalProperty()) {
    const std::string scheme = property.schemeIdUri().value_or_empty();
    if (scheme == DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI) {
      const std::string value = property.value().value_or_empty();
      // strtol yields 0 for empty or non-numeric text, so such a descriptor sets 0 and does not
      // keep the inherited value. "3" gives 3.
      build.record->u4HighestTemporalId =
          static_cast<uint32_t>(std::strtol(value.c_str(), nullptr, 10));
      MPD_LOG_MAIN_AS("mpeg_dash_setup_representation",
                      "representation DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI, "
                      "u4HighestTemporalId = %d.\n",
                      static_cast<int>(build.record->u4HighestTemporalId));
    }
    if (scheme == DASH_FONT_DOWNLOAD_SCHEMEURI &&
        !build_font(build, property, DASH_FONT_SIGNAL_SUPPLEMENTAL)) {
      return false;
    }
  }
  return true;
}

bool fill_record(RepresentationBuild& build, uint32_t index) {
  MPD_LOG_INFO_AS("mpeg_dash_setup_representation", "representation[%d] element position %d\n",
                  static_cast<int>(index), build.entry.rep_index);
  IZAV_DASH_REPRESENTATION_T* record = build.record;
  // The defaults go in before any step that can fail, so that a record left half built still holds
  // them. The timescale of 1 also suits the segment without URL, whose times are in whole seconds
  // and whose builder does not set the field.
  record->dMaxPlayoutRate = kDefaultPlayoutRate;
  record->u4TimeScale = kDefaultTimescale;
  record->u4RepIndex = index;
  record->i4StartWithSAP = kNoStartWithSap;
  if (!set_bandwidth_and_size(build) || !set_sar(build) || !build_base_urls(build) ||
      !copy_channel_configuration(build)) {
    return false;
  }
  inherit_playout_rate(build);
  // The && chain fixes the order and stops at the first failure. The essential properties must
  // precede the supplemental ones, and the segment lists come last.
  return build_inband_and_drm(build) && inherit_start_with_sap(build) &&
         read_essential_properties(build) && read_supplemental_properties(build) &&
         mpeg_dash_setup_segment_url(record, build.entry, build.period_view, build.period,
                                     build.set_view) == kBuilt;
}

// The element that carries the applied segment information, for its SegmentList
// and SegmentTemplate children.
const MPDSchema::TypeBase& level_element(uint32_t level, const MPDSchema::CRepresentationType& own,
                                         const MPDSchema::CAdaptationSetType& set,
                                         const MPDSchema::CPeriodType& period) {
  if (level == kOwnLevel) return own;
  if (level == kAdaptationSetLevel) return set;
  return period;
}

// A failed builder of an upper level says which one failed; of the own level
// only the template.
void log_segment_failure(uint32_t level, uint32_t kind) {
  if (level == kOwnLevel) {
    if (kind == dash_enum::SEGMENT_INFO_TEMPLATE) {
      MPD_LOG_ERROR_AS("mpeg_dash_setup_segment_url", "create url from template error\n");
    }
    return;
  }
  // The last label can only mean SEGMENT_INFO_BASE, since the caller returns on unknown kinds
  // before it gets here.
  const char* line = kind == dash_enum::SEGMENT_INFO_LIST ? "create_segment_url_from_list error"
                     : kind == dash_enum::SEGMENT_INFO_TEMPLATE
                         ? "create_segment_url_from_template error"
                         : "create_segment_url_from_base error";
  MPD_LOG_ERROR_AS("mpeg_dash_setup_segment_url", "%s\n", line);
}

}  // namespace

int mpeg_dash_setup_representation(IZAV_DASH_ADAPTATIONSET_T* set,
                                   const MPDSchema::CPeriodType* period_view,
                                   const MPDSchema::CPeriodType_ex* period,
                                   const MPDSchema::CAdaptationSetType* set_view,
                                   const MPDSchema::CAdaptationSetType_ex* set_entry) {
  if (set == nullptr || period_view == nullptr || period == nullptr || set_view == nullptr ||
      set_entry == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  // Attached to the set at once, so that its owner can release the array whichever record fails
  // later.
  set->ptRepresentations = IZavDashPb_Table_calloc_Representation(set->u4RepresentationSize);
  if (set->ptRepresentations == nullptr) {
    MPD_LOG_ERROR("no memory\n");
    return kFailed;
  }
  // Stops at the shorter of the two counts. With 3 entries and a size of 2 the third entry is
  // dropped; with 2 entries and a size of 3 the last record stays as allocated.
  for (size_t i = 0; i < set_entry->representations.size() && i < set->u4RepresentationSize; ++i) {
    const MPDSchema::CRepresentationType_ex& entry = set_entry->representations[i];
    RepresentationBuild build{&set->ptRepresentations[i],
                              entry,
                              entry.representation_ptr,
                              *set,
                              *set_view,
                              *period_view,
                              *period};
    if (!fill_record(build, static_cast<uint32_t>(i))) return kFailed;
  }
  return kBuilt;
}

int mpeg_dash_setup_segment_url(IZAV_DASH_REPRESENTATION_T* record,
                                const MPDSchema::CRepresentationType_ex& representation,
                                const MPDSchema::CPeriodType& period_view,
                                const MPDSchema::CPeriodType_ex& period,
                                const MPDSchema::CAdaptationSetType& set_view) {
  // The document model has already chosen the level and the kind; this function only follows that
  // choice.
  const uint32_t level = representation.seg_info_pos;
  const uint32_t kind = representation.applied_segment_info();
  const double start = period.get_start_time();
  const double duration = period.get_duration_time();
  // Taken from the same level as the applied information, so that the child elements read through
  // the DOM belong to the parsed values passed with them.
  const MPDSchema::TypeBase& element =
      level_element(level, representation.representation_ptr, set_view, period_view);
  uint32_t result = kFailed;
  switch (kind) {
    case dash_enum::SEGMENT_INFO_BASE:
      result = mpeg_dash_create_segment_url_from_base(
          record, &representation.applied_segment_base(), start, duration);
      break;
    case dash_enum::SEGMENT_INFO_LIST: {
      const MPDSchema::CSegmentListType list_view(
          element.GetElementNth(MPDSchema::element::SegmentList, 0));
      // Takes the parsed list together with its DOM view. Mind the argument order:
      // duration_from_total comes before start and duration here, but after them in the template
      // call.
      result = mpeg_dash_create_segment_url_from_list(
          record, &representation.applied_segment_list(), &list_view, period.duration_from_total,
          start, duration);
      break;
    }
    case dash_enum::SEGMENT_INFO_TEMPLATE: {
      const MPDSchema::CSegmentTemplateType template_view(
          element.GetElementNth(MPDSchema::element::SegmentTemplate, 0));
      // Unlike the other builders, this one also receives the Representation entry.
      result = mpeg_dash_create_segment_url_from_template(
          record, &representation.applied_segment_template(), &template_view, &representation,
          start, duration, period.duration_from_total);
      break;
    }
    default:
      // No known kind at the own level is a normal case and gives one segment for the whole
      // Period. At an upper level it is an error.
      if (level == kOwnLevel)
        return mpeg_dash_create_segment_url_from_none(record, start, duration);
      MPD_LOG_ERROR("create_segment_url error\n");
      return kFailed;
  }
  if (result == 0) return kBuilt;
  log_segment_failure(level, kind);
  return kFailed;
}

int mpeg_dash_create_segment_url_from_none(IZAV_DASH_REPRESENTATION_T* record, double start,
                                           double duration) {
  MPD_LOG_INFO("start = %lf, duration = %lf\n", start, duration);
  record->ptInitUrl = nullptr;
  record->ptCurIndexUrl = nullptr;
  record->ptIndexUrls = nullptr;
  record->ptMediaUrls = IZavDashPb_Table_calloc_Segment();
  // Points to the same segment as ptMediaUrls and is not a second allocation, so it must not be
  // released separately. Without memory both are null.
  record->ptCurMediaUrl = record->ptMediaUrls;
  if (record->ptMediaUrls == nullptr) {
    MPD_LOG_ERROR("no enough memory\n");
    return kFailed;
  }
  const zavdash::PeriodUnits units = zavdash::period_units(start, duration, kDefaultTimescale);
  // The start is capped at 4294967295, the 32-bit maximum, while the duration is stored uncapped.
  // In units of one second, a start of 10.7 and a duration of 20.5 become 10 and 21.
  record->ptMediaUrls->u8StartTime =
      std::min<uint64_t>(units.start, std::numeric_limits<uint32_t>::max());
  record->ptMediaUrls->u8Duration = units.duration;
  MPD_LOG_MAIN("start = %llu, duration = %llu\n",
               static_cast<unsigned long long>(record->ptMediaUrls->u8StartTime),
               static_cast<unsigned long long>(record->ptMediaUrls->u8Duration));
  record->ptBitstreamSwitchingUrl = nullptr;
  return kBuilt;
}
