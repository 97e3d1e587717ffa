/*
 * Answers the control side's questions about a handle's presentation and its periods by reading
 * the record tree under `dash_url_table[handle]`, and stores the DASH type, dynamic flag and MPD
 * anchor in the table object itself. The time queries go through `queried_presentation`, the text
 * queries through `text_presentation` and `hand_out`, and these helpers do the checking and
 * logging. The helpers take the name of the exported operation, so a log line names the operation
 * that was called rather than the helper. The handle is compared with `kHandleCount` before it
 * indexes the table array, and that order must stay. Pointers taken from the tree are used within
 * the call and not kept, so results reach the caller as copies.
 */
#include "dash_table/mpd_queries.h"

#include <cstdio>
#include <cstring>

#include "dash_table/track_queries.h"
#include "runtime/bounded_copy.h"
#include "runtime/timescale.h"

namespace zavdash::tracks {
namespace {

constexpr char kMpdIsNullText[] = "mpd is null \n";
constexpr char kPeriodIsNullText[] = "period is null!\n";
constexpr char kInvalidHandleText[] = "invalid handle\n";
// Stands for "no duration given" in the answer of the duration query. The record itself uses 0 for
// that, so the two values must not be mixed.
constexpr uint64_t kNoPresentationDuration = UINT64_MAX;
// The three kinds are separate bits, so a caller can test each one alone: video with subtitles but
// no audio is 0x1 | 0x4 = 0x5.
constexpr uint32_t kHasVideo = 0x1;
constexpr uint32_t kHasAudio = 0x2;
constexpr uint32_t kHasSubtitles = 0x4;
constexpr uint32_t kSecondsTimescale = 1;  // a time in seconds, in timescale units

// The presentation for the queries that answer 1 without one. Null when refused, with `result`
// set: 4 for the handle or the table object, 1 for the presentation.
const IZAV_DASH_MPD_T* required_presentation(const char* function, uint32_t handle,
                                             uint32_t& result) {
  // `result` moves ahead of each check: it holds 4 while the handle and table are tested and 1
  // before the presentation is. It still holds 1 when a presentation is returned, so callers must
  // decide by the pointer and read `result` only after a null.
  result = kQueryInvalid;
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR_AS(function, kInvalidParamText);
    return nullptr;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(function, kTableIsNullText);
    return nullptr;
  }
  result = kQueryNone;
  if (table->ptMpd == nullptr) DASH_LOG_ERROR_AS(function, kMpdIsNullText);
  return table->ptMpd;
}

// What a presentation-time query requires beyond its presentation, and its line for a table
// without one.
struct PresentationQuery {
  // Set for a query that reads the first period, so that its body can dereference `ptPeriods`
  // without a test of its own.
  bool needs_first_period;
  const char* fail_line;
};

// Only the start date adds the first period's start time. The other two read fields of the
// presentation and also answer for one whose period list is empty.
constexpr PresentationQuery kStartDateQuery{true, "get start date fail\n"};
constexpr PresentationQuery kPublishTimeQuery{false, "get publish time fail\n"};
constexpr PresentationQuery kDurationQuery{false, "get presentation duration fail\n"};

// The opening checks of a presentation-time query: a missing output is refused (4) before the
// handle is looked at. Null when refused, with `result` set.
const IZAV_DASH_MPD_T* queried_presentation(const char* function, uint32_t handle, bool outputGiven,
                                            const PresentationQuery& query, uint32_t& result) {
  result = kQueryInvalid;
  if (!outputGiven) {
    DASH_LOG_ERROR_AS(function, kInvalidParamText);
    return nullptr;
  }
  // Overwrites the 4 set above: from here `result` is whatever `required_presentation` left, which
  // is 1 once a presentation was found. The missing first period below therefore answers 1 without
  // setting it again.
  const IZAV_DASH_MPD_T* presentation = required_presentation(function, handle, result);
  if (presentation != nullptr && query.needs_first_period && presentation->ptPeriods == nullptr) {
    DASH_LOG_ERROR_AS(function, "peroid is null");
    presentation = nullptr;
  }
  // Logged for a result of 1, where the table exists but cannot answer. A refused handle or a
  // missing table has result 4 and has already logged its own line.
  if (presentation == nullptr && result == kQueryNone)
    DASH_LOG_MAIN_AS(function, "%s", query.fail_line);
  return presentation;
}

// The presentation for the text queries and the MPD information; null after a refusal (4).
const IZAV_DASH_MPD_T* text_presentation(const char* function, uint32_t handle) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR_AS(function, kInvalidParamText);
    return nullptr;
  }
  // A missing table and a table without a presentation end in the same refusal here, so callers
  // answer 4 for both, whereas `required_presentation` tells them apart as 4 and 1.
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr || table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(function, kInvalidHandleText);
    return nullptr;
  }
  return table->ptMpd;
}

// Copies at most 1023 characters, clears the rest of the first 1023 bytes and terminates.
void copy_long_text(const char* source, char* text) { copy_bounded(text, kLongTextSize, source); }

struct TextLines {
  const char* missing_buffer;
  const char* copied;  // format of the line that shows the copied text
};

constexpr TextLines kPeriodCILines{"CIStr is NULL \n", "CI string is %s \n"};
constexpr TextLines kPeriodIdLines{"IDStr is NULL \n", "ID string is %s \n"};
constexpr TextLines kMpdCILines{"CIStr is NULL \n", "CI string is %s \n"};
constexpr TextLines kMrsUrlLines{"mrsUrlStr is NULL \n", "mrsUrl string is %s \n"};

// Last step of the four text queries. The buffer is tested only here, after the handle and the
// period, so a bad handle with a null buffer answers 4 and a good handle with a null buffer
// answers 1.
uint32_t hand_out(const char* function, const char* source, const TextLines& lines, char* text) {
  if (text == nullptr) {
    DASH_LOG_ERROR_AS(function, "%s", lines.missing_buffer);
    return kQueryNone;
  }
  copy_long_text(source, text);
  // `copied` is itself the format string, so each entry of `TextLines` must hold exactly one %s.
  // The line prints the caller's buffer and not the source, and so shows the text as it was cut.
  DASH_LOG_INFO_AS(function, lines.copied, text);
  return kQueryDone;
}

// A period text: `field` picks the text out of the period at the index.
template <typename Field>
uint32_t period_text(const char* function, uint32_t handle, int32_t index, char* text,
                     const TextLines& lines, Field field) {
  // The checks run from the outside in: no presentation gives 4, no period at the index gives 1,
  // and the buffer comes last in `hand_out`. `field` returns a pointer into the period record,
  // which is read before this call returns.
  const IZAV_DASH_MPD_T* const presentation = text_presentation(function, handle);
  if (presentation == nullptr) return kQueryInvalid;
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, false);
  if (period == nullptr) {
    DASH_LOG_ERROR_AS(function, kPeriodIsNullText);
    return kQueryNone;
  }
  return hand_out(function, field(*period), lines, text);
}

// Collects one bit per media kind found anywhere in the period list. With a first period that has
// only video and a second with video and audio, video is found in the first, audio in the second
// and subtitles in neither, giving 0x1 | 0x2 = 0x3. A null `first` gives 0.
uint32_t media_kinds(const IZAV_DASH_PERIOD_T* first) {
  struct Kind {
    uint32_t type;
    uint32_t bit;
    const char* line;
  };
  static constexpr Kind kKinds[] = {{kTrackVideo, kHasVideo, "The Mpd have video\n"},
                                    {kTrackAudio, kHasAudio, "The Mpd have audio\n"},
                                    {kTrackSubtitle, kHasSubtitles, "The Mpd have subtitle\n"}};
  uint32_t flags = 0;
  for (const Kind& kind : kKinds) {
    // Each kind walks the list from the start again and stops at the first period that has it, so
    // its log line appears at most once however many periods carry the kind.
    for (const IZAV_DASH_PERIOD_T* period = first; period != nullptr; period = period->ptNext) {
      if (sets_of(*period, kind.type).sets == nullptr) continue;
      DASH_LOG_INFO_AS("IZavDashPb_Table_SetEnginePlayFlag", "%s", kind.line);
      flags |= kind.bit;
      break;
    }
  }
  return flags;
}

// Fills one entry of the caller's record. An empty id leaves the entry's id bytes untouched, which
// is why the caller has to clear the record beforehand. A longer id is cut to the entry's length
// and still terminated by `snprintf`.
void fill_period_info(const IZAV_DASH_PERIOD_T& period, IZAV_DASH_PB_PERIOD_INFO_T& entry) {
  if (period.au1PeriodId[0] != '\0') {
    std::snprintf(entry.au1PeriodId, IZAV_DASH_PB_PERIOD_ID_LEN, "%s", period.au1PeriodId);
  }
  entry.u8PeriodStartMs = period.u8StartTimeMs;
  entry.u8PeriodDurationMs = period.u8DurationMs;
  // The record gets no count of periods from this code, so this mark is what tells a filled entry
  // from an unused one.
  entry.u1Valid = 1;
  DASH_LOG_INFO_AS("IZavDashPb_Table_getMPDInfo", "currentPeriod duration is %llu\n",
                   static_cast<unsigned long long>(period.u8DurationMs));
}

}  // namespace
}  // namespace zavdash::tracks

using namespace zavdash::tracks;
using zavdash::kHandleCount;

extern "C" {

uint32_t IZavDashPb_Ctrl_SetDashType(uint32_t handle, uint8_t isDynamic, int32_t dashType) {
  DASH_LOG_INFO("is_dynamic %d,dashType %d\n", isDynamic, dashType);
  // An unknown handle is not reported: the result is 0 as for a stored value, so a caller cannot
  // learn from it whether anything was written.
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) return kQueryDone;
  dash_url_table[handle]->is_dynamic = isDynamic;
  // The signed type is kept as unsigned bits, so -1 would read back from the getter as 4294967295.
  dash_url_table[handle]->eDashType = static_cast<uint32_t>(dashType);
  return kQueryDone;
}

uint32_t IZavDashPb_Ctrl_GetDashType(uint32_t handle) {
  // This 0 looks the same as a stored type of 0, so the answer tells nothing about whether the
  // handle has a table.
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) return 0;
  return dash_url_table[handle]->eDashType;
}

uint32_t IZavDashPb_Table_SetMpdAnchor(uint32_t handle, uint8_t present, int32_t timeMs) {
  DASH_LOG_INFO("index = %d, u4Anchor_timeoffsetS = %d\n", handle, timeMs);
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR(kTableIsNullText);
    return kQueryInvalid;
  }
  // Clearing the anchor drops only the flag. The time field keeps its old value, so a reader has
  // to test the flag before using it.
  if (present == 0) {
    table->fgMpdAnchor = 0;
    DASH_LOG_MAIN("DO not have mpd anchor\n");
    return kQueryDone;
  }
  // The flag is raised before the time is stored. The mutex held by the callers is what keeps a
  // lookup from seeing the raised flag together with the former time.
  table->fgMpdAnchor = 1;
  // The value is stored as passed, in milliseconds and without conversion, whatever the field's
  // name suggests. A negative time wraps: -1 becomes 4294967295.
  table->u4Anchor_timeoffsetS = static_cast<uint32_t>(timeMs);
  DASH_LOG_MAIN("index = %d, u4Anchor_timeoffsetS = %d\n", handle, timeMs);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetStartDate(uint32_t handle, double* startDateMs) {
  // The start is stored in seconds and the period start in milliseconds, so the first is converted
  // before they are added: 1700000000 s and a period start of 5000 ms give 1700000005000. The sum
  // is formed in 64-bit integers and turned into a double last. `ptPeriods` needs no test here
  // because `kStartDateQuery` asks for the first period.
  uint32_t result = kQueryInvalid;
  const IZAV_DASH_MPD_T* const presentation =
      queried_presentation(__func__, handle, startDateMs != nullptr, kStartDateQuery, result);
  if (presentation == nullptr) return result;
  // Clamped: an availability start far in the future must not wrap to an early date.
  const uint64_t start_ms = zavdash::saturating_add(
      zavdash::timescale_to_ms(presentation->u8AvailabilityStartTime, kSecondsTimescale),
      presentation->ptPeriods->u8StartTimeMs);
  *startDateMs = static_cast<double>(start_ms);
  DASH_LOG_MAIN("index = %d, startDate = %lf\n", handle, *startDateMs);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetPublishTime(uint32_t handle, uint64_t* publishTimeS) {
  uint32_t result = kQueryInvalid;
  const IZAV_DASH_MPD_T* const presentation =
      queried_presentation(__func__, handle, publishTimeS != nullptr, kPublishTimeQuery, result);
  // On a refusal the caller's output is left as it was, so it may be read only after a result of
  // 0.
  if (presentation == nullptr) return result;
  *publishTimeS = presentation->u8PublishTime;
  DASH_LOG_MAIN("index = %d, publishTime = %llu\n", handle,
                static_cast<unsigned long long>(*publishTimeS));
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetPresentationDuration(uint32_t handle, uint64_t* durationMs) {
  uint32_t result = kQueryInvalid;
  const IZAV_DASH_MPD_T* const presentation =
      queried_presentation(__func__, handle, durationMs != nullptr, kDurationQuery, result);
  if (presentation == nullptr) return result;
  // A stored 0 is answered as all one bits, so a caller comparing a position with the duration
  // does not take a presentation without one as already over.
  const uint64_t duration = presentation->u8PresentationDurationMs;
  *durationMs = duration != 0 ? duration : kNoPresentationDuration;
  DASH_LOG_MAIN("index = %d, pu8PresentationDurationMs = %llu\n", handle,
                static_cast<unsigned long long>(*durationMs));
  return kQueryDone;
}

uint32_t IZavDashPb_Table_SetEnginePlayFlag(uint32_t handle, uint32_t* enginePlayFlag) {
  // The log line reads the caller's value before the check below refuses a null pointer, hence the
  // null test inside the arguments.
  DASH_LOG_INFO("index = %d, u4EnginePlayFlag = %d\n", handle,
                enginePlayFlag != nullptr ? *enginePlayFlag : 0);
  if (handle >= kHandleCount || enginePlayFlag == nullptr) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR(kTableIsNullText);
    return kQueryNone;
  }
  // Folds "no presentation" and "presentation without periods" into one null, since both answer 1.
  // Only the log text below tells them apart.
  const IZAV_DASH_PERIOD_T* const first =
      table->ptMpd != nullptr ? table->ptMpd->ptPeriods : nullptr;
  if (first == nullptr) {
    DASH_LOG_ERROR(table->ptMpd == nullptr ? kMpdIsNullText : "period is null \n");
    DASH_LOG_ERROR("Set EnginePlayFlag fail\n");
    return kQueryNone;
  }
  *enginePlayFlag = media_kinds(first);
  DASH_LOG_MAIN("u4EnginePlayFlag=%d\n", *enginePlayFlag);
  return kQueryDone;
}

// The period's rating fields, in the order of the rating block the control side hands on.
void copy_rating(const IZAV_DASH_PERIOD_T& period, IZAV_DASH_PARENTALRATING_T& rating) {
  // `memcpy` takes its length from the destination, so a source of another size would be cut or
  // read past its end. For these two arrays a changed size stops the build instead.
  static_assert(sizeof(rating.rating_scheme) == sizeof(period.au1RatingScheme), "scheme size");
  static_assert(sizeof(rating.rating_region) == sizeof(period.au1RatingRegion), "region size");
  std::memcpy(rating.rating_scheme, period.au1RatingScheme, sizeof(rating.rating_scheme));
  std::memcpy(rating.rating_name, period.au1RatingName, sizeof(rating.rating_name));
  rating.rating_age = period.u4RatingAge;
  rating.rating_label = period.u4RatingLabel;
  std::memcpy(rating.rating_region, period.au1RatingRegion, sizeof(rating.rating_region));
}

uint32_t IZavDashPb_Table_GetCurrentPeriodParetalRating(uint32_t handle, int32_t index,
                                                        IZAV_DASH_PARENTALRATING_T* rating) {
  // Unlike most queries here, a bad handle or missing table answers 1 and logs nothing: it counts
  // as having no rating.
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) return kQueryNone;
  const IZAV_DASH_MPD_T* const presentation = dash_url_table[handle]->ptMpd;
  if (presentation == nullptr) {
    DASH_LOG_ERROR(kMpdIsNullText);
    return kQueryNone;
  }
  const IZAV_DASH_PERIOD_T* const period = period_at(*presentation, index, false);
  if (period == nullptr) {
    DASH_LOG_ERROR(kPeriodIsNullText);
    return kQueryNone;
  }
  // The scheme decides whether a rating exists. A period with a rating name or age but an empty
  // scheme answers 1, and `rating` is not written.
  if (period->au1RatingScheme[0] == '\0') return kQueryNone;
  if (rating != nullptr) copy_rating(*period, *rating);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_getPeriodCI(uint32_t handle, int32_t period, char* text) {
  // The lambda's return type decays from the array member to a pointer. It takes the period by
  // reference, so that pointer refers to the table's record and not to a copy that would be gone
  // on return.
  return period_text(__func__, handle, period, text, kPeriodCILines,
                     [](const IZAV_DASH_PERIOD_T& p) { return p.au1PeriodCI; });
}

uint32_t IZavDashPb_Table_getPeriodID(uint32_t handle, int32_t period, char* text) {
  return period_text(__func__, handle, period, text, kPeriodIdLines,
                     [](const IZAV_DASH_PERIOD_T& p) { return p.au1PeriodId; });
}

uint32_t IZavDashPb_Table_getMPDCI(uint32_t handle, char* text) {
  const IZAV_DASH_MPD_T* const presentation = text_presentation(__func__, handle);
  if (presentation == nullptr) return kQueryInvalid;
  return hand_out(__func__, presentation->au1MpdCI, kMpdCILines, text);
}

uint32_t IZavDashPb_Table_getMPDmrsUrl(uint32_t handle, char* text) {
  const IZAV_DASH_MPD_T* const presentation = text_presentation(__func__, handle);
  if (presentation == nullptr) return kQueryInvalid;
  return hand_out(__func__, presentation->au1MrsUrl, kMrsUrlLines, text);
}

uint32_t IZavDashPb_Table_getMPDInfo(uint32_t handle, IZAV_DASH_PB_MPD_INFO_T* info) {
  DASH_LOG_MAIN("get mpd info\n");
  if (handle >= kHandleCount || info == nullptr) {
    DASH_LOG_ERROR(kInvalidParamText);
    return kQueryInvalid;
  }
  const IZAV_DASH_MPD_T* const presentation = text_presentation(__func__, handle);
  if (presentation == nullptr) return kQueryInvalid;
  info->u1Reserved = 0;
  // Passed through unchanged: a missing duration shows as 0 here, while
  // `IZavDashPb_Table_GetPresentationDuration` answers `UINT64_MAX` for the same presentation.
  info->u8PresentationDurationMs = presentation->u8PresentationDurationMs;
  uint32_t entry = 0;
  // The bound is tested before each entry is written, so periods beyond the record's capacity are
  // left out without an error. With 40 periods and room for 32, entries 0 to 31 are filled and the
  // result is still 0.
  for (const IZAV_DASH_PERIOD_T* period = presentation->ptPeriods;
       period != nullptr && entry < IZAV_DASH_PB_MAX_PERIOD_INFO; period = period->ptNext) {
    fill_period_info(*period, info->atPeriodInfo[entry++]);
  }
  DASH_LOG_MAIN("get mpd info OK\n");
  return kQueryDone;
}
}
