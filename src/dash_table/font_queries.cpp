/*
 * Answers which font descriptor applies to a subtitle adaptation set and copies it out to the
 * caller. The query checks the handle and the outputs through a QueryFrame, then finds the period
 * and the set, and a failure in any of these steps returns before the outputs are written. The
 * set's own descriptor is preferred to that of the representation, and the kind written beside it
 * tells the caller whether there is one.
 */
#include "dash_table/font_queries.h"

#include "dash_table/track_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoFont = 0;
constexpr char kFontQuery[] = "IZavDashPb_Table_getSubtitleFontInfo";

constexpr tracks::QueryRefusals kFontRefusals{{tracks::kTableIsNullText},
                                              {tracks::kInvalidParamText}};
constexpr tracks::PeriodCheck kFontPeriod{tracks::EmptyPeriods::kTaken,
                                          {"invalid mpd table\n", tracks::kQueryNone}};

// A null source clears the output, so a descriptor kind without a record hands out an empty font,
// not the caller's old contents.
void copy_font(const IZAV_DASH_SUBTITLEFONT_T* from, IZAV_DASH_SUBTITLEFONT_T* to) {
  *to = from != nullptr ? *from : IZAV_DASH_SUBTITLEFONT_T{};
}

// The font of the set, else of its representation at the index; 1 when neither has one.
uint32_t font_of_set(const IZAV_DASH_ADAPTATIONSET_T& set, uint32_t representationIndex,
                     IZAV_DASH_SUBTITLEFONT_T* font, uint32_t* fontKind) {
  *fontKind = set.u4FontKind;
  // The kind alone decides: a set with a kind but no record still ends the search here.
  if (set.u4FontKind != kNoFont) {
    copy_font(set.ptSubtitleFont, font);
    DASH_LOG_MAIN_AS(kFontQuery, "font family in AdaptationSets\n");
    return 0;
  }
  const bool has_rep =
      set.ptRepresentations != nullptr && representationIndex < set.u4RepresentationSize;
  const IZAV_DASH_REPRESENTATION_T* rep =
      has_rep ? &set.ptRepresentations[representationIndex] : nullptr;
  *fontKind = rep != nullptr ? rep->u4FontKind : kNoFont;
  // Also the way out for an index past the representations, so `rep` is not null below; the kind
  // is then 0 and the font untouched.
  if (*fontKind == kNoFont) {
    DASH_LOG_INFO_AS(kFontQuery, "no font info\n");
    return 1;
  }
  copy_font(rep->ptSubtitleFont, font);
  DASH_LOG_MAIN_AS(kFontQuery, "font family in Representations\n");
  return 0;
}

}  // namespace
}  // namespace zavdash

using zavdash::tracks::QueryFrame;

extern "C" {

uint32_t IZavDashPb_Table_getSubtitleFontInfo(uint32_t handle, int32_t periodIndex,
                                              uint32_t adaptationSetIndex,
                                              uint32_t representationIndex,
                                              IZAV_DASH_SUBTITLEFONT_T* font, uint32_t* fontKind) {
  DASH_LOG_INFO("index = %d  u4periodId = %d u4AdaptId = %d curRepId = %d \n", handle, periodIndex,
                adaptationSetIndex, representationIndex);
  QueryFrame frame(__func__, handle, font != nullptr && fontKind != nullptr,
                   zavdash::kFontRefusals);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(periodIndex, zavdash::kFontPeriod);
  if (period == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const set = zavdash::tracks::indexed_set(
      __func__, *period, zavdash::tracks::kTrackSubtitle, adaptationSetIndex);
  if (set == nullptr) return 1;
  return zavdash::font_of_set(*set, representationIndex, font, fontKind);
}
}
