#include "dash_ctrl/player/entry_assembly.h"

#include <cstring>

#include "dash_ctrl/controller_state.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/log.h"
#include "url_resolver.h"

namespace zavdash {
namespace {

// Sub-entry kinds that are not a media stream type.
constexpr uint32_t kKindInit = IZAV_PB_CTRL_DASH_KIND_INIT;
constexpr uint32_t kKindIndex = IZAV_PB_CTRL_DASH_KIND_INDEX;
// The lines of the copy's steps name the copy.
constexpr char kCopyToEntry[] = "DashPb_Copy_Data_To_Entry";

// Copies at most `size` - 1 characters and terminates.
void copy_bounded(char* out, size_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The sub-entry kind of an answer, or false for a URL kind the back-end has no place for.
bool sub_entry_kind(const IZAV_DASH_TABLE_LOOKUP_T& lookup, uint32_t stream_type, uint32_t* kind) {
  switch (lookup.eType) {
    case kLookupInitUrl:
      *kind = kKindInit;
      return true;
    case kLookupIndexUrl:
      *kind = kKindIndex;
      return true;
    case kLookupMediaUrl:
      *kind = stream_type;
      return stream_type < kPlayerStreamSlots;
    default:
      return false;
  }
}

// The last media and initialisation URLs of video and audio, for the error handling and the
// error report.
void note_handed_urls(dash_ctrl_handle& playback, const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  if (lookup.tType != kTrackVideo && lookup.tType != kTrackAudio) return;
  if (lookup.eType == kLookupMediaUrl)
    copy_bounded(playback.last_media_url, sizeof(playback.last_media_url), lookup.pu1Url);
  else if (lookup.eType == kLookupInitUrl)
    copy_bounded(playback.init_urls[lookup.tType], kUrlBytes, lookup.pu1Url);
}

// Outside a seek the delivered end only grows. Subtitles are left out: the end-of-stream handling
// compares it with the presentation's duration, and subtitles reaching the end must not hide a
// video or audio stream that failed.
void note_delivered_end(dash_ctrl_handle& playback, const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  if (lookup.tType == kTrackSubtitle) return;
  const uint64_t end = lookup.u8Time + lookup.u8DurationMs;
  if (playback.is_seeking) playback.delivered_end = end;
  if (end > playback.delivered_end) playback.delivered_end = end;
}

void fill_sub_entry(IZAV_PB_CTRL_DASH_SUBENTRY_T& sub, uint32_t kind,
                    const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  sub.u4Kind = kind;
  sub.u8Bitrate = lookup.u8Bitrate;
  sub.u8StartTime = lookup.u8Time;
  sub.u8Duration = lookup.u8DurationMs;
  sub.repoffsetMs = lookup.repoffsetMs;
  sub.u8RangeFirst = lookup.u4RangeStart;
  sub.u8RangeLast = lookup.u4RangeEnd;
  sub.u4UrlLen = static_cast<uint32_t>(strnlen(sub.url, sizeof(sub.url)));
  sub.fgAligned = lookup.u4SubsegmentAlignment != 0 ? 1 : 0;
  std::memcpy(sub.entryKey, lookup.au1Key, sizeof(sub.entryKey));
  sub.entryKey[sizeof(sub.entryKey) - 1] = '\0';
}

// The lookup wrote its URL into this sub-entry; an empty one would send the back-end nowhere.
bool copy_url(IZAV_PB_CTRL_DASH_SUBENTRY_T& sub, const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  if (lookup.pu1Url == nullptr || lookup.pu1Url[0] == '\0') return false;
  if (lookup.pu1Url != sub.url) copy_bounded(sub.url, sizeof(sub.url), lookup.pu1Url);
  return true;
}

// What the playback keeps of an entry handed over. An entry of the current table ends its
// stream's reading of positions through the periods of a replaced one.
void note_hand_over(dash_ctrl_handle& playback, const IZAV_DASH_TABLE_LOOKUP_T& lookup,
                    uint32_t kind) {
  note_handed_urls(playback, lookup);
  note_delivered_end(playback, lookup);
  playback.stream_ids_stale[kind] = 0;
}

void fill_entry(IZAV_PB_CTRL_DASH_ENTRY_T& entry, const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  if (lookup.eType == kLookupMediaUrl) {
    entry.u8AvailStartTime = lookup.u8AvailableStartTime;
    entry.u8AvailEndTime = lookup.u8AvailableEndTime;
  }
  entry.u4MaxRateCode = lookup.u4RateCode;
}

void log_sub_entry(const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub,
                   const IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  DASH_LOG_DEBUG_AS(kCopyToEntry, "[startWithSAP]startWithSAP == %d\n",
                    static_cast<int>(lookup.i4StartWithSAP));
  DASH_LOG_DEBUG_AS(kCopyToEntry, "[time]u8StartTime == %llu  u8Duration == %llu\n",
                    static_cast<unsigned long long>(sub.u8StartTime),
                    static_cast<unsigned long long>(sub.u8Duration));
  DASH_LOG_DEBUG_AS(kCopyToEntry, "[byte range]first == %llu  last == %llu\n",
                    static_cast<unsigned long long>(sub.u8RangeFirst),
                    static_cast<unsigned long long>(sub.u8RangeLast));
}

}  // namespace

bool resolve_against(const char* base, const char* url, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  if (url == nullptr || size > UINT32_MAX) return false;
  if (is_absolute_url(url)) {
    if (strnlen(url, size) == size) return false;
    copy_bounded(out, size, url);
    return true;
  }
  if (!is_absolute_url(base)) return false;
  if (URIParser_get_url(base, url, out, static_cast<uint32_t>(size)) == 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace zavdash

using namespace zavdash;

uint32_t DashPb_mapProfile(uint32_t profileType) {
  struct ProfileCode {
    uint32_t profile_type;
    uint32_t back_end_code;
  };
  // On-demand, live, the two MPEG-2 TS profiles, and two more of the builder's codes.
  static constexpr ProfileCode kCodes[] = {{2, 1}, {3, 2}, {4, 4}, {5, 5}, {6, 3}, {7, 0}};
  // Main, full and every profile not recognised.
  constexpr uint32_t kMainProfileCode = 3;
  for (const ProfileCode& code : kCodes)
    if (code.profile_type == profileType) return code.back_end_code;
  return kMainProfileCode;
}

uint32_t DashPb_mapSubType(uint32_t subtitleType) {
  constexpr uint32_t kFirstKnownType = 1;
  constexpr uint32_t kLastKnownType = 2;
  return subtitleType >= kFirstKnownType && subtitleType <= kLastKnownType ? subtitleType : 0;
}

uint32_t DashPb_Handle_BaseUrl(IZAV_DASH_TABLE_LOOKUP_T* lookup, uint32_t handle) {
  constexpr uint32_t kUsable = 0;
  constexpr uint32_t kUnusable = 1;
  if (lookup == nullptr || lookup->pu1Url == nullptr || handle >= kHandleCount) return kUnusable;
  char* url = lookup->pu1Url;
  if (is_absolute_url(url)) {
    DASH_LOG_MAIN("URL is %s  (http has been contained, directly return ... )\n", url);
    return kUsable;
  }
  DASH_LOG_DEBUG("URL is %s\n", url);
  const char* mpd_url = g_dash_ctrl.handles[handle].mpd_url;
  if (mpd_url[0] == '\0') {
    DASH_LOG_ERROR("no base url\n");
    return kUnusable;
  }
  if (!is_absolute_url(mpd_url)) {
    DASH_LOG_ERROR("error base url %s\n", mpd_url);
    return kUnusable;
  }
  char resolved[URL_RESOLVER_OUTPUT_SIZE] = {};
  if (!resolve_against(mpd_url, url, resolved, sizeof(resolved))) {
    DASH_LOG_ERROR("URIParser_get_url ERROR ! \n");
    return kUnusable;
  }
  const size_t size = lookup->u4UrlSize != 0 ? lookup->u4UrlSize : sizeof(resolved);
  if (strnlen(resolved, size) >= size) {
    DASH_LOG_ERROR("URIParser_get_url ERROR ! \n");
    return kUnusable;
  }
  std::memset(url, 0, size);
  copy_bounded(url, size, resolved);
  DASH_LOG_MAIN("after tranfered URL is %s\n", url);
  return kUsable;
}

void DashPb_Copy_Data_To_Entry(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup,
                               IZAV_PB_CTRL_DASH_ENTRY_T* entry) {
  if (lookup == nullptr || entry == nullptr || handle >= kHandleCount) return;
  uint32_t kind = 0;
  if (!sub_entry_kind(*lookup, entry->u4StreamType, &kind)) return;
  if (entry->u4EntryNum >= IZAV_PB_CTRL_DASH_SUBENTRY_COUNT) return;
  IZAV_PB_CTRL_DASH_SUBENTRY_T& sub = entry->atSubEntry[entry->u4EntryNum];
  if (!copy_url(sub, *lookup)) return;
  note_hand_over(g_dash_ctrl.handles[handle], *lookup, kind);
  fill_entry(*entry, *lookup);
  fill_sub_entry(sub, kind, *lookup);
  DASH_LOG_INFO("ptLookup->repoffsetMs == %lld\n", static_cast<long long>(lookup->repoffsetMs));
  entry->u4Profile = DashPb_mapProfile(IZavDashPb_ParserGlue_getProfileType(handle));
  DASH_LOG_INFO("[SAP]profile == %d\n", static_cast<int>(entry->u4Profile));
  if (lookup->eType == kLookupMediaUrl && lookup->tType == kTrackSubtitle) {
    DASH_LOG_MAIN("subtitle type  == %d\n", static_cast<int>(lookup->u4SubtitleType));
    sub.u4SubtitleType = DashPb_mapSubType(lookup->u4SubtitleType);
  }
  log_sub_entry(sub, *lookup);
  entry->u4EntryNum += 1;
}
