/*
 * Asks the module about one playback, query by query, and formats the answers as lines of text. A
 * Lister ties the module to a handle; its sections append to one shared vector, so the order of
 * calls in list_tracks is the order of the output. Failed queries do not stop the listing: they
 * show up as no tracks, no "*" mark, or placeholder values.
 */
#include "track_listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zavdash/dash_module.h"

namespace dashplay {
namespace {

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr size_t kTextSize = 128;       // the module's text buffers for codecs and MIME types
// GetPeriodID is handed a pointer without a size, so shrinking this could let the module write
// past the array.
constexpr size_t kPeriodIdSize = 1024;  // and for period ids

// A text field that the module fills and terminates, shown as "-" when empty.
std::string shown(const char* text, size_t capacity) {
  // The search stops at the capacity, so a field filled to its last byte without a terminator is
  // still read within its bounds.
  const size_t length = strnlen(text, capacity);
  return length == 0 ? "-" : std::string(text, length);
}

// The attribute lets the compiler check the arguments against the pattern, which a variadic
// function otherwise would not get.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  // Longer text is cut to 511 characters and the terminator, which a very long period id can
  // reach.
  char line[512];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(line, sizeof(line), pattern, arguments);
  va_end(arguments);
  return line;
}

class Lister {
 public:
  Lister(const Module& module, uint32_t handle) : module_(module), handle_(handle) {}

  // Operation has to be the type of the function that sits in the slot. The two are given
  // separately, so a mismatched pair compiles and calls the function with the wrong signature.
  template <typename Operation, typename... Arguments>
  uint32_t call(Slot slot, Arguments... arguments) const {
    return module_.method<Operation>(slot)(handle_, arguments...);
  }

  // The number that a count operation answers; 0 when it fails.
  template <typename Operation>
  uint32_t count(Slot slot) const {
    uint32_t number = 0;
    return call<Operation>(slot, &number) == kOk ? number : 0;
  }

  template <typename Operation>
  int32_t current(Slot slot) const {
    // A failed query gives -1, which equals no listed track, so no line gets the "*".
    int32_t index = -1;
    return call<Operation>(slot, &index) == kOk ? index : -1;
  }

  void periods(const PlaybackView& playback, std::vector<std::string>& lines) const {
    char id[kPeriodIdSize] = {};
    const bool playing = call<decltype(&IZavDashPb_Ctrl_GetPeriodID)>(kSlotGetPeriodID, id) == kOk;
    for (size_t index = 0; index < playback.periods.size(); index++) {
      const PeriodView& period = playback.periods[index];
      lines.push_back(format("period %zu id=%s start=%llu ms duration=%llu ms", index,
                             period.id.empty() ? "-" : period.id.c_str(),
                             static_cast<unsigned long long>(period.start_ms),
                             static_cast<unsigned long long>(period.duration_ms)));
    }
    // Heads the track lines that the next sections append, so it must stay last here. An id the
    // module did not give shows as "?", an empty one as "-". The temporary string lives until
    // format() has returned, which keeps its c_str() valid.
    lines.push_back(
        format("tracks of period id=%s", playing ? shown(id, sizeof(id)).c_str() : "?"));
  }

  void video(std::vector<std::string>& lines) const {
    const uint32_t tracks =
        count<decltype(&IZavDashPb_Ctrl_GetVideoTrackNumber)>(kSlotGetVideoTrackNumber);
    const int32_t playing =
        current<decltype(&IZavDashPb_Ctrl_GetVideoCurIndex)>(kSlotGetVideoCurIndex);
    char codecs[kTextSize] = {};
    uint32_t length = 0;
    // The query names no track, so its answer is printed only on the line of the playing one and
    // the others show "-". The buffer starts zeroed, so a query that writes nothing also gives
    // "-".
    call<decltype(&IZavDashPb_Ctrl_GetVideoCodecs)>(kSlotGetVideoCodecs, codecs, &length);
    for (uint32_t track = 0; track < tracks; track++) {
      IZAV_DASH_PB_VIDEO_INFO_T info{};
      const bool described =
          call<decltype(&IZavDashPb_Ctrl_GetVideoInfo)>(kSlotGetVideoInfo, track, &info) == kOk;
      // Hides the member template of the same name for the rest of the loop body, so the playing
      // index has to be fetched before the loop.
      const bool current = static_cast<int32_t>(track) == playing;
      lines.push_back(format("video %u%s set=%u lang=- codecs=%s label=- role=%u", track,
                             current ? "*" : "", described ? info.adaptation_set_id : 0,
                             current ? shown(codecs, sizeof(codecs)).c_str() : "-",
                             described ? info.kind : 0));
    }
  }

  // The codecs query walks the audio tracks one per call, from the first after opening.
  void audio(std::vector<std::string>& lines) const {
    const uint32_t tracks =
        count<decltype(&IZavDashPb_Ctrl_GetAudioTrackNumber)>(kSlotGetAudioTrackNumber);
    const int32_t playing =
        current<decltype(&IZavDashPb_Ctrl_GetAudioCurIndex)>(kSlotGetAudioCurIndex);
    for (uint32_t track = 0; track < tracks; track++) {
      IZAV_DASH_PB_LANG_INFO_T info{};
      // The result is not checked: if nothing is written, the zeroed struct prints as set=0,
      // lang=- and role=0.
      call<decltype(&IZavDashPb_Ctrl_GetAudioInfoIdx)>(kSlotGetAudioInfoIdx, track, &info);
      char codecs[kTextSize] = {};
      // Must run exactly once per track and in track order: a skipped or repeated call would pair
      // the codecs with the wrong tracks from there on. The buffer is new for each track, so one
      // track's codecs cannot show up on the next.
      call<decltype(&IZavDashPb_Ctrl_GetAudioCodec)>(kSlotGetAudioCodec, codecs,
                                                     static_cast<uint32_t>(sizeof(codecs)));
      lines.push_back(
          format("audio %u%s set=%u lang=%s codecs=%s label=%s role=%u", track,
                 static_cast<int32_t>(track) == playing ? "*" : "", info.u4AdaptationSetId,
                 shown(info.au1Language, sizeof(info.au1Language)).c_str(),
                 shown(codecs, sizeof(codecs)).c_str(), label(track).c_str(), info.u4Kind));
    }
  }

  void subtitles(std::vector<std::string>& lines) const {
    const uint32_t tracks =
        count<decltype(&IZavDashPb_Ctrl_GetSubtitleTrackNumber)>(kSlotGetSubtitleTrackNumber);
    const int32_t shown_track =
        current<decltype(&IZavDashPb_Ctrl_GetSubtitleCurIndex)>(kSlotGetSubtitleCurIndex);
    for (uint32_t track = 0; track < tracks; track++) {
      IZAV_DASH_PB_LANG_INFO_T info{};
      call<decltype(&IZavDashPb_Ctrl_GetSubtitleInfoIdx)>(kSlotGetSubtitleInfoIdx, track, &info);
      // codecs and label are fixed dashes, which keeps the same fields as on the audio lines.
      lines.push_back(
          format("subtitle %u%s set=%u lang=%s codecs=- label=- role=%u", track,
                 static_cast<int32_t>(track) == shown_track ? "*" : "", info.u4AdaptationSetId,
                 shown(info.au1Language, sizeof(info.au1Language)).c_str(), info.u4Kind));
    }
  }

  void preselections(std::vector<std::string>& lines) const {
    const uint32_t number =
        count<decltype(&IZavDashPb_Ctrl_GetPreSelectTrackNumber)>(kSlotGetPreSelectTrackNumber);
    const int32_t active =
        current<decltype(&IZavDashPb_Ctrl_GetPreselectCurIndex)>(kSlotGetPreselectCurIndex);
    for (uint32_t index = 0; index < number; index++) {
      IZAV_DASH_PRESELECTION_INFO_T description{};
      if (call<decltype(&IZavDashPb_Ctrl_GetPreselection)>(
              kSlotGetPreselection, static_cast<int32_t>(index), &description) != kOk) {
        // An entry that cannot be read still gets its line, so the indexes in the listing have no
        // gaps.
        lines.push_back(format("preselection %u unreadable", index));
        continue;
      }
      lines.push_back(
          format("preselection %u%s tag=%u id=%s components=%s lang=%s codecs=%s", index,
                 static_cast<int32_t>(index) == active ? "*" : "", description.u4Tag,
                 shown(description.au1Id, sizeof(description.au1Id)).c_str(),
                 shown(description.au1Components, sizeof(description.au1Components)).c_str(),
                 shown(description.au1Language, sizeof(description.au1Language)).c_str(),
                 shown(description.au1Codec, sizeof(description.au1Codec)).c_str()));
    }
  }

  void video_streams(std::vector<std::string>& lines) const {
    const uint32_t streams =
        count<decltype(&IZavDashPb_Ctrl_GetVideoStreamNum)>(kSlotGetVideoStreamNum);
    for (uint32_t stream = 0; stream < streams; stream++) {
      // Declared inside the loop so that a failed query shows 0 and not the previous stream's
      // figures.
      uint64_t bandwidth = 0;
      uint32_t width = 0;
      uint32_t height = 0;
      call<decltype(&IZavDashPb_Ctrl_GetStreamQuality)>(kSlotGetStreamQuality, stream, &bandwidth);
      call<decltype(&IZavDashPb_Ctrl_GetVideoStreamResolution)>(kSlotGetVideoStreamResolution,
                                                                stream, &width, &height);
      lines.push_back(format("video stream %u bandwidth=%llu resolution=%ux%u", stream,
                             static_cast<unsigned long long>(bandwidth), width, height));
    }
  }

 private:
  // The label query copies the label and its terminator, so the buffer is sized by the size
  // query first.
  std::string label(uint32_t track) const {
    uint32_t size = 0;
    if (call<decltype(&IZavDashPb_Ctrl_GetAudioLabelSizeByIdx)>(kSlotGetAudioLabelSizeByIdx, track,
                                                                &size) != kOk) {
      return "-";
    }
    // One zero byte more than the size reported: a size of 7 gives 8 bytes, so the text ends in a
    // terminator even if the size leaves it out. A size of 0 still gives a valid one-byte buffer,
    // shown as "-".
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    if (call<decltype(&IZavDashPb_Ctrl_GetAudioLabelByIdx)>(kSlotGetAudioLabelByIdx, track,
                                                            text.data()) != kOk) {
      return "-";
    }
    return shown(text.data(), text.size());
  }

  const Module& module_;
  const uint32_t handle_;
};

}  // namespace

// The handle is used without looking at has_handle, so the playback passed in must have been
// opened and not yet closed.
std::vector<std::string> list_tracks(const Module& module, const PlaybackView& playback) {
  std::vector<std::string> lines;
  const Lister lister(module, playback.handle);
  lister.periods(playback, lines);
  lister.video(lines);
  lister.audio(lines);
  lister.subtitles(lines);
  lister.preselections(lines);
  lister.video_streams(lines);
  return lines;
}

}  // namespace dashplay
