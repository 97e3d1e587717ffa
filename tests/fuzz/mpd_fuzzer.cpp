// MPD bytes down the road that an open takes after the download: the file is parsed and the
// handle's table built from it, the opening's bit-rate choice is made, the player's segment
// requests are answered for every track type, and the table queries of the control side are asked
// about the first periods, sets and representations. A dynamic MPD is then refreshed, and the
// requests are made again: from the second document when the input holds a line "@@" and a
// refreshed MPD after it, else from the same file. Everything is released after each input, so
// that a leak shows as one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dash_table/bitrate.h"
#include "dash_table/drm_queries.h"
#include "dash_table/event_queries.h"
#include "dash_table/font_queries.h"
#include "dash_table/format_queries.h"
#include "dash_table/language_queries.h"
#include "dash_table/lookup.h"
#include "dash_table/lookup_record.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/parser_glue.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/record_memory.h"
#include "dash_table/reporting_queries.h"
#include "dash_table/stream_queries.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "fuzz_scratch.h"
#include "mpd_builder/parser_glue.h"

namespace zavdash::fuzz {
namespace {

constexpr uint32_t kHandle = 0;
constexpr uint32_t kBuilt = 0;
// How far into the table the queries and requests reach: enough for every branch between the
// first, a middle and the last item, few enough to keep the runs fast.
constexpr int32_t kPeriodsAsked = 3;
constexpr uint32_t kItemsAsked = 3;
constexpr uint32_t kTrackTypes = 4;
constexpr uint64_t kRequestBandwidth = 2'000'000;
// The clock of a live request stands this long after the availability start.
constexpr uint64_t kLiveClockLeadS = 60;
// An open-ended presentation is asked about as if it lasted an hour.
constexpr uint64_t kOpenEndedAsMs = 3'600'000;
constexpr uint32_t kLiveSearch = 0;
constexpr uint32_t kStaticSearch = 2;
constexpr size_t kTextSize = 1024;

struct Paths {
  std::string mpd = scratch_path("fuzz.mpd");
  std::string refreshed = scratch_path("fuzz-refreshed.mpd");
};

const Paths& paths() {
  static const Paths fixed;
  return fixed;
}

// As the open operation and the open flow leave a playback before the first request.
uint32_t open_table(std::string& path) {
  IZavDashPb_ParserGlue_CreateResource(kHandle);
  IZavDashPb_Table_init_TrackIndex(kHandle);
  reset_template_numbers(kHandle);
  return IZavDashPb_Table_build(kHandle, path.data());
}

void close_table() {
  IZavDashPb_Table_destroy(kHandle);
  IZavDashPb_ParserGlue_DeleteResource(kHandle);
}

void choose_start_quality() {
  uint32_t resolution = 0;
  uint32_t aspect = 0;
  IZavDashPb_Table_Lookup_Bitrate(kHandle, 1, 1, &resolution, &aspect);
}

// One player request: the media lookup, then the index and initialisation lookups on its choice.
void request_segment(uint32_t type, uint64_t time_ms, bool first_play) {
  IZAV_DASH_TABLE_LOOKUP_T lookup{};
  char url[kTextSize] = {};
  lookup.tType = type;
  lookup.eType = kLookupMediaUrl;
  lookup.u8Time = time_ms;
  lookup.u8Bitrate = kRequestBandwidth;
  lookup.u4DashType = table_facts(kHandle).dynamic ? kLiveSearch : kStaticSearch;
  lookup.u8CurTime = dash_url_table[kHandle]->ptMpd->u8AvailabilityStartTime + kLiveClockLeadS;
  lookup.au4FirstPlay[type] = first_play ? 1 : 0;
  lookup.pu1Url = url;
  lookup.u4UrlSize = sizeof(url);
  IZAV_DASH_XLINK_ENTRY_T xlink{};
  IZavDashPb_Table_lookup(kHandle, &lookup, 0, &xlink);
  for (const uint32_t kind : {kLookupIndexUrl, kLookupInitUrl}) {
    lookup.eType = kind;
    std::memset(url, 0, sizeof(url));
    IZavDashPb_Table_lookup(kHandle, &lookup, 1, nullptr);
  }
}

// The first request of each type, then requests at the middle and past the end of the whole
// duration.
void request_segments() {
  uint64_t duration_ms = 0;
  IZavDashPb_Table_GetTotalDuration(kHandle, &duration_ms);
  if (duration_ms == kOpenEndedDurationMs) duration_ms = kOpenEndedAsMs;
  const uint64_t times_ms[] = {0, duration_ms / 2, duration_ms + 1};
  for (uint32_t type = 0; type < kTrackTypes; ++type) {
    for (size_t i = 0; i < sizeof(times_ms) / sizeof(times_ms[0]); ++i)
      request_segment(type, times_ms[i], i == 0);
  }
}

void ask_presentation() {
  char text[kTextSize];
  uint64_t value = 0;
  uint32_t word = 0;
  double start_ms = 0;
  uint8_t flag = 0;
  IZavDashPb_Table_getMPDCI(kHandle, text);
  IZavDashPb_Table_getMPDmrsUrl(kHandle, text);
  IZavDashPb_Table_GetStartDate(kHandle, &start_ms);
  IZavDashPb_Table_GetPublishTime(kHandle, &value);
  IZavDashPb_Table_GetPresentationDuration(kHandle, &value);
  IZavDashPb_Table_SetEnginePlayFlag(kHandle, &word);
  IZavDashPb_Table_container(kHandle, &word);
  IZavDashPb_Table_getT0Tm(kHandle);
  IZavDashPb_Table_getProbability(kHandle, &word);
  std::memset(text, 0, sizeof(text));
  IZavDashPb_Table_getReportingUrl(kHandle, text);
  DashPb_Table_getUTCTimingUrl(kHandle, text, &flag);
  IZavDashPb_Table_getMaxVideoStreamResolution(kHandle, &word, &word);
  uint64_t bitrates[16] = {};
  IZavDashPb_Table_GetBitrateList(kHandle, bitrates, &word, 16);
  IZavDashPb_Table_isAudioBandwidthChg(kHandle);
  IZavDashPb_Table_bufferSize(kHandle, &word);
  IZavDashPb_Table_DrmExist(kHandle);
  static IZAV_DASH_PB_MPD_INFO_T info;
  std::memset(&info, 0, sizeof(info));
  IZavDashPb_Table_getMPDInfo(kHandle, &info);
}

void ask_drm_copies() {
  IZAV_DASH_DRM_INFO_T pairs[kDrmInfoPairCapacity] = {};
  uint32_t count = 0;
  if (IZavDashPb_Table_getDRMInfo(kHandle, pairs, &count) != 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    IZavDashPb_Table_free_Marlin_DRM(pairs[i].ptMarlin, 1);
    IZavDashPb_Table_free_PlayReady20_DRM(pairs[i].ptPlayReady20, 1);
  }
}

void ask_representation(int32_t period, uint32_t set, uint32_t rep) {
  char format[IZAV_DASH_TABLE_FORMAT_INFO_LEN];
  uint32_t length = 0;
  IZavDashPb_Table_getVideoFormat(kHandle, period, set, rep, format, &length);
  IZavDashPb_Table_getAudioFormat(kHandle, period, set, rep, format, &length);
  IZavDashPb_Table_getVideoCodecs(kHandle, period, set, rep, format, &length);
  IZavDashPb_Table_getAudioSampleRate(kHandle, period, set, rep, format, &length);
  IZavDashPb_Table_getVideoFrameRate(kHandle, period, set, rep, format, &length);
  IZavDashPb_Table_getCurAudioCodec(kHandle, period, set, rep, format, &length);
  uint32_t number = 0;
  IZavDashPb_Table_getCurrentVideoStream(kHandle, period, set, rep, &number);
  IZavDashPb_Table_getCurrentAudioStream(kHandle, period, set, rep, &number);
  uint32_t found = 0;
  uint32_t declarations = 0;
  IZAV_DASH_INBAND_EVENT_INFO_T inband{};
  for (uint32_t type = 0; type < 3; ++type)
    IZavDashPb_Table_GetCurrentInbandEvent(kHandle, period, set, rep, type, &found, &declarations,
                                           &inband);
  IZAV_DASH_SUBTITLEFONT_T font{};
  uint32_t font_kind = 0;
  IZavDashPb_Table_getSubtitleFontInfo(kHandle, period, set, rep, &font, &font_kind);
}

void ask_set(int32_t period, uint32_t set) {
  for (uint32_t type = 0; type < 3; ++type) {
    IZAV_DASH_PB_LANG_INFO_T language{};
    IZavDashPb_Table_GetLangsByIdx(kHandle, type, period, set, &language);
    uint32_t id = 0;
    IZavDashPb_Ctrl_GetAdpSetIdNo(kHandle, type, period, set, &id);
  }
  uint32_t label_size = 0;
  if (IZavDashPb_Table_GetAudioLabelSizeByIdx(kHandle, period, set, &label_size) == 0) {
    std::string label(label_size + 1, '\0');
    for (uint32_t rep = 0; rep < kItemsAsked; ++rep)
      IZavDashPb_Table_GetLabelbyIdx(kHandle, period, set, rep, label.data());
  }
  for (uint32_t rep = 0; rep < kItemsAsked; ++rep) ask_representation(period, set, rep);
}

void ask_period(int32_t period) {
  char text[kTextSize];
  IZavDashPb_Table_getPeriodCI(kHandle, period, text);
  IZavDashPb_Table_getPeriodID(kHandle, period, text);
  IZAV_DASH_PARENTALRATING_T rating{};
  IZavDashPb_Table_GetCurrentPeriodParetalRating(kHandle, period, &rating);
  uint32_t count = 0;
  IZavDashPb_Table_getVideoStreamNum(kHandle, period, &count);
  IZavDashPb_Table_getAudioStreamNum(kHandle, period, &count);
  IZavDashPb_Table_getSubtitleStreamNum(kHandle, period, &count);
  IZavDashPb_Table_GetCurPeriodPreSelectNumEX(kHandle, period, &count);
  for (int32_t kind = 0; kind < static_cast<int32_t>(kTrackTypes); ++kind)
    IZavDashPb_Table_GetAdaptNumberonPeriod(kHandle, kind, period, &count);
  for (uint32_t stream = 0; stream < kItemsAsked; ++stream) {
    uint64_t bandwidth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    IZavDashPb_Table_getStreamQuality(kHandle, period, stream, &bandwidth);
    IZavDashPb_Table_getVideoStreamResolution(kHandle, period, stream, &width, &height);
  }
  IZavDashPb_Table_getAudioCodec(kHandle, period, text, sizeof(text));
  uint32_t has_streams = 0;
  IZAV_DASH_EVENTSTREAM_T* streams = nullptr;
  IZavDashPb_Table_GetCurrentEventStream(kHandle, period, &has_streams, nullptr, &streams);
  static IZAV_DASH_EVENT_CUE_T cue;
  std::memset(&cue, 0, sizeof(cue));
  IZavDashPb_Ctrl_GetEventStream(kHandle, period, 0, &cue, 0);
  for (uint32_t set = 0; set < kItemsAsked; ++set) ask_set(period, set);
}

// The preselections of the period at the start, and an MPEG-H action for the first of them.
void ask_preselections() {
  uint32_t count = 0;
  IZavDashPb_Table_GetCurPeriodPreSelectNum(kHandle, 0, &count);
  IZAV_DASH_PRESELECTION_INFO_T info{};
  for (uint16_t index = 0; index < kItemsAsked; ++index) {
    if (IZavDashPb_Table_getPreselection(kHandle, 0, index, &info) == 0)
      IZavDashPb_Table_SetPreSelection(kHandle, 0, &info);
  }
  uint32_t indices[3] = {};
  uint32_t tag = 0;
  char codecs[64] = {};
  IZavDashPb_Table_GetAudioPreSelectInfo(kHandle, &count, indices, &tag, codecs);
  char action[kTextSize] = {};
  IZavDashPb_Table_CombineAction(kHandle, action, 0);
}

void ask_queries() {
  ask_presentation();
  ask_drm_copies();
  for (int32_t period = 0; period < kPeriodsAsked; ++period) ask_period(period);
  ask_preselections();
  IZavDashPb_Table_IsPeriodChanged(kHandle, 0, 1);
}

}  // namespace
}  // namespace zavdash::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zavdash::fuzz::enter_scratch_root();
  zavdash::fuzz::hold_xml_platform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zavdash::fuzz;
  const TwoDocuments input = split_documents(data, size);
  std::string path = paths().mpd;
  std::string refreshed = input.has_second ? paths().refreshed : path;
  if (!write_file(path, input.first)) return 0;
  if (input.has_second && !write_file(refreshed, input.second)) return 0;
  if (open_table(path) == kBuilt) {
    choose_start_quality();
    request_segments();
    ask_queries();
    if (zavdash::table_facts(kHandle).dynamic) {
      IZavDashPb_Table_update(kHandle, refreshed.data());
      request_segments();
    }
  }
  close_table();
  return 0;
}
