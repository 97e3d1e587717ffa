// What the player back-end tells of the playback (media information, the audio and video track
// information, the audio track being played), with the video track's kind and @id beside it.
#include <cstring>

#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/language_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr size_t kMediaInfoBytes = sizeof(IZAV_PB_CTRL_MEDIA_INFO_T);
// Bytes of the back-end's video track information that the application is given as they are.
constexpr size_t kVideoInfoWordsBytes = sizeof(IZAV_DASH_PB_VIDEO_INFO_T::vid_info);
constexpr size_t kVideoFlagOffset = 20;
constexpr size_t kVideoExtraOffset = 24;

void copy_player_video_info(const IZAV_PB_CTRL_VID_TRACK_INFO_T& player,
                            IZAV_DASH_PB_VIDEO_INFO_T& info) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&player);
  std::memcpy(info.vid_info, bytes, kVideoInfoWordsBytes);
  info.vid_flag = bytes[kVideoFlagOffset];
  std::memcpy(&info.vid_extra, bytes + kVideoExtraOffset, sizeof(info.vid_extra));
}

// The error lines of the table side of the video information, by the way the back-end answered.
struct VideoKindTexts {
  const char* id_failed;
  const char* kind_failed;  // null: none
};
constexpr VideoKindTexts kAfterPlayer{"IZavDashPb_Ctrl_GetAdpSetIdNo video error\n", nullptr};
constexpr VideoKindTexts kWithoutPlayer{"IZavDashPb_Ctrl_GetAdpSetIdNo video failed\n",
                                        "Get video kind type failed\n"};

// The kind and @id of video track `track` of the period, with the controller mutex held.
uint32_t add_video_kind(const TrackFrame& frame, uint32_t track, IZAV_DASH_PB_VIDEO_INFO_T& info,
                        const VideoKindTexts& texts) {
  const int32_t period = frame.ids().period_index();
  IZAV_DASH_PB_LANG_INFO_T scratch{};
  if (IZavDashPb_Table_GetLangsByIdx(frame.handle(), kVideoKind, period, track, &scratch) != 0) {
    if (texts.kind_failed != nullptr) DASH_LOG_ERROR_AS(frame.function(), "%s", texts.kind_failed);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  info.kind = scratch.u4Kind;
  if (IZavDashPb_Ctrl_GetAdpSetIdNo(frame.handle(), kVideoKind, period, track,
                                    &info.adaptation_set_id) != 0)
    DASH_LOG_ERROR_AS(frame.function(), "%s", texts.id_failed);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::TrackFrame;

uint32_t IZavDashPb_Ctrl_GetMediaInfo(uint32_t handle, uint8_t* media) {
  DASH_LOG_INFO("handle = %d\n", handle);
  if (media != nullptr) std::memset(media, 0, zavdash::kMediaInfoBytes);
  constexpr zavdash::TrackRules kRules{zavdash::kMissingIsInvalid, zavdash::kPlayingStatuses,
                                       "playback state error in IZavDashPb_Ctrl_GetMediaInfo\n"};
  TrackFrame frame(__func__, handle, zavdash::Requires{media}, kRules);
  if (frame.refused()) return frame.result();
  frame.release();
  IZAV_PB_CTRL_MEDIA_INFO_T info{};
  if (IZavPb_Ctrl_GetMediaInfo(frame.player(), &info) != 0) {
    DASH_LOG_ERROR("IZavDashPb_Ctrl_GetMediaInfo failed\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  // The frame has refused a null output, which the analyser cannot follow.
  // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker)
  std::memcpy(media, &info, zavdash::kMediaInfoBytes);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetVideoInfo(uint32_t handle, uint32_t track,
                                      IZAV_DASH_PB_VIDEO_INFO_T* info) {
  DASH_LOG_INFO("handle = %d \n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{info}, zavdash::kRequiredInAny);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  // The status may have changed while the ids were taken.
  if ((zavdash::kOpenStatuses & (1u << frame.playback().hanle_status)) == 0)
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  IZAV_PB_CTRL_VID_TRACK_INFO_T player{};
  int32_t answer = 0;
  if (!frame.unlocked([&] { answer = IZavPb_Ctrl_GetVidTrackInfoEx(frame.player(), &player); }))
    return frame.result();
  if (answer != 0) {
    DASH_LOG_INFO("IZavPb_Ctrl_GetVidTrackInfo from lorq failedwe get from dash mpd~\n");
    return add_video_kind(frame, track, *info, zavdash::kWithoutPlayer);
  }
  zavdash::copy_player_video_info(player, *info);
  if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  return add_video_kind(frame, track, *info, zavdash::kAfterPlayer);
}

uint32_t IZavDashPb_Ctrl_GetAudioInfo(uint32_t handle, int32_t track, void* record) {
  DASH_LOG_INFO("handle = %d index = %d\n", handle, track);
  constexpr zavdash::TrackRules kRules{zavdash::kMissingIsNotInitialised, zavdash::kPlayingStatuses,
                                       nullptr};
  TrackFrame frame(__func__, handle, zavdash::Requires{record}, kRules);
  if (frame.refused()) return frame.result();
  frame.release();
  IZAV_PB_CTRL_AUD_TRACK_INFO_T info{};
  if (IZavPb_Ctrl_GetAudTrackInfoEx(frame.player(), track, &info) != 0) {
    DASH_LOG_ERROR("IZavPb_Ctrl_GetAudTrackInfoEx error\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  // A query leaves the playback's status alone.
  std::memcpy(record, &info, sizeof(info));
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetCurrentAudioIndex(uint32_t handle, uint32_t* track) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{track}, zavdash::kRequiredInOpen);
  if (frame.refused()) return frame.result();
  IZAV_PB_CTRL_CUR_AUD_TRACK_INFO_T info{};
  int32_t answer = 0;
  if (!frame.unlocked([&] { answer = IZavPb_Ctrl_GetCurAudTrackInfoEx(frame.player(), &info); }))
    return frame.result();
  if (answer != 0) {
    DASH_LOG_ERROR("get_info, IZavPb_Ctrl_GetCurAudTrackInfo failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  *track = info.u4TrackIndex;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
