#include "dash_table/lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dash_table/lookup_cache.h"
#include "dash_table/segment_search.h"
#include "dash_table/segment_timing.h"
#include "dash_table/set_choice.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "dash_table/track_queries.h"
#include "dash_table/url_join.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

// A moved time lands this far inside the period it is moved to: period starts are cut to
// milliseconds, and the start itself may belong to the period before.
constexpr uint64_t kIntoPeriodMs = 10;
constexpr uint64_t kNoAvailabilityEnd = UINT64_MAX;
constexpr uint32_t kXlinkPeriodPosition = 1;
constexpr uint32_t kXlinkOnRequest = 2;
constexpr uint32_t kRateCodeUnit = 100000;
constexpr double kLargestRateFactor = 64.0;

// The media search found nothing because the time lies past the period's last segment; the
// lookup goes on in the next period when there is one.
constexpr int32_t kPastPeriodEnd = -1;

struct Request {
  uint32_t handle;
  IZAV_DASH_TABLE_LOOKUP_T* lookup;
  bool reuse;
  IZAV_DASH_XLINK_ENTRY_T* xlink;
  IZAV_DASH_MPD_T* presentation = nullptr;
  IZAV_DASH_PERIOD_T* period = nullptr;
  bool period_changed = false;
  uint64_t units = 0;  // the request time in the representation's timescale
};

bool is_empty_period(const IZAV_DASH_PERIOD_T& period) {
  return period.u4VideoAdaptationSetSize == 0 && period.u4AudioAdaptationSetSize == 0 &&
         period.u4SubtitleAdaptationSetSize == 0;
}

// A period holds its start but not its end when another period follows, so that a time at a
// boundary plays on in the next period. The last period holds its end, and in live play any
// later time.
bool period_holds(const IZAV_DASH_PERIOD_T& period, uint64_t time_ms, bool dynamic) {
  if (time_ms < period.u8StartTimeMs) return false;
  if (period.ptNext == nullptr) return dynamic || time_ms <= tracks::period_end_ms(period);
  return time_ms < tracks::period_end_ms(period);
}

int32_t answer_xlink(const IZAV_DASH_PERIOD_T& period, IZAV_DASH_XLINK_ENTRY_T* xlink) {
  if (xlink == nullptr) return kLookupXlinkOnRequest;
  xlink->pos = kXlinkPeriodPosition;
  xlink->actuate = kXlinkOnRequest;
  if (period.pu1XlinkHref != nullptr && std::strlen(period.pu1XlinkHref) < sizeof(xlink->href))
    std::strcpy(xlink->href, period.pu1XlinkHref);
  return kLookupXlinkOnRequest;
}

// From a period without subtitles, the next one with them, the time set to its start.
int32_t next_subtitle_period(Request& request, IZAV_DASH_PERIOD_T* period) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  DASH_LOG_MAIN("no subtitle adapt, jump to next period %llu ... \n",
                static_cast<unsigned long long>(lookup.u8Time));
  for (IZAV_DASH_PERIOD_T* next = period->ptNext; next != nullptr; next = next->ptNext) {
    if (next->u4SubtitleAdaptationSetSize == 0) continue;
    lookup.u8Time = next->u8StartTimeMs;
    request.period = next;
    return kLookupOk;
  }
  DASH_LOG_ERROR("There is no adpatationSet(tType == %d) in the mpd file ... \n", lookup.tType);
  return kLookupNoAdaptationSet;
}

// Moves the request time to where playback can start: not before the begin time, not before the
// first period.
void adjust_start_time(const Request& request, const IZAV_DASH_PERIOD_T& first) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const uint64_t begin_ms = dash_track_index[request.handle].begin_time;
  if (begin_ms > lookup.u8Time) {
    DASH_LOG_INFO("reset time begin ... \n");
    lookup.u8Time = saturating_add(begin_ms, kIntoPeriodMs);
  }
  if (first.u8StartTimeMs > lookup.u8Time) {
    lookup.u8Time = saturating_add(first.u8StartTimeMs, kIntoPeriodMs);
    DASH_LOG_INFO("adjust get entry time to %llu ... \n",
                  static_cast<unsigned long long>(lookup.u8Time));
  }
}

int32_t no_period() {
  DASH_LOG_ERROR("not period find\n");
  return kLookupNoPeriod;
}

// The first period of the handle's presentation, which the request then works in; null, with the
// presentation left unset, when the table has none.
IZAV_DASH_PERIOD_T* first_period(Request& request) {
  const IZAV_DASH_TABLE_T* const table = dash_url_table[request.handle];
  if (table == nullptr || table->ptMpd == nullptr || table->ptMpd->ptPeriods == nullptr)
    return nullptr;
  request.presentation = table->ptMpd;
  return table->ptMpd->ptPeriods;
}

// A request time inside an empty period moves just past its end.
void move_past_empty_period(const IZAV_DASH_PERIOD_T& period, IZAV_DASH_TABLE_LOOKUP_T& lookup) {
  if (period.u8StartTimeMs > lookup.u8Time || lookup.u8Time > tracks::period_end_ms(period)) return;
  lookup.u8Time = saturating_add(tracks::period_end_ms(period), kIntoPeriodMs);
  DASH_LOG_INFO("because period is empty, so adjust get entry time to %llu ... \n",
                static_cast<unsigned long long>(lookup.u8Time));
}

int32_t take_period(Request& request, IZAV_DASH_PERIOD_T* period) {
  request.period = period;
  return kLookupOk;
}

// The period that holds the request time, or for a subtitle request without subtitles there the
// next period that has them.
int32_t take_holding_period(Request& request, IZAV_DASH_PERIOD_T* period) {
  if (request.lookup->tType == kTrackSubtitle && period->u4SubtitleAdaptationSetSize == 0)
    return next_subtitle_period(request, period);
  return take_period(request, period);
}

int32_t find_period(Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  IZAV_DASH_PERIOD_T* const first = first_period(request);
  if (first == nullptr) return no_period();
  adjust_start_time(request, *first);
  const bool single_period = first->ptNext == nullptr;
  const bool dynamic = table_facts(request.handle).dynamic;
  for (IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
    if (period->u4XlinkActuate == kXlinkOnRequest) return answer_xlink(*period, request.xlink);
    if (lookup.u4DashType == 0 && single_period) return take_period(request, period);
    if (is_empty_period(*period)) {
      move_past_empty_period(*period, lookup);
      continue;
    }
    DASH_LOG_INFO("start time(ms) = %llu duration(ms) = %llu\n",
                  static_cast<unsigned long long>(period->u8StartTimeMs),
                  static_cast<unsigned long long>(period->u8DurationMs));
    if (period_holds(*period, lookup.u8Time, dynamic)) return take_holding_period(request, period);
  }
  return no_period();
}

// The period taken, or a later one, that has sets of the request's track type.
int32_t period_of_track_type(Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  IZAV_DASH_PERIOD_T* period = request.period;
  while (period != nullptr && tracks::sets_of(*period, lookup.tType).count == 0)
    period = period->ptNext;
  if (period == nullptr) {
    DASH_LOG_ERROR("There is no adpatationSet(tType == %d) in the mpd file ... \n", lookup.tType);
    return kLookupNoAdaptationSet;
  }
  if (period == request.period) {
    DASH_LOG_INFO(
        "There is adpatationSet(tType == %d), and NOT need to ajust get entry time ... \n",
        lookup.tType);
    return kLookupOk;
  }
  lookup.u8Time = saturating_add(period->u8StartTimeMs, kIntoPeriodMs);
  DASH_LOG_INFO(
      "There is adpatationSet(tType == %d), and Need to ajust the period & entry time(new entry "
      "time == %llu) ... \n",
      lookup.tType, static_cast<unsigned long long>(lookup.u8Time));
  request.period = period;
  return kLookupOk;
}

void record_track_period(Request& request) {
  IZAV_DASH_TRACK_INDEX_T& index = dash_track_index[request.handle];
  const uint32_t type = request.lookup->tType;
  IZAV_DASH_PERIOD_T* const period = request.period;
  if (index.cur_period[type] == nullptr) {
    DASH_LOG_INFO("tType == %d period ... \n", type);
    note_track_period(request.handle, type, period);
    return;
  }
  if (index.cur_period[type] == period) return;
  // Live periods are told apart by their whole id, or by their start when they have none.
  if (table_facts(request.handle).dynamic &&
      !differs_from_track_period(request.handle, type, *period)) {
    return;
  }
  note_track_period(request.handle, type, period);
  request.period_changed = true;
}

int32_t fill_presentation_fields(const Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const IZAV_DASH_MPD_T& mpd = *request.presentation;
  lookup.u8AvailableEndTime =
      mpd.u8AvailabilityEndTime == 0 ? kNoAvailabilityEnd : mpd.u8AvailabilityEndTime;
  if (mpd.u8AvailabilityEndTime != 0)
    DASH_LOG_INFO("available_end_time = %llu\n",
                  static_cast<unsigned long long>(lookup.u8AvailableEndTime));
  uint64_t first_start_s = 0;
  if (IZavDashPb_Table_GetSegmentStartTime(request.handle, &first_start_s) != 0)
    return kLookupFirstSegmentFailed;
  const uint64_t delay_s = g_ntp_offset[request.handle];
  DASH_LOG_DEBUG("the first segment startTime(%llu)\n",
                 static_cast<unsigned long long>(first_start_s));
  DASH_LOG_DEBUG("14499 debug , delay time (%llu) \n", static_cast<unsigned long long>(delay_s));
  lookup.u8AvailableStartTime =
      saturating_add(saturating_add(delay_s, mpd.u8AvailabilityStartTime), first_start_s);
  DASH_LOG_INFO("available_start_time = %llu\n",
                static_cast<unsigned long long>(lookup.u8AvailableStartTime));
  lookup.u8PresentationDelay = mpd.u8SuggestedPresentationDelay;
  lookup.u4RateCode = kRateCodeUnit;
  return kLookupOk;
}

// On a live timeline the first request starts at the live point: the wall clock less the delay
// and the availability start, on the timeline's own axis.
uint64_t live_start_units(const IZAV_DASH_TABLE_LOOKUP_T& lookup, uint32_t handle,
                          const IZAV_DASH_MPD_T& mpd, uint32_t timescale) {
  const uint64_t base_s = saturating_add(g_ntp_offset[handle], mpd.u8AvailabilityStartTime);
  const uint64_t elapsed_s = lookup.u8CurTime > base_s ? lookup.u8CurTime - base_s : 0;
  const uint64_t elapsed_ms =
      elapsed_s > UINT64_MAX / kMsPerSecond ? UINT64_MAX : elapsed_s * kMsPerSecond;
  return ms_to_timescale(elapsed_ms, timescale);
}

// The first request never starts before the representation's first segment.
void clamp_to_first_segment(Request& request) {
  const IZAV_DASH_SEGMENT_T* const head = g_lookup_rep->ptMediaUrls;
  if (head == nullptr || request.units >= head->u8StartTime) return;
  request.units = head->u8StartTime;
  DASH_LOG_INFO("first Segment start_time > getEntryTm, change to new start_time == %llu ... \n",
                static_cast<unsigned long long>(request.units));
}

// On a live segment timeline the first request starts at the live point. That lies in the
// segment still being made, which the timeline does not list yet: the newest segment that it
// lists is the live edge.
void start_at_live_edge(Request& request) {
  const IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const uint32_t timescale = g_lookup_rep->u4TimeScale;
  request.units = live_start_units(lookup, request.handle, *request.presentation, timescale);
  if (g_lookup_rep->ptMediaUrls != nullptr) {
    const IZAV_DASH_SEGMENT_T* const newest =
        last_segment(request.handle, g_lookup_rep->ptMediaUrls);
    request.units = std::min(request.units, newest->u8StartTime);
  }
  DASH_LOG_MAIN(
      "first Segment timeline, change to new start_time == %llu, curTime=%llu, available=%llu, "
      "timeScale=%u... \n",
      static_cast<unsigned long long>(request.units),
      static_cast<unsigned long long>(lookup.u8CurTime),
      static_cast<unsigned long long>(lookup.u8AvailableStartTime), timescale);
}

void apply_first_play(Request& request) {
  const IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  if (lookup.au4FirstPlay[lookup.tType] != 1) {
    DASH_LOG_INFO("start_time == %llu ... \n", static_cast<unsigned long long>(request.units));
    return;
  }
  const TableFacts facts = table_facts(request.handle);
  DASH_LOG_INFO("First Play, is_dynamic = %d ...\n", facts.dynamic ? 1 : 0);
  clamp_to_first_segment(request);
  if (facts.dynamic && facts.segment_timeline) start_at_live_edge(request);
}

// 100000 times the largest power of two, from 1 to 64, not above the maximum playout rate.
uint32_t rate_code(double max_playout_rate) {
  uint32_t code = kRateCodeUnit;
  for (double factor = 2.0; factor <= kLargestRateFactor && max_playout_rate >= factor;
       factor *= 2.0)
    code *= 2;
  return code;
}

int32_t compose_url(const Request& request, char* segment_url) {
  const IZAV_DASH_MPD_T& mpd = *request.presentation;
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  return static_cast<int32_t>(DashPb_Table_createURL(
      request.handle, mpd.u4BaseUrlSize, mpd.ptBaseUrls, request.period, g_lookup_adaptset,
      g_lookup_rep, segment_url, lookup.u4UrlSize, lookup.pu1Url));
}

int32_t answer_segment(const Request& request, const IZAV_DASH_SEGMENT_T& segment) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  lookup.u4FindUrl = 1;
  lookup.u4RangeStart = segment.u4RangeStart;
  lookup.u4RangeEnd = segment.u4RangeEnd;
  return compose_url(request, segment.pu1Url);
}

int32_t lookup_init(const Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const IZAV_DASH_SEGMENT_T* const init = g_lookup_rep->ptInitUrl;
  if (init == nullptr) {
    lookup.u4FindUrl = 0;
    DASH_LOG_MAIN("no initial url\n");
    return kLookupOk;
  }
  lookup.u4FindUrl = 1;
  lookup.u4RangeStart = init->u4RangeStart;
  lookup.u4RangeEnd = init->u4RangeEnd;
  if (init->u4RangeEnd == 0 && init->pu1Url == nullptr) {
    DASH_LOG_MAIN("initial url not exists\n");
    return kLookupOk;
  }
  DASH_LOG_MAIN("initial url exists.\n");
  return compose_url(request, init->pu1Url);
}

// The index lookup of a request takes the exact start of the media segment found before it.
int32_t lookup_index(const Request& request) {
  IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  if (rep.ptCurIndexUrl == nullptr) rep.ptCurIndexUrl = rep.ptIndexUrls;
  IZAV_DASH_SEGMENT_T* cursor = rep.ptCurIndexUrl;
  if (cursor == nullptr) {
    request.lookup->u4FindUrl = 0;
    DASH_LOG_INFO("no index url\n");
    return kLookupOk;
  }
  if (cursor->ptNext == nullptr) return answer_segment(request, *cursor);
  const LookupMediaHit& hit = lookup_media_hit();
  const uint64_t units = request.reuse && hit.valid ? hit.start_units : request.units;
  if (units < cursor->u8StartTime) cursor = rep.ptCurIndexUrl = rep.ptIndexUrls;
  IZAV_DASH_SEGMENT_T* const segment = find_holding_segment(request.handle, cursor, units);
  if (segment == nullptr) {
    DASH_LOG_ERROR("can not find index segment\n");
    return kLookupNoSegment;
  }
  return answer_segment(request, *segment);
}

int32_t answer_media(const Request& request, const IZAV_DASH_SEGMENT_T& segment) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  const uint32_t timescale = g_lookup_rep->u4TimeScale;
  lookup.u8Time = timescale_to_ms(segment.u8StartTime, timescale);
  lookup.u8DurationMs = timescale_to_ms(segment.u8Duration, timescale);
  lookup.i4StartWithSAP = g_lookup_rep->i4StartWithSAP;
  lookup_media_hit() = LookupMediaHit{true, segment.u8StartTime};
  return answer_segment(request, segment);
}

void note_presentation_offset(const Request& request) {
  const IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  const uint64_t offset_ms =
      rep.fgPresentTmOffset == 1 ? timescale_to_ms(rep.u8presentTmOffest, rep.u4TimeScale) : 0;
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  lookup.repoffsetMs =
      static_cast<int64_t>(offset_ms) - static_cast<int64_t>(request.period->u8StartTimeMs);
  DASH_LOG_MAIN(
      "repoffsetMs: %lld, u8presentTmOffest: %llu, timescale:%u, period->u8StartTimeMs: %llu\n",
      static_cast<long long>(lookup.repoffsetMs),
      static_cast<unsigned long long>(rep.u8presentTmOffest), rep.u4TimeScale,
      static_cast<unsigned long long>(request.period->u8StartTimeMs));
}

// A segment of no duration stands for the whole period (a SegmentBase resource): it serves every
// time the period holds, whatever its own start.
bool spans_period(const IZAV_DASH_SEGMENT_T& segment) {
  return segment.ptNext == nullptr && segment.u8Duration == 0;
}

int32_t past_end(const Request& request, const char* message) {
  if (request.period->ptNext != nullptr && !request.reuse) return kPastPeriodEnd;
  DASH_LOG_ERROR("%s\n", message);
  return kLookupNoSegment;
}

int32_t plain_media_search(const Request& request, IZAV_DASH_SEGMENT_T* cursor) {
  IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  const uint64_t units = request.units;
  if (spans_period(*cursor)) {
    const IZAV_DASH_PERIOD_T& period = *request.period;
    if (period.u8DurationMs != 0 && request.lookup->u8Time > tracks::period_end_ms(period))
      return past_end(request, "media url no segment time found");
    return answer_media(request, *cursor);
  }
  if (cursor->ptNext == nullptr) {
    if (cursor->u8StartTime <= units &&
        (units == cursor->u8StartTime || units < segment_end(*cursor)))
      return answer_media(request, *cursor);
    return past_end(request, "media url no segment time found");
  }
  if (units < cursor->u8StartTime) cursor = rep.ptCurMediaUrl = rep.ptMediaUrls;
  IZAV_DASH_SEGMENT_T* const segment = find_segment_from(request.handle, cursor, units);
  if (segment == nullptr) return past_end(request, "can not find media segment");
  return answer_media(request, *segment);
}

// A timeline: a time in a gap takes the next segment. At or past the end of the last one the
// playback goes on in the next period; in the last period the player waits for the next MPD.
int32_t timeline_media_search(Request& request) {
  IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  IZAV_DASH_SEGMENT_T* const head = rep.ptCurMediaUrl = rep.ptMediaUrls;
  if (request.units < head->u8StartTime) {
    request.units = head->u8StartTime;
    DASH_LOG_INFO("because mpd update, so change get entry start_time %llu\n",
                  static_cast<unsigned long long>(request.units));
  }
  IZAV_DASH_SEGMENT_T* const segment = find_segment_from(request.handle, head, request.units);
  if (segment != nullptr) {
    DASH_LOG_INFO("MHP timeline live mode\n");
    return answer_media(request, *segment);
  }
  if (request.period->ptNext != nullptr) return kPastPeriodEnd;
  const uint64_t end = segment_end(*last_segment(request.handle, head));
  if (request.units > end) {
    DASH_LOG_MAIN(
        "start_time %llu  >  mpdTimeLine_endtime %llu, we should wait for server produce mpd\n",
        static_cast<unsigned long long>(request.units), static_cast<unsigned long long>(end));
    return kLookupNoSegment;
  }
  return kLookupOk;
}

// A SegmentTemplate list that writes $Number$ into its URLs.
bool is_numbered_template(const IZAV_DASH_SEGMENT_T& segment) {
  return segment.i4NumberFirst >= 0 && segment.i4NumberLast > 0;
}

// Byte range and duration of the segment at the numbered time; a time that conversion to
// milliseconds left in a hole past the last segment takes the last one.
void template_range(const Request& request, IZAV_DASH_SEGMENT_T* cursor, uint64_t number) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  const IZAV_DASH_PERIOD_T& period = *request.period;
  const uint64_t k = number > cursor->u4StartNumber ? number - cursor->u4StartNumber : 0;
  const uint64_t offset_units = cursor->u8Duration != 0 && k > UINT64_MAX / cursor->u8Duration
                                    ? UINT64_MAX
                                    : k * cursor->u8Duration;
  lookup.u8Time =
      saturating_add(period.u8StartTimeMs, timescale_to_ms(offset_units, rep.u4TimeScale));
  // At or past the period's end, and in an open period (no duration), the cursor serves.
  const IZAV_DASH_SEGMENT_T* segment = cursor;
  if (lookup.u8Time < tracks::period_end_ms(period)) {
    const uint64_t units = ms_to_timescale(lookup.u8Time, rep.u4TimeScale);
    if (units < cursor->u8StartTime) cursor = rep.ptCurMediaUrl = rep.ptMediaUrls;
    segment = find_segment_from(request.handle, cursor, units);
    if (segment == nullptr) segment = last_segment(request.handle, cursor);
  }
  lookup.u4RangeStart = segment->u4RangeStart;
  lookup.u4RangeEnd = segment->u4RangeEnd;
  lookup.u8DurationMs = timescale_to_ms(segment->u8Duration, rep.u4TimeScale);
}

int32_t template_media_search(const Request& request, IZAV_DASH_SEGMENT_T* cursor) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  uint64_t number = 0;
  char* const url =
      DashPb_Table_replaceUrl(request.handle, &lookup, cursor, &number,
                              &request.period->u8StartTimeMs, request.period_changed ? 1 : 0);
  if (url == nullptr) {
    DASH_LOG_ERROR("media segment is null\n");
    return kLookupNoSegment;
  }
  lookup.u4FindUrl = 1;
  if (cursor->fgTimeline != 1) template_range(request, cursor, number);
  lookup.i4StartWithSAP = g_lookup_rep->i4StartWithSAP;
  lookup_media_hit() =
      LookupMediaHit{true, ms_to_timescale(lookup.u8Time, g_lookup_rep->u4TimeScale)};
  const int32_t result = compose_url(request, url);
  IZavDashPb_free(url);
  return result;
}

int32_t lookup_media(Request& request) {
  IZAV_DASH_REPRESENTATION_T& rep = *g_lookup_rep;
  if (rep.ptCurMediaUrl == nullptr) rep.ptCurMediaUrl = rep.ptMediaUrls;
  if (rep.ptCurMediaUrl == nullptr) {
    DASH_LOG_ERROR("media segment is null\n");
    return kLookupNoSegment;
  }
  note_presentation_offset(request);
  if (request.lookup->u4DashType != 0) return plain_media_search(request, rep.ptCurMediaUrl);
  if (table_facts(request.handle).segment_timeline) return timeline_media_search(request);
  // A list not made from a template has no number to compute; it is searched by time.
  if (!is_numbered_template(*rep.ptCurMediaUrl))
    return plain_media_search(request, rep.ptCurMediaUrl);
  return template_media_search(request, rep.ptCurMediaUrl);
}

int32_t lookup_segment(Request& request) {
  switch (request.lookup->eType) {
    case kLookupInitUrl:
      return lookup_init(request);
    case kLookupIndexUrl:
      return lookup_index(request);
    case kLookupMediaUrl:
      return lookup_media(request);
    default:
      DASH_LOG_ERROR("invalid url type \n");
      return kLookupNoSegment;
  }
}

int32_t find_request_period(Request& request) {
  if (request.reuse) {
    if (g_lookup_mpd == nullptr) {
      DASH_LOG_ERROR("not mpd find\n");
      return kLookupNoMpd;
    }
    if (g_lookup_period == nullptr) {
      DASH_LOG_ERROR("not period find\n");
      return kLookupNoPeriod;
    }
    request.presentation = g_lookup_mpd;
    request.period = g_lookup_period;
    return kLookupOk;
  }
  int32_t result = find_period(request);
  if (result == kLookupOk) result = period_of_track_type(request);
  if (result == kLookupOk) record_track_period(request);
  return result;
}

int32_t choose_and_find(Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  int32_t result = fill_presentation_fields(request);
  if (result != kLookupOk) return result;
  const TrackChoiceRequest choice{request.handle, request.lookup, request.presentation,
                                  request.period, request.reuse,  request.period_changed};
  result = choose_track(choice, &request.units);
  if (result != kLookupOk) return result;
  apply_first_play(request);
  DashPb_Table_assembleEntryKey(lookup.au1Key, static_cast<int32_t>(g_lookup_period->u4PeriodIndex),
                                static_cast<int32_t>(g_lookup_adaptset->u4AdaptIndex),
                                static_cast<int32_t>(g_lookup_rep->u4RepIndex));
  lookup.u4RateCode = rate_code(g_lookup_rep->dMaxPlayoutRate);
  return lookup_segment(request);
}

void start_request(const Request& request) {
  IZAV_DASH_TABLE_LOOKUP_T& lookup = *request.lookup;
  lookup.u4FindUrl = 0;
  lookup.u4SubsegmentAlignment = 0;
  if (!request.reuse) clear_lookup_cache();
  if (lookup.eType == kLookupMediaUrl)
    DASH_LOG_MAIN("HandleID=%d DASHType=%d tType=%d eType=%d time=%llu bitrate=%llu\n",
                  request.handle, lookup.u4DashType, lookup.tType, lookup.eType,
                  static_cast<unsigned long long>(lookup.u8Time),
                  static_cast<unsigned long long>(lookup.u8Bitrate));
}

// One pass over the periods; a media time past a period's last segment goes on at the start of
// the next period, so the passes end with the periods.
int32_t run_lookup(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup, bool reuse,
                   IZAV_DASH_XLINK_ENTRY_T* xlink) {
  for (;;) {
    Request request{handle, lookup, reuse, xlink};
    start_request(request);
    int32_t result = find_request_period(request);
    if (result == kLookupOk) result = choose_and_find(request);
    if (result != kPastPeriodEnd) return result;
    const uint64_t next_start_ms = request.period->ptNext->u8StartTimeMs;
    if (next_start_ms <= lookup->u8Time) {
      DASH_LOG_ERROR("can not find media segment\n");
      return kLookupNoSegment;
    }
    lookup->u8Time = next_start_ms;
  }
}

}  // namespace
}  // namespace zavdash

extern "C" {

int32_t IZavDashPb_Table_lookup(uint32_t handle, IZAV_DASH_TABLE_LOOKUP_T* lookup, uint32_t reuse,
                                IZAV_DASH_XLINK_ENTRY_T* xlink) {
  if (handle >= zavdash::kHandleCount || lookup == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return zavdash::kLookupInvalidParam;
  }
  return zavdash::run_lookup(handle, lookup, reuse != 0, xlink);
}

void DashPb_Table_assembleEntryKey(char* key, int32_t periodIndex, int32_t adaptIndex,
                                   int32_t repIndex) {
  std::memset(key, 0, zavdash::kEntryKeySize);
  std::snprintf(key, zavdash::kEntryKeySize, "%d-%d-%d", periodIndex, adaptIndex, repIndex);
  DASH_LOG_INFO("[SAP]--periodId = %d adaptationSetId = %d representationId = %d\n", periodIndex,
                adaptIndex, repIndex);
}
}
