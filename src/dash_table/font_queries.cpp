#include "dash_table/font_queries.h"

#include "dash_table/track_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoFont = 0;

constexpr tracks::QueryRefusals kFontRefusals{{tracks::kTableIsNullText},
                                              {tracks::kInvalidParamText}};
constexpr tracks::PeriodCheck kFontPeriod{tracks::EmptyPeriods::kTaken,
                                          {"invalid mpd table\n", tracks::kQueryNone}};

void copy_font(const IZAV_DASH_SUBTITLEFONT_T* from, IZAV_DASH_SUBTITLEFONT_T* to) {
  *to = from != nullptr ? *from : IZAV_DASH_SUBTITLEFONT_T{};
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
  if (period->ptSubtitleAdaptationSets == nullptr ||
      adaptationSetIndex >= period->u4SubtitleAdaptationSetSize) {
    DASH_LOG_ERROR("index is too large\n");
    return 1;
  }
  const IZAV_DASH_ADAPTATIONSET_T& set = period->ptSubtitleAdaptationSets[adaptationSetIndex];
  *fontKind = set.u4FontKind;
  if (set.u4FontKind != zavdash::kNoFont) {
    zavdash::copy_font(set.ptSubtitleFont, font);
    DASH_LOG_MAIN("font family in AdaptationSets\n");
    return 0;
  }
  const bool has_rep =
      set.ptRepresentations != nullptr && representationIndex < set.u4RepresentationSize;
  const IZAV_DASH_REPRESENTATION_T* rep =
      has_rep ? &set.ptRepresentations[representationIndex] : nullptr;
  *fontKind = rep != nullptr ? rep->u4FontKind : zavdash::kNoFont;
  if (*fontKind == zavdash::kNoFont) {
    DASH_LOG_INFO("no font info\n");
    return 1;
  }
  zavdash::copy_font(rep->ptSubtitleFont, font);
  DASH_LOG_MAIN("font family in Representations\n");
  return 0;
}
}
