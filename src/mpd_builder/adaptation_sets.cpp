/*
 * Fills the video, audio, subtitle and thumbnail AdaptationSet arrays of a period record from the
 * parsed document. It takes two passes over the same list: mpeg_dash_get_adpataion_type_number
 * counts the sets of each kind into the period, then mpeg_dash_setup_adaptation_set allocates
 * arrays of those sizes and fills them in document order. The counting has to come first, on the
 * same list, because the filling takes its array positions on trust from those counts. The first
 * record that cannot be filled ends the setup with an error, and what was built by then stays in
 * the period.
 */
#include "mpd_builder/adaptation_sets.h"

#include <iterator>
#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_builder/base_urls.h"
#include "mpd_builder/content_protection.h"
#include "mpd_builder/copy_string.h"
#include "mpd_builder/descriptors.h"
#include "mpd_builder/inband_events.h"
#include "mpd_builder/preselections.h"
#include "mpd_builder/representations.h"
#include "mpd_builder/subtitle_font.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/period.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kSetsBuilt = 0;
constexpr uint32_t kSetsFailed = 3;

// Thumbnail AdaptationSets have a content type of their own, which the document
// model does not give yet.
constexpr uint32_t kContentTypeThumbnail = 32;

// Stored for an id or group that the MPD leaves out, which keeps a written 0 distinct from none.
constexpr int32_t kAbsentNumber = -1;
constexpr int32_t kDefaultTrackIndex = 0;

constexpr char kAlignmentOn[] = "true";

// The first four values double as indexes into the position counters of fill_records, so they must
// run from 0 and match the length of kAllKinds. kNone stays last, outside that range, and is
// filtered out before any indexing.
enum class TrackKind { kVideo, kAudio, kSubtitle, kThumbnail, kNone };

TrackKind kind_of(uint32_t content_type) {
  switch (content_type) {
    case dash_enum::CONTENT_TYPE_AUDIO:
      return TrackKind::kAudio;
    case dash_enum::CONTENT_TYPE_VIDEO:
    // Transport stream sets are filed with the video sets and share their array and count.
    case dash_enum::CONTENT_TYPE_MP2T:
      return TrackKind::kVideo;
    case dash_enum::CONTENT_TYPE_TEXT:
      return TrackKind::kSubtitle;
    case kContentTypeThumbnail:
      return TrackKind::kThumbnail;
    default:
      return TrackKind::kNone;
  }
}

// The count and the array of one kind in the period record.
struct KindArray {
  // Both members point into the period record itself, so a write through them changes the period.
  uint32_t* count;
  IZAV_DASH_ADAPTATIONSET_T** records;
};

// The default branch stands for thumbnails, and kNone would land there too. Callers therefore drop
// sets of kind kNone before they ask for an array.
KindArray array_of(IZAV_DASH_PERIOD_T* period, TrackKind kind) {
  switch (kind) {
    case TrackKind::kVideo:
      return {&period->u4VideoAdaptationSetSize, &period->ptVideoAdaptationSets};
    case TrackKind::kAudio:
      return {&period->u4AudioAdaptationSetSize, &period->ptAudioAdaptationSets};
    case TrackKind::kSubtitle:
      return {&period->u4SubtitleAdaptationSetSize, &period->ptSubtitleAdaptationSets};
    default:
      return {&period->u4ThumbnailAdaptationSetSize, &period->ptThumbnailAdaptationSets};
  }
}

constexpr TrackKind kAllKinds[] = {TrackKind::kVideo, TrackKind::kAudio, TrackKind::kSubtitle,
                                   TrackKind::kThumbnail};

// One record being filled and what it is filled from.
struct SetBuild {
  // The slot in the period's array that this build writes to. The other members are references, so
  // a SetBuild must not outlive the loop step that made it.
  IZAV_DASH_ADAPTATIONSET_T* record;
  const MPDSchema::CAdaptationSetType& view;
  const MPDSchema::CAdaptationSetType_ex& entry;
  const MPDSchema::CPeriodType& period_view;
  const MPDSchema::CPeriodType_ex& period_entry;
  // Shared by all sets of the period: values gathered here are handed over in one call once every
  // record is filled.
  std::vector<std::string>& preselection_values;
};

// An absent value counts as success and leaves the field untouched; false means only that a copy
// failed.
bool copy_present(bool present, const std::string& text, char** field) {
  if (!present) return true;
  if (mpeg_dash_copy_string(text, field) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "copy string error\n");
  return false;
}

void set_alignment(SetBuild& build) {
  // The comparison is with the exact text, so "true" gives 1 while "false" or a missing attribute
  // gives 0.
  const auto alignment = build.view.subsegmentAlignment();
  build.record->fgSubsegmentAlignment =
      alignment.exists() && alignment.value() == kAlignmentOn ? 1 : 0;
}

void set_id_and_group(SetBuild& build) {
  IZAV_DASH_ADAPTATIONSET_T* record = build.record;
  if (build.entry.id_present) {
    record->i4AdaptId = static_cast<int32_t>(build.entry.id_unint);
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "Id exist = %d\n", record->i4AdaptId);
  } else {
    record->i4AdaptId = kAbsentNumber;
    // Printed as unsigned, so the absent mark -1 appears in the log as 4294967295.
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "Id not exist = %u\n",
                    static_cast<uint32_t>(record->i4AdaptId));
  }
  if (build.entry.group_present) {
    record->i4Group = static_cast<int32_t>(build.entry.group_unint);
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "group exist = %d\n", record->i4Group);
  } else {
    record->i4Group = kAbsentNumber;
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "group not exist = %u\n",
                    static_cast<uint32_t>(record->i4Group));
  }
}

void set_identity(SetBuild& build) {
  set_id_and_group(build);
  set_alignment(build);
}

// The count is written to the record before the creator is called with that record. A set without
// a BaseURL is complete with a count of 0 and no call. `error_line` only changes the log text,
// which differs between kinds.
bool build_base_urls(SetBuild& build, const char* error_line) {
  build.record->u4BaseUrlSize =
      static_cast<uint32_t>(build.view.CountElement(MPDSchema::element::BaseURL));
  if (build.record->u4BaseUrlSize == 0) return true;
  if (mpeg_dash_create_baseurl(build.record, &build.view, DASH_BASEURL_LEVEL_ADAPTATION_SET) == 0) {
    return true;
  }
  MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "%s\n", error_line);
  return false;
}

bool copy_lang(SetBuild& build) {
  const auto lang = build.view.lang();
  return copy_present(lang.exists(), lang.value_or_empty(), &build.record->pu1Lang);
}

// Having no ContentProtection is success, and the record's DRM pointer is then not written here.
bool build_drm(SetBuild& build) {
  if (!build.view.ContentProtection().exists()) return true;
  if (mpeg_dash_create_drm(&build.view, &build.record->ptDrm) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "create drm error\n");
  return false;
}

bool build_inband_events(SetBuild& build, const char* kind_name) {
  if (!build.view.InbandEventStream().exists()) return true;
  MPD_LOG_MAIN_AS("mpeg_dash_setup_adaptation_set", "%s inbandEvent\n", kind_name);
  if (mpeg_dash_create_inbandEvent(&build.view, &build.record->ptInbandEvents,
                                   &build.record->u4InbandEventSize) == 0) {
    return true;
  }
  MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "create inbandEventstream error\n");
  return false;
}

// The kind is settled before the other descriptors are read, and a failure of either ends the
// record. The two texts let each caller choose its own log lines.
bool build_descriptors(SetBuild& build, const char* kind_error, const char* descriptor_error) {
  if (mpeg_dash_create_kind(&build.view, &build.record->u4Kind) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "%s\n", kind_error);
    return false;
  }
  if (mpeg_dash_get_descriptor(&build.view, build.record) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "%s\n", descriptor_error);
    return false;
  }
  return true;
}

// A set must have at least one Representation: with none, this returns false, which passes up
// through fill_records and fails the setup of the whole period, not just of this set.
bool build_representations(SetBuild& build) {
  build.record->u4RepresentationSize = static_cast<uint32_t>(build.entry.representations.size());
  if (build.record->u4RepresentationSize == 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set",
                     "invalid mpd : no representation in adaptation\n");
    return false;
  }
  // The period's view and entry go along with the set's own, so the callee can see both levels.
  if (mpeg_dash_setup_representation(build.record, &build.period_view, &build.period_entry,
                                     &build.view, &build.entry) == 0) {
    return true;
  }
  MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "setup representation error\n");
  return false;
}

// A font record made anew from `property`, in place of any earlier one.
bool build_font(SetBuild& build, const MPDSchema::CPropertyDescriptorType& property,
                uint32_t kind) {
  // A set can signal a font twice, essential first and supplemental second. The second call frees
  // the first font here, which would otherwise be lost when the pointer is overwritten.
  IZavDashPb_Table_free_SubtitleFont(build.record->ptSubtitleFont);
  build.record->ptSubtitleFont = nullptr;
  build.record->u4FontKind = kind;
  build.record->ptSubtitleFont =
      static_cast<IZAV_DASH_SUBTITLEFONT_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_SUBTITLEFONT_T)));
  if (build.record->ptSubtitleFont != nullptr &&
      mpeg_dash_create_dvb_subtitlefont(&property, kind, &build.record->ptSubtitleFont) == 0) {
    return true;
  }
  MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "create dvb subtitle font error\n");
  return false;
}

// Only the first EssentialProperty and the first SupplementalProperty can
// signal a font download.
bool build_font_download(SetBuild& build) {
  // Starts from "no signal"; build_font overwrites it with the kind of the property it is given.
  build.record->u4FontKind = DASH_FONT_SIGNAL_NONE;
  const auto essential = build.view.EssentialProperty();
  if (essential.exists() &&
      essential.first().schemeIdUri().value_or_empty() == DASH_FONT_DOWNLOAD_SCHEMEURI &&
      !build_font(build, essential.first(), DASH_FONT_SIGNAL_ESSENTIAL)) {
    return false;
  }
  const auto supplemental = build.view.SupplementalProperty();
  // False only when the first SupplementalProperty signals a font and building it fails. If both
  // properties signal one, the supplemental font and kind are what the record ends up with.
  return !(supplemental.exists() &&
           supplemental.first().schemeIdUri().value_or_empty() == DASH_FONT_DOWNLOAD_SCHEMEURI &&
           !build_font(build, supplemental.first(), DASH_FONT_SIGNAL_SUPPLEMENTAL));
}

void note_preselection_descriptors(SetBuild& build) {
  // All EssentialProperty elements are examined, so two matching ones with values "1,2" and "3"
  // add two entries to the shared list. A matching one without a value still sets the flag but
  // adds nothing.
  for (const MPDSchema::CPropertyDescriptorType property : build.view.EssentialProperty()) {
    if (property.schemeIdUri().value_or_empty() != DASH_PRESELECTION_SCHEMEURI) continue;
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "preselect Essential set to true\n");
    build.record->fgPreselEssential = 1;
    if (property.value().exists()) build.preselection_values.push_back(property.value().value());
  }
  // Here only the first element is looked at, and it sets a flag without adding a value to the
  // list.
  const auto supplemental = build.view.SupplementalProperty();
  if (supplemental.exists() &&
      supplemental.first().schemeIdUri().value_or_empty() == DASH_PRESELECTION_SCHEMEURI) {
    MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "preselect Suplpemental set to true\n");
    build.record->fgPreselSupplemental = 1;
  }
}

bool copy_audio_strings(SetBuild& build) {
  const MPDSchema::CAdaptationSetType_ex& entry = build.entry;
  IZAV_DASH_ADAPTATIONSET_T* record = build.record;
  MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "selectionPriority exist = %d\n",
                  entry.selectionPriority_present);
  if (entry.selectionPriority_present) record->u4SelectionPriority = entry.selectionPriority;
  // The chain stops at the first copy that fails; strings copied before it remain in the record.
  if (!copy_present(entry.mime_str_present, entry.mime_str, &record->pu1MimeType) ||
      !copy_present(entry.codec_str_present, entry.codec_str, &record->pulCodecs) ||
      !copy_present(entry.audioSampleRate_str_present, entry.audioSampleRate_str,
                    &record->pulaudioSamplingRate)) {
    return false;
  }
  // Only the first AudioChannelConfiguration is used. A missing element or a missing value leaves
  // the field as it was and is no error.
  const auto channels = build.view.AudioChannelConfiguration();
  if (!channels.exists() || !channels.first().value().exists()) return true;
  MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "Audio channel configuration!\n");
  return copy_present(true, channels.first().value().value(),
                      &record->pu1AudioChannelConfiguration);
}

bool copy_video_strings(SetBuild& build) {
  const MPDSchema::CAdaptationSetType_ex& entry = build.entry;
  IZAV_DASH_ADAPTATIONSET_T* record = build.record;
  return copy_present(entry.mime_str_present, entry.mime_str, &record->pu1MimeType) &&
         copy_present(entry.codec_str_present, entry.codec_str, &record->pulCodecs) &&
         copy_present(entry.frameRate_str_present, entry.frameRate_str, &record->pulframeRate);
}

// This is the one kind that looks for preselection descriptors, so the values gathered for the
// period come from audio sets alone. The steps after that are chained with &&, so the first
// failure skips the rest; Representations come last, when the set's own fields are already filled.
bool fill_audio(SetBuild& build) {
  set_identity(build);
  note_preselection_descriptors(build);
  return copy_audio_strings(build) && build_base_urls(build, "copy string error") &&
         copy_lang(build) && build_drm(build) && build_inband_events(build, "audio") &&
         build_descriptors(build, "create kind error", "get descriptor error") &&
         build_representations(build);
}

// `position` and `count` serve only the log line; the index in the record is set by fill_record.
bool fill_video(SetBuild& build, uint32_t position, uint32_t count) {
  MPD_LOG_INFO_AS("mpeg_dash_setup_adaptation_set", "video = %d size = %d\n",
                  static_cast<int>(position), static_cast<int>(count));
  set_identity(build);
  return build_base_urls(build, "create baseurl error") && copy_video_strings(build) &&
         copy_lang(build) && build_drm(build) && build_inband_events(build, "video") &&
         build_descriptors(build, "mpd_parser error", "mpd_parser error") &&
         build_representations(build);
}

// Differs from the other kinds in its font step, which runs before the descriptors are read.
bool fill_subtitle(SetBuild& build) {
  set_identity(build);
  return build_base_urls(build, "create baseurl error") && copy_lang(build) && build_drm(build) &&
         build_inband_events(build, "subtitle") && build_font_download(build) &&
         build_descriptors(build, "create kind error", "get descriptor error") &&
         build_representations(build);
}

// The shortest of the four: it skips inband events and the descriptor step, yet still requires a
// Representation.
bool fill_thumbnail(SetBuild& build) {
  set_alignment(build);
  return build_base_urls(build, "create baseurl error") && copy_lang(build) && build_drm(build) &&
         build_representations(build);
}

bool allocate_arrays(IZAV_DASH_PERIOD_T* period) {
  for (TrackKind kind : kAllKinds) {
    const KindArray array = array_of(period, kind);
    // A kind without sets gets no allocation, and its array pointer is not touched.
    if (*array.count == 0) continue;
    *array.records = IZavDashPb_Table_calloc_AdaptationSet(*array.count);
    if (*array.records == nullptr) {
      // Without an array the count would promise records that are not there.
      *array.count = 0;
      MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "no enough memory\n");
      return false;
    }
  }
  return true;
}

bool fill_record(SetBuild& build, TrackKind kind, uint32_t position, uint32_t count) {
  // The index counts within one kind, not within the whole Period.
  build.record->u4AdaptIndex = position;
  switch (kind) {
    case TrackKind::kVideo:
      return fill_video(build, position, count);
    case TrackKind::kAudio:
      return fill_audio(build);
    case TrackKind::kSubtitle:
      return fill_subtitle(build);
    default:
      return fill_thumbnail(build);
  }
}

bool fill_records(IZAV_DASH_PERIOD_T* period, const MPDSchema::CPeriodType& view,
                  const MPDSchema::CPeriodType_ex& entry, std::vector<std::string>& values) {
  // One running position for each kind, all starting at 0. For sets in the order video, audio,
  // video, the records are video 0, audio 0 and video 1.
  uint32_t next[std::size(kAllKinds)] = {};
  for (const MPDSchema::CAdaptationSetType_ex& set : entry.adaptation_sets) {
    const TrackKind kind = kind_of(set.content_type);
    if (kind == TrackKind::kNone) {
      MPD_LOG_ERROR_AS("mpeg_dash_setup_adaptation_set", "error, unknow content type\n");
      // An unknown type is skipped without using up a position, exactly as the counting pass skips
      // it. If the two passes disagreed, positions would no longer fit the allocated arrays.
      continue;
    }
    const KindArray array = array_of(period, kind);
    const uint32_t position = next[static_cast<size_t>(kind)]++;
    SetBuild build{&(*array.records)[position], set.adaptationset_ptr, set, view, entry, values};
    // Stops at the first failed record, so later sets of any kind are left unfilled.
    if (!fill_record(build, kind, position, *array.count)) return false;
  }
  return true;
}

}  // namespace

// Sets of unknown type are logged and left out of the counts, and the result still reports
// success.
uint32_t mpeg_dash_get_adpataion_type_number(IZAV_DASH_PERIOD_T* period,
                                             const MPDSchema::CPeriodType_ex& entry) {
  // Cleared first, so that counting the same period again does not add to the old numbers.
  for (TrackKind kind : kAllKinds) *array_of(period, kind).count = 0;
  for (const MPDSchema::CAdaptationSetType_ex& set : entry.adaptation_sets) {
    const TrackKind kind = kind_of(set.content_type);
    if (kind == TrackKind::kNone) {
      MPD_LOG_ERROR("no content type ....error\n");
      continue;
    }
    // Member access binds tighter than the prefix operators, so this raises the count in the
    // period, not the pointer to it.
    ++*array_of(period, kind).count;
  }
  MPD_LOG_MAIN("table->u4VideoAdaptationSetSize == %d\n", period->u4VideoAdaptationSetSize);
  MPD_LOG_MAIN("table->u4AudioAdaptationSetSize == %d\n", period->u4AudioAdaptationSetSize);
  MPD_LOG_MAIN("table->u4SubtitleAdaptationSetSize == %d\n", period->u4SubtitleAdaptationSetSize);
  MPD_LOG_INFO("table->u4ThumbnailAdaptationSetSize == %d\n", period->u4ThumbnailAdaptationSetSize);
  return kSetsBuilt;
}

uint32_t mpeg_dash_setup_adaptation_set(IZAV_DASH_PERIOD_T* period,
                                        const MPDSchema::CPeriodType& view,
                                        MPDSchema::CPeriodType_ex& entry) {
  MPD_LOG_MAIN(
      "video adpt size = %d audio  adpt size = %d subtitle  adpt size "
      "= %d thumb  adpt size = %d\n",
      period->u4VideoAdaptationSetSize, period->u4AudioAdaptationSetSize,
      period->u4SubtitleAdaptationSetSize, period->u4ThumbnailAdaptationSetSize);
  std::vector<std::string> preselection_values;
  // The order matters: the records are filled only if every needed array was allocated.
  if (!allocate_arrays(period) || !fill_records(period, view, entry, preselection_values)) {
    return kSetsFailed;
  }
  // Preselections are set up after all records are filled. With no gathered values the call is
  // skipped and the setup goes on.
  if (!preselection_values.empty() &&
      mpeg_dash_setup_preselection_ex(period, static_cast<uint32_t>(preselection_values.size()),
                                      preselection_values) != 0) {
    MPD_LOG_ERROR("setup preselect failed! \n");
    return kSetsFailed;
  }
  // Reached only when everything before it succeeded, so a failed setup does not set the defaults.
  mpeg_dash_get_default_adaptationset(period);
  MPD_LOG_INFO("mpeg_dash_setup_adaptation_set ok\n");
  return kSetsBuilt;
}

// Selects the first set of each kind without looking at the counts: a period with no audio also
// gets audio index 0, so a reader must check the count before using the index. Thumbnails get no
// default.
void mpeg_dash_get_default_adaptationset(IZAV_DASH_PERIOD_T* period) {
  period->i4DefaultVideoIdx = kDefaultTrackIndex;
  period->i4DefaultAudioIdx = kDefaultTrackIndex;
  period->i4DefaultSubtitleIdx = kDefaultTrackIndex;
  MPD_LOG_INFO("default selected track(video == %d, audio == %d, subtitle == %d)\n",
               period->i4DefaultVideoIdx, period->i4DefaultAudioIdx, period->i4DefaultSubtitleIdx);
}
