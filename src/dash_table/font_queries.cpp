#include "dash_table/font_queries.h"

#include "dash_table/table.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoFont = 0;

void copy_font(const IZAV_DASH_SUBTITLEFONT_T* from, IZAV_DASH_SUBTITLEFONT_T* to) {
  *to = from != nullptr ? *from : IZAV_DASH_SUBTITLEFONT_T{};
}

}  // namespace
}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_Table_getSubtitleFontInfo(uint32_t handle, int32_t periodIndex,
                                              uint32_t adaptationSetIndex,
                                              uint32_t representationIndex,
                                              IZAV_DASH_SUBTITLEFONT_T* font, uint32_t* fontKind) {
  DASH_LOG_INFO("index = %d  u4periodId = %d u4AdaptId = %d curRepId = %d \n", handle, periodIndex,
                adaptationSetIndex, representationIndex);
  if (handle >= zavdash::kHandleCount || font == nullptr || fontKind == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  if (dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return 4;
  }
  const IZAV_DASH_MPD_T* mpd = dash_url_table[handle]->ptMpd;
  if (mpd == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  const IZAV_DASH_PERIOD_T* period = DashPb_Table_getCurPeriod(mpd->ptPeriods, periodIndex);
  if (period == nullptr) {
    DASH_LOG_ERROR("invalid mpd table\n");
    return 1;
  }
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
