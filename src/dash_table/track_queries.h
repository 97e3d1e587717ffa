// What the table's queries share: the adaptation sets of a kind in a period and the set at an
// index, the empty-period rule, the period end and the period lookups, and the frame of checks
// that opens most queries, with each query's own refusal lines and results.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/lookup_record.h"
#include "dash_table/records.h"
#include "dash_table/table.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash::tracks {

// The track types of the lookup, for the queries and their callers.
using zavdash::kTrackAudio;
using zavdash::kTrackSubtitle;
using zavdash::kTrackThumbnail;
using zavdash::kTrackVideo;

inline constexpr uint32_t kQueryDone = 0;
inline constexpr uint32_t kQueryNone = 1;
inline constexpr uint32_t kQueryInvalid = 4;

inline constexpr char kInvalidParamText[] = "invalid param\n";
inline constexpr char kTableIsNullText[] = "table is null\n";
inline constexpr char kInvalidParamTableText[] = "invalid param table\n";
inline constexpr char kTableDestroyedText[] =
    "current mpd is NULL, maybe the table had been destroied!\n";

// The adaptation sets of one kind of a period; count 0 and no array for a kind without sets.
struct KindSets {
  uint32_t count = 0;
  IZAV_DASH_ADAPTATIONSET_T* sets = nullptr;

  bool present() const { return count != 0 && sets != nullptr; }
  // The set at `index`, or null when the index is not below the count.
  IZAV_DASH_ADAPTATIONSET_T* at(uint32_t index) const {
    return present() && index < count ? &sets[index] : nullptr;
  }
};

// The sets of track type 0 video, 1 audio or 2 subtitle; none for any other type.
KindSets sets_of(const IZAV_DASH_PERIOD_T& period, uint32_t type);

// The end of a period in ms, saturating.
uint64_t period_end_ms(const IZAV_DASH_PERIOD_T& period);

// A period without video, audio and subtitle sets; thumbnail sets do not count.
bool is_empty_period(const IZAV_DASH_PERIOD_T& period);

// The period at `index` of the presentation (past the end the last, negative none). With
// `skipEmpty` the lookup then moves forward over empty periods, logging each, and running off
// the end finds none.
IZAV_DASH_PERIOD_T* period_at(const IZAV_DASH_MPD_T& presentation, int32_t index, bool skipEmpty);

// Set `set` of the period's sets of `type`; null, after the line "index is too large\n" on behalf
// of `function`, when there is no such set.
const IZAV_DASH_ADAPTATIONSET_T* indexed_set(const char* function, const IZAV_DASH_PERIOD_T& period,
                                             uint32_t type, uint32_t set);

// The lines that say which of table, presentation and first period a handle is missing.
struct MissingPeriodLines {
  const char* no_table;
  const char* no_presentation;
  const char* no_period;
};
inline constexpr MissingPeriodLines kMissingPeriodLines{"NULL table! \n", "NULL mpd.\n",
                                                        "NULL period.\n"};

// The first period of the handle's table (the handle below 4), or null after logging on behalf of
// `function` the line of what is missing.
IZAV_DASH_PERIOD_T* first_period_of(uint32_t handle, const char* function,
                                    const MissingPeriodLines& lines = kMissingPeriodLines);

// The representation that stream number `stream` names among the video streams of `period`, or
// null past the last one.
const IZAV_DASH_REPRESENTATION_T* video_stream(const IZAV_DASH_PERIOD_T& period, uint32_t stream);

// The stream number of (set, rep) among the streams of a kind, or -1 when either index is out of
// range.
int64_t stream_number(const KindSets& kind, uint32_t set, uint32_t rep);

// What a query writes (nothing for a null text) and answers when one of its opening checks
// refuses it.
struct Refusal {
  const char* text;
  uint32_t result = kQueryInvalid;
};

// The refusals of the opening checks: a handle not below 4 or a missing output, a handle without
// table object, a table without presentation.
struct QueryRefusals {
  Refusal no_table;
  Refusal no_presentation;
  Refusal invalid_argument{kInvalidParamText, kQueryInvalid};
};

// When the checks clear an operation's outputs.
enum class ClearAfter { kArguments, kTable, kPresentation };

// Which period a query takes at its index: that one, or the first non-empty one from it on,
// optionally with the line "period is empty \n" for each empty one passed.
enum class EmptyPeriods { kTaken, kSkipped, kSkippedWithLine };

// How a query finds its period, and its refusal when there is none.
struct PeriodCheck {
  EmptyPeriods empty;
  Refusal missing;
};

// The checks that open a query, on behalf of `function`: the handle (0 to 3) and the required
// outputs, then the table object, then its presentation; `clear` runs after the stage named. A
// refused frame writes the line of the refusal and answers its result.
class QueryFrame {
 public:
  template <typename Clear>
  QueryFrame(const char* function, uint32_t handle, bool argumentsValid,
             const QueryRefusals& refusals, ClearAfter when, Clear clear)
      : function_(function) {
    if (handle >= kHandleCount || !argumentsValid) {
      refuse(refusals.invalid_argument);
      return;
    }
    if (when == ClearAfter::kArguments) clear();
    table_ = dash_url_table[handle];
    if (table_ == nullptr) {
      refuse(refusals.no_table);
      return;
    }
    if (when == ClearAfter::kTable) clear();
    presentation_ = table_->ptMpd;
    if (presentation_ == nullptr) {
      refuse(refusals.no_presentation);
      return;
    }
    if (when == ClearAfter::kPresentation) clear();
  }
  QueryFrame(const char* function, uint32_t handle, bool argumentsValid,
             const QueryRefusals& refusals)
      : QueryFrame(function, handle, argumentsValid, refusals, ClearAfter::kArguments, [] {}) {}

  bool refused() const { return presentation_ == nullptr; }
  uint32_t result() const { return result_; }
  // Valid only when the frame is not refused.
  IZAV_DASH_TABLE_T& table() const { return *table_; }
  const IZAV_DASH_MPD_T& presentation() const { return *presentation_; }

  // The period at `index` as `check` takes it; null, with the frame's result set, when there is
  // none. Only for a frame that is not refused.
  IZAV_DASH_PERIOD_T* period(int32_t index, const PeriodCheck& check);

 private:
  void refuse(const Refusal& refusal) {
    if (refusal.text != nullptr) DASH_LOG_ERROR_AS(function_, "%s", refusal.text);
    result_ = refusal.result;
  }

  const char* function_;
  IZAV_DASH_TABLE_T* table_ = nullptr;
  const IZAV_DASH_MPD_T* presentation_ = nullptr;
  uint32_t result_ = kQueryInvalid;
};

// The presentation of a query that answers 4 for every refusal; null when refused.
template <typename Clear>
const IZAV_DASH_MPD_T* checked_presentation(const char* function, uint32_t handle,
                                            bool outputsGiven, const QueryRefusals& refusals,
                                            ClearAfter when, Clear clear) {
  const QueryFrame frame(function, handle, outputsGiven, refusals, when, clear);
  return frame.refused() ? nullptr : &frame.presentation();
}

}  // namespace zavdash::tracks
