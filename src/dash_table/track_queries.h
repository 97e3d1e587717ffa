// What the stream, format and language queries share: the track type codes, the adaptation sets
// of a kind in a period, the empty-period rule and the period lookup that may skip empty periods,
// and the checks that open most queries.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "dash_table/table.h"
#include "runtime/log.h"

namespace zavdash::tracks {

inline constexpr uint32_t kTrackVideo = 0;
inline constexpr uint32_t kTrackAudio = 1;
inline constexpr uint32_t kTrackSubtitle = 2;
inline constexpr uint32_t kTrackThumbnail = 3;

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

// A period without video, audio and subtitle sets; thumbnail sets do not count.
bool is_empty_period(const IZAV_DASH_PERIOD_T& period);

// The period at `index` of the presentation (past the end the last, negative none). With
// `skipEmpty` the lookup then moves forward over empty periods, logging each, and running off
// the end finds none.
IZAV_DASH_PERIOD_T* period_at(const IZAV_DASH_MPD_T& presentation, int32_t index, bool skipEmpty);

// The representation that stream number `stream` names among the video streams of `period`, or
// null past the last one.
const IZAV_DASH_REPRESENTATION_T* video_stream(const IZAV_DASH_PERIOD_T& period, uint32_t stream);

// The stream number of (set, rep) among the streams of a kind, or -1 when either index is out of
// range.
int64_t stream_number(const KindSets& kind, uint32_t set, uint32_t rep);

// Texts of the lines a query writes when its table or presentation is missing.
struct MissingTexts {
  const char* no_table;
  const char* no_presentation;
};

// When the checks clear an operation's outputs.
enum class ClearAfter { kArguments, kTable, kPresentation };

// The checks that open a query, on behalf of `function`: the handle (0 to 3) and the required
// outputs, then the table object, then its presentation; `clear` runs after the stage named. Null
// when the query is refused; its result is then 4.
template <typename Clear>
const IZAV_DASH_MPD_T* checked_presentation(const char* function, uint32_t handle,
                                            bool outputsGiven, const MissingTexts& texts,
                                            ClearAfter when, Clear clear) {
  if (handle >= kHandleCount || !outputsGiven) {
    DASH_LOG_ERROR_AS(function, kInvalidParamText);
    return nullptr;
  }
  if (when == ClearAfter::kArguments) clear();
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(function, "%s", texts.no_table);
    return nullptr;
  }
  if (when == ClearAfter::kTable) clear();
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(function, "%s", texts.no_presentation);
    return nullptr;
  }
  if (when == ClearAfter::kPresentation) clear();
  return table->ptMpd;
}

}  // namespace zavdash::tracks
