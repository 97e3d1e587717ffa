/*
 * Copies one text attribute of an adaptation set, such as its MIME type or codecs, into the
 * caller's buffer. Most of the exported functions differ only in the FormatField row they pass to
 * format_text, which checks the call, finds the set, measures the text and only then writes. The
 * audio codec enumeration goes its own way: it steps through the period's audio sets by a cursor
 * kept per handle in dash_track_index, so its answer depends on earlier calls.
 */
#include "dash_table/format_queries.h"

#include <cstring>

#include "dash_table/track_index.h"
#include "dash_table/track_queries.h"

namespace zavdash::tracks {
namespace {

constexpr QueryRefusals kFormatTexts{{kInvalidParamTableText}, {kTableDestroyedText}};

// One format text: the kind and the set field it comes from, with the names its lines carry.
struct FormatField {
  uint32_t type;
  // A pointer to member, so that one routine can read whichever text the row names.
  char* IZAV_DASH_ADAPTATIONSET_T::*field;
  const char* field_name;
  // When true the call needs both the text and the length output; when false either one is enough.
  bool both_outputs_required;
};

constexpr FormatField kVideoFormat{kTrackVideo, &IZAV_DASH_ADAPTATIONSET_T::pu1MimeType,
                                   "pu1MimeType", false};
constexpr FormatField kAudioFormat{kTrackAudio, &IZAV_DASH_ADAPTATIONSET_T::pu1MimeType,
                                   "pu1MimeType", false};
constexpr FormatField kVideoCodecs{kTrackVideo, &IZAV_DASH_ADAPTATIONSET_T::pulCodecs, "pulCodecs",
                                   false};
constexpr FormatField kCurAudioCodec{kTrackAudio, &IZAV_DASH_ADAPTATIONSET_T::pulCodecs,
                                     "pulCodecs", true};
constexpr FormatField kAudioSampleRate{
    kTrackAudio, &IZAV_DASH_ADAPTATIONSET_T::pulaudioSamplingRate, "pulaudioSamplingRate", false};
constexpr FormatField kVideoFrameRate{kTrackVideo, &IZAV_DASH_ADAPTATIONSET_T::pulframeRate,
                                      "pulframeRate", false};

// Anything but video is named as audio, which holds for the rows above; a row of another kind
// would need its own name here.
const char* array_name(uint32_t type) {
  return type == kTrackVideo ? "ptVideoAdaptationSets" : "ptAudioAdaptationSets";
}

// The set at the indices, when its representation exists too; null after the line otherwise.
const IZAV_DASH_ADAPTATIONSET_T* set_with_rep(const char* function,
                                              const IZAV_DASH_MPD_T& presentation, int32_t index,
                                              uint32_t type, uint32_t set, uint32_t rep) {
  const IZAV_DASH_PERIOD_T* const period = period_at(presentation, index, false);
  const IZAV_DASH_ADAPTATIONSET_T* const chosen =
      period != nullptr ? sets_of(*period, type).at(set) : nullptr;
  // The representation is only checked against the count, not read: with 2 representations, index
  // 1 passes and index 2 is refused.
  if (chosen != nullptr && rep < chosen->u4RepresentationSize) return chosen;
  DASH_LOG_ERROR_AS(function, "current Id is not available ... \n");
  return nullptr;
}

// The set's text, with its length, when it is present and shorter than the format buffer; null
// after the line that says which it is not.
const char* fitting_text(const char* function, const FormatField& format,
                         const IZAV_DASH_ADAPTATIONSET_T& set, size_t& length) {
  const char* const value = set.*format.field;
  if (value == nullptr) {
    DASH_LOG_ERROR_AS(function, "curPeriod->%s[adaptid].%s is null\n", array_name(format.type),
                      format.field_name);
    return nullptr;
  }
  // Counting stops at 128, so a result of 128 means too long whatever the real length; 127
  // characters is the longest text that fits with its terminator.
  length = strnlen(value, IZAV_DASH_TABLE_FORMAT_INFO_LEN);
  if (length < IZAV_DASH_TABLE_FORMAT_INFO_LEN) return value;
  // Only this log line needs the full length, hence the second count without a bound.
  DASH_LOG_ERROR_AS(function,
                    "curPeriod->%s[adaptid].%s is too long, (%d >= "
                    "IZAV_DASH_TABLE_FORMAT_INFO_LEN)\n",
                    array_name(format.type), format.field_name,
                    static_cast<int>(std::strlen(value)));
  return nullptr;
}

// Both outputs are written after the last check, so a call that does not return kQueryDone leaves
// them as they were.
uint32_t format_text(const char* function, const FormatField& format, uint32_t handle,
                     int32_t index, uint32_t set, uint32_t rep, char* text, uint32_t* length) {
  DASH_LOG_INFO_AS(function, "index = %d \n", handle);
  const bool given = format.both_outputs_required ? text != nullptr && length != nullptr
                                                  : text != nullptr || length != nullptr;
  const IZAV_DASH_MPD_T* const presentation =
      checked_presentation(function, handle, given, kFormatTexts, ClearAfter::kArguments, [] {});
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_ADAPTATIONSET_T* const chosen =
      set_with_rep(function, *presentation, index, format.type, set, rep);
  if (chosen == nullptr) return kQueryNone;
  size_t value_length = 0;
  const char* const value = fitting_text(function, format, *chosen, value_length);
  if (value == nullptr) return kQueryNone;
  // The extra byte brings the terminator along, so at most 128 bytes are written.
  if (text != nullptr) std::memcpy(text, value, value_length + 1);
  if (length != nullptr) *length = static_cast<uint32_t>(value_length);
  DASH_LOG_INFO_AS(function, "%s = %s\n", format.field_name, value);
  DASH_LOG_INFO_AS(function, "%s len = %d\n", format.field_name, static_cast<int>(value_length));
  return kQueryDone;
}

}  // namespace
}  // namespace zavdash::tracks

using namespace zavdash::tracks;

extern "C" {

uint32_t IZavDashPb_Table_getVideoFormat(uint32_t handle, int32_t period, uint32_t set,
                                         uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kVideoFormat, handle, period, set, rep, text, length);
}

uint32_t IZavDashPb_Table_getAudioFormat(uint32_t handle, int32_t period, uint32_t set,
                                         uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kAudioFormat, handle, period, set, rep, text, length);
}

uint32_t IZavDashPb_Table_getVideoCodecs(uint32_t handle, int32_t period, uint32_t set,
                                         uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kVideoCodecs, handle, period, set, rep, text, length);
}

uint32_t IZavDashPb_Table_getAudioSampleRate(uint32_t handle, int32_t period, uint32_t set,
                                             uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kAudioSampleRate, handle, period, set, rep, text, length);
}

uint32_t IZavDashPb_Table_getVideoFrameRate(uint32_t handle, int32_t period, uint32_t set,
                                            uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kVideoFrameRate, handle, period, set, rep, text, length);
}

uint32_t IZavDashPb_Table_getCurAudioCodec(uint32_t handle, int32_t period, uint32_t set,
                                           uint32_t rep, char* text, uint32_t* length) {
  return format_text(__func__, kCurAudioCodec, handle, period, set, rep, text, length);
}

// Each successful call hands out one codecs text and moves the cursor, so a caller lists the audio
// sets by calling again with the same period.
uint32_t IZavDashPb_Table_getAudioCodec(uint32_t handle, int32_t index, char* text, uint32_t size) {
  DASH_LOG_INFO("index = %d \n", handle);
  constexpr QueryRefusals kTexts{{kInvalidParamText}, {kInvalidParamText}};
  const IZAV_DASH_MPD_T* const presentation = checked_presentation(
      __func__, handle, text != nullptr && size != 0, kTexts, ClearAfter::kArguments, [] {});
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, false);
  if (period == nullptr) {
    DASH_LOG_ERROR("current PeriodId is not available ... \n");
    return kQueryNone;
  }
  // A reference, so that the step below lasts into the next call. It is taken only after the
  // handle has passed its check, because the handle indexes the array.
  uint32_t& cursor = dash_track_index[handle].audio_codec_cursor;
  const KindSets audio = sets_of(*period, kTrackAudio);
  const IZAV_DASH_ADAPTATIONSET_T* const set = audio.at(cursor);
  // The cursor is kept per handle, not per period, so it can lie past the sets of a period that
  // has fewer of them.
  if (set == nullptr || set->pulCodecs == nullptr) return kQueryNone;
  // `size` is not 0 here, so the subtraction cannot wrap. A size of 5 cuts "mp4a.40.2" to "mp4a"
  // and its terminator.
  const size_t length = strnlen(set->pulCodecs, size - 1);
  std::memcpy(text, set->pulCodecs, length);
  text[length] = '\0';
  cursor++;
  // With 3 audio sets the cursor runs 0, 1, 2 and back to 0; the return value does not show the
  // wrap.
  if (cursor >= audio.count) cursor = 0;
  DASH_LOG_INFO("pulCodecs = %s\n", text);
  return kQueryDone;
}
}
