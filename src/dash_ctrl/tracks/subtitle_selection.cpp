// The application's subtitle track change, with the DVB font that the track downloads, and
// showing or hiding the subtitles.
#include <cstdio>
#include <cstring>

#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/font_queries.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kSubtitleSelectionChanged = 3;

// Copies `text` into a field of `capacity` bytes only when it fits with room to spare; an absent
// text leaves the field empty.
void copy_if_shorter(char* field, size_t capacity, size_t limit, const char* text) {
  if (text != nullptr && std::strlen(text) < limit) std::snprintf(field, capacity, "%s", text);
}

IZAV_PB_CTRL_SUBTITLE_FONT_T font_descriptor(const IZAV_DASH_SUBTITLEFONT_T& font) {
  constexpr size_t kMimeTypeLimit = sizeof(IZAV_PB_CTRL_SUBTITLE_FONT_T::au1MimeType) - 1;
  IZAV_PB_CTRL_SUBTITLE_FONT_T descriptor{};
  copy_if_shorter(descriptor.au1Url, sizeof(descriptor.au1Url), sizeof(descriptor.au1Url),
                  font.pu1FontUrl);
  copy_if_shorter(descriptor.au1FontFamily, sizeof(descriptor.au1FontFamily),
                  sizeof(descriptor.au1FontFamily), font.pu1FontFamily);
  copy_if_shorter(descriptor.au1MimeType, sizeof(descriptor.au1MimeType), kMimeTypeLimit,
                  font.pu1FontMimeType);
  return descriptor;
}

// Hands the back-end the font of subtitle track `track` unless it was the last one handed over;
// the url is remembered first, so that a refused font is not offered again. 0, or 1 when the
// back-end refuses it.
uint32_t hand_over_font(TrackFrame& frame, uint32_t track) {
  IZAV_DASH_SUBTITLEFONT_T font{};
  uint32_t found = 0;
  const StreamIds& ids = frame.ids();
  IZavDashPb_Table_getSubtitleFontInfo(frame.handle(), ids.period_index(), track,
                                       ids.representation, &font, &found);
  if (found == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  IZAV_PB_CTRL_SUBTITLE_FONT_T descriptor = font_descriptor(font);
  char* const last_url = frame.playback().subtitle_font_url;
  const char* const url = font.pu1FontUrl != nullptr ? font.pu1FontUrl : "";
  const int differs = std::strcmp(url, last_url);
  DASH_LOG_INFO_AS(frame.function(), "cmpRet(%d).\n", differs);
  if (differs == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  std::snprintf(last_url, kUrlBytes, "%s", url);
  int32_t answer = 0;
  uint32_t size = sizeof(descriptor);
  if (!frame.unlocked([&] {
        DASH_LOG_MAIN_AS("IZavDashPb_Ctrl_SetSubtitleTrack", "set font url %s\n",
                         descriptor.au1Url);
        answer = IZavPb_Ctrl_Set(frame.player(), IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT,
                                 &descriptor, &size);
      }))
    return frame.result();
  if (answer == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  DASH_LOG_ERROR_AS(frame.function(),
                    "IZavPb_Ctrl_Set IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT failed \n");
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

}  // namespace
}  // namespace zavdash

uint32_t IZavDashPb_Ctrl_SetSubtitleTrack(uint32_t handle, uint32_t track) {
  DASH_LOG_INFO("handle = %d index = %d\n", handle, track);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{}, zavdash::kInvalidInOpen);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_SUBTITLE)) return frame.result();
  const uint32_t font = zavdash::hand_over_font(frame, track);
  if (font != IZAV_DASH_PB_ERROR_CODE_OK) return font;
  const uint32_t recorded =
      IZavDashPb_Table_SetAdaptIdx(handle, zavdash::kSubtitleKind, static_cast<int32_t>(track));
  if (recorded != 0) return recorded;
  frame.release();
  if (track == frame.ids().set) return IZAV_DASH_PB_ERROR_CODE_OK;
  return IZavPb_Ctrl_DASH_Set(frame.player(), zavdash::kSubtitleSelectionChanged) == 0
             ? IZAV_DASH_PB_ERROR_CODE_OK
             : IZAV_DASH_PB_ERROR_CODE_FAIL;
}

uint32_t IZavDashPb_Ctrl_ShowHideSubtitle(uint32_t handle, int32_t show) {
  DASH_LOG_MAIN("handle = %d\n", handle);
  zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{}, zavdash::kInvalidInAny);
  if (frame.refused()) return frame.result();
  const uint8_t shown = show != 0 ? 1 : 0;
  int32_t answer = 0;
  if (!frame.unlocked([&] { answer = IZavPb_Ctrl_SetSubtitleShowHide(frame.player(), shown); }))
    return frame.result();
  if (answer != 0) {
    DASH_LOG_ERROR("IZavPb_Ctrl_SetSubtitleShowHide fgShow=%d error", show);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  frame.playback().subtitle_shown = shown;
  const int32_t chosen = dash_track_index[handle].user_sub_idx;
  if (shown == 0)
    IZAVDashPb_Table_Reset_SubIndex(handle);
  else if (chosen >= 0)  // back to the track that the application chose, not the first one
    IZavDashPb_Table_SetAdaptIdx(handle, zavdash::kSubtitleKind, chosen);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
