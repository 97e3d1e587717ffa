/*
 * Answers questions about the streams of one playback by walking its period, adaptation-set and
 * representation records, which it only reads. The stream queries obtain the presentation through
 * a check that refuses bad arguments and clears the outputs, then pick a period, then the sets of
 * one kind in it. Counting and numbering go through shared helpers that receive the exported
 * function's name, so the log shows which query was asked. The adaptation-set count and the audio
 * set index return their number directly and so have no separate error result.
 */
#include "dash_table/stream_queries.h"

#include "dash_table/track_index.h"
#include "dash_table/track_queries.h"

namespace zavdash::tracks {
namespace {

constexpr QueryRefusals kCountTexts{{kTableIsNullText}, {kInvalidParamText}};
constexpr QueryRefusals kCurrentStreamTexts{{kInvalidParamTableText}, {kTableDestroyedText}};
constexpr QueryRefusals kPlainTexts{{kInvalidParamText}, {kInvalidParamText}};
// Without a presentation the list is empty, which is an answer.
constexpr QueryRefusals kBitrateListTexts{{kTableIsNullText}, {nullptr, kQueryDone}};
// An empty first period is used as it stands instead of being passed over, so the bit-rate list
// comes from the very first period or stays empty.
constexpr PeriodCheck kFirstPeriodOfList{EmptyPeriods::kTaken, {"invalid mpd table\n", kQueryNone}};

// The count text is used as a format string with the total as its one argument, so it must keep
// exactly one integer conversion.
struct CountLines {
  const char* none;
  const char* count;
};

// Indexed by track type, so the order has to stay video 0, audio 1, subtitle 2. The helper does
// not check the type; the three count queries pass only these values.
constexpr CountLines kCountLines[] = {
    {"The Mpd do not have Video Stream\n", "VideoStreamNum = %d\n"},
    {"The Mpd do not have Audio Stream\n", "AudioStreamNum = %d\n"},
    {"The Mpd do not have Subtitle Stream\n", "SubtitleStreamNum = %d\n"},
};

// Sums the representations over the kind's sets in one period: sets with 3, 2 and 4
// representations give 9. A period that cannot be found counts 0 with result 0, just like a period
// without the kind.
uint32_t stream_count(const char* function, uint32_t handle, int32_t index, uint32_t type,
                      uint32_t* count) {
  // The logged index is the playback handle, not the period index; the other queries log it the
  // same way.
  DASH_LOG_INFO_AS(function, "index = %d \n", handle);
  // The clearing is handed over as a lambda because count may be null here; it may run only after
  // the null test has passed.
  const IZAV_DASH_MPD_T* const presentation = checked_presentation(
      function, handle, count != nullptr, kCountTexts, ClearAfter::kTable, [&] { *count = 0; });
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, true);
  // A missing period becomes an empty KindSets, so both cases share the branch for a kind without
  // streams.
  const KindSets kind = period != nullptr ? sets_of(*period, type) : KindSets{};
  if (!kind.present()) {
    DASH_LOG_MAIN_AS(function, "%s", kCountLines[type].none);
    return kQueryDone;
  }
  // The additions build on the 0 stored by the lambda above; without that clearing, the caller's
  // old value would be counted too.
  for (uint32_t set = 0; set < kind.count; set++) *count += kind.sets[set].u4RepresentationSize;
  DASH_LOG_INFO_AS(function, kCountLines[type].count, *count);
  return kQueryDone;
}

// Turns a set and representation pair into one running number across the kind's sets. With sets of
// 3 and 2 representations, representation 1 of set 1 is stream 3 + 1 = 4.
uint32_t current_stream(const char* function, uint32_t handle, int32_t index, uint32_t type,
                        uint32_t set, uint32_t rep, uint32_t* number) {
  DASH_LOG_INFO_AS(function, "index = %d \n", handle);
  // The kind decides both when the output is cleared and whether empty periods are passed over. An
  // audio index that lands on an empty period stays there and ends with result 1.
  const bool video = type == kTrackVideo;
  const IZAV_DASH_MPD_T* const presentation = checked_presentation(
      function, handle, number != nullptr, kCurrentStreamTexts,
      video ? ClearAfter::kArguments : ClearAfter::kPresentation, [&] { *number = 0; });
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, video);
  // The signed 64-bit type holds every 32-bit stream number and still leaves room for a negative
  // "not found", which a missing period uses as well.
  const int64_t found = period != nullptr ? stream_number(sets_of(*period, type), set, rep) : -1;
  if (found < 0) {
    DASH_LOG_ERROR_AS(function, "current Id is not available ... \n");
    return kQueryNone;
  }
  *number = static_cast<uint32_t>(found);
  return kQueryDone;
}

// Walks the presentation's periods for the largest resolution; 1 when a period with other sets
// but no video stops the walk.
uint32_t widen_to_largest(const IZAV_DASH_PERIOD_T* period, uint32_t& width, uint32_t& height) {
  // Width and height are input and result at once: the caller starts them at 0 and they grow in
  // place, so a walk that stops early leaves what it had found.
  for (; period != nullptr; period = period->ptNext) {
    if (is_empty_period(*period)) {
      DASH_LOG_MAIN_AS("IZavDashPb_Table_getMaxVideoStreamResolution", "period is empty \n");
      continue;
    }
    const KindSets video = sets_of(*period, kTrackVideo);
    // A period that has, say, only audio is not empty, so it ends the walk here and the periods
    // after it are not looked at.
    if (!video.present()) return kQueryNone;
    for (uint32_t set = 0; set < video.count; set++) {
      const IZAV_DASH_ADAPTATIONSET_T& candidate = video.sets[set];
      // The representation count alone is not enough to index by, since the array itself may be
      // null.
      if (candidate.ptRepresentations == nullptr) continue;
      for (uint32_t rep = 0; rep < candidate.u4RepresentationSize; rep++) {
        const IZAV_DASH_REPRESENTATION_T& r = candidate.ptRepresentations[rep];
        // Both tests must hold, so the stored pair comes from a single representation, not the
        // width of one and the height of another. After 1280x720, a 1920x1080 replaces it, but a
        // 1920x720 does not because its height is not greater.
        if (r.u4Width > width && r.u4Height > height) {
          width = r.u4Width;
          height = r.u4Height;
        }
      }
    }
  }
  return kQueryDone;
}

}  // namespace
}  // namespace zavdash::tracks

using namespace zavdash::tracks;
using zavdash::kHandleCount;

extern "C" {

uint32_t IZavDashPb_Table_getVideoStreamNum(uint32_t handle, int32_t period, uint32_t* count) {
  return stream_count(__func__, handle, period, kTrackVideo, count);
}

uint32_t IZavDashPb_Table_getAudioStreamNum(uint32_t handle, int32_t period, uint32_t* count) {
  return stream_count(__func__, handle, period, kTrackAudio, count);
}

uint32_t IZavDashPb_Table_getSubtitleStreamNum(uint32_t handle, int32_t period, uint32_t* count) {
  return stream_count(__func__, handle, period, kTrackSubtitle, count);
}

uint32_t IZavDashPb_Table_getCurrentVideoStream(uint32_t handle, int32_t period, uint32_t set,
                                                uint32_t rep, uint32_t* number) {
  return current_stream(__func__, handle, period, kTrackVideo, set, rep, number);
}

uint32_t IZavDashPb_Table_getCurrentAudioStream(uint32_t handle, int32_t period, uint32_t set,
                                                uint32_t rep, uint32_t* number) {
  return current_stream(__func__, handle, period, kTrackAudio, set, rep, number);
}

uint32_t IZavDashPb_Table_getStreamQuality(uint32_t handle, int32_t index, uint32_t stream,
                                           uint64_t* bandwidth) {
  DASH_LOG_INFO("index = %d \n", handle);
  const IZAV_DASH_MPD_T* const presentation =
      checked_presentation(__func__, handle, bandwidth != nullptr, kPlainTexts,
                           ClearAfter::kArguments, [&] { *bandwidth = 0; });
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, true);
  // A missing period or one without video is result 1, while a bad stream number in a usable
  // period is result 4 below, so the caller can tell the two apart.
  if (period == nullptr || !sets_of(*period, kTrackVideo).present()) return kQueryNone;
  const IZAV_DASH_REPRESENTATION_T* const representation = video_stream(*period, stream);
  if (representation == nullptr) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  *bandwidth = representation->u8Bandwidth;
  DASH_LOG_INFO("StreamQuality = %llu\n", static_cast<unsigned long long>(*bandwidth));
  return kQueryDone;
}

uint32_t IZavDashPb_Table_getVideoStreamResolution(uint32_t handle, int32_t index, uint32_t stream,
                                                   uint32_t* width, uint32_t* height) {
  DASH_LOG_INFO("index = %d \n", handle);
  const IZAV_DASH_MPD_T* const presentation =
      checked_presentation(__func__, handle, width != nullptr && height != nullptr, kPlainTexts,
                           ClearAfter::kArguments, [&] { *width = *height = 0; });
  if (presentation == nullptr) return kQueryInvalid;
  // Unlike the bandwidth query, this one does not pass over empty periods, so with an empty period
  // in the list the same index can mean different periods in the two.
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, false);
  if (period == nullptr || !sets_of(*period, kTrackVideo).present()) return kQueryNone;
  const IZAV_DASH_REPRESENTATION_T* const representation = video_stream(*period, stream);
  if (representation == nullptr) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  *width = representation->u4Width;
  *height = representation->u4Height;
  DASH_LOG_INFO("width = %d height = %d\n", *width, *height);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_getMaxVideoStreamResolution(uint32_t handle, uint32_t* width,
                                                      uint32_t* height) {
  DASH_LOG_INFO("index = %d \n", handle);
  const IZAV_DASH_MPD_T* const presentation =
      checked_presentation(__func__, handle, width != nullptr && height != nullptr, kPlainTexts,
                           ClearAfter::kArguments, [&] { *width = *height = 0; });
  if (presentation == nullptr) return kQueryInvalid;
  // The outputs themselves serve as the running maxima, which is why they have to be cleared
  // before this call.
  if (widen_to_largest(presentation->ptPeriods, *width, *height) != kQueryDone) return kQueryNone;
  DASH_LOG_INFO("max width = %d height = %d\n", *width, *height);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetBitrateList(uint32_t handle, uint64_t* list, uint32_t* count,
                                         uint32_t capacity) {
  DASH_LOG_INFO("index = %d \n", handle);
  // The count is tested and cleared ahead of the frame, so that each later return, refusals
  // included, leaves a count of 0 that matches an unwritten list.
  if (count == nullptr) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  *count = 0;
  QueryFrame frame(__func__, handle, list != nullptr, kBitrateListTexts);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const first = frame.period(0, kFirstPeriodOfList);
  if (first == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const video = sets_of(*first, kTrackVideo).at(0);
  // A first period without video, or a first set without representations, is an empty list with
  // result 0, not an error.
  if (video == nullptr || video->ptRepresentations == nullptr) return kQueryDone;
  *count = capacity < video->u4RepresentationSize ? capacity : video->u4RepresentationSize;
  DASH_LOG_INFO("bitrate number = %d\n", *count);
  // The count is already limited to the capacity, so the list is not overrun: 5 representations
  // with a capacity of 3 write 3 entries. They keep representation order and are not sorted by
  // bandwidth.
  for (uint32_t i = 0; i < *count; i++) {
    list[i] = video->ptRepresentations[i].u8Bandwidth;
    DASH_LOG_INFO("bitrate = %llu\n", static_cast<unsigned long long>(list[i]));
  }
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetAdaptationSetNumber(uint32_t handle, uint32_t type) {
  DASH_LOG_INFO("index = %d \n", handle);
  if (handle >= kHandleCount || type == kTrackThumbnail) {
    DASH_LOG_ERROR(kInvalidParamText);
    return 0;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR(kTableIsNullText);
    return 0;
  }
  if (table->ptMpd == nullptr) return 0;
  uint32_t number = 0;
  // Sets are added up per period without matching them across periods, so 2 audio sets in each of
  // 3 periods give 6.
  for (const IZAV_DASH_PERIOD_T* period = table->ptMpd->ptPeriods; period != nullptr;
       period = period->ptNext) {
    number += sets_of(*period, type).count;
  }
  DASH_LOG_INFO("AdaptationSetNumber[tType==%d] == %d\n", type, number);
  return number;
}

uint32_t IZavDashPb_Ctrl_GetAudioSetIndex(uint32_t handle) {
  const int32_t index = dash_track_index[handle].audio_seted_idx;
  // A negative index means no choice and is reported as 0, the same value as for the first set.
  return index < 0 ? 0 : static_cast<uint32_t>(index);
}

uint32_t IZavDashPb_Table_getCurrentLineRate(uint32_t /*handle*/, uint8_t* /*value*/) {
  return kQueryDone;
}
}
