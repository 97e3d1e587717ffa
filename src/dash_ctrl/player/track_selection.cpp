// The initial track choice of a playback.
#include "dash_ctrl/player/track_selection.h"

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_table/audio_choice.h"
#include "dash_table/preselection_choice.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"
#include "runtime/timescale.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr int32_t kNone = -1;
constexpr uint32_t kAdaptationAudio = 1;
constexpr uint32_t kAdaptationSubtitle = 2;
constexpr uint64_t kFirstPeriodTimeMs = 0;
constexpr uint32_t kAudioPreselectionKind = 3;
constexpr uint32_t kChoiceVideo = 0, kChoiceAudio = 1, kChoiceSubtitle = 2;

// One adaptation set of video, audio or subtitles is enough.
bool has_content(const IZAV_DASH_PERIOD_T& period) {
  return period.u4VideoAdaptationSetSize != 0 || period.u4AudioAdaptationSetSize != 0 ||
         period.u4SubtitleAdaptationSetSize != 0;
}

// The period that the anchor names, or null.
IZAV_DASH_PERIOD_T* anchor_period(uint32_t handle, const IZAV_DASH_PB_MPD_ANCHOR_T& anchor) {
  // Stays null when the anchor gives no period id or the lookup fails; the callers treat both
  // cases alike.
  IZAV_DASH_PERIOD_T* period = nullptr;
  if (anchor.u1PeriodIdGiven != 0) {
    // One byte longer than the field, so that an id which fills the whole field without a
    // terminator still ends in zero.
    char id[sizeof(anchor.au1PeriodId) + 1] = {};
    for (size_t i = 0; i < sizeof(anchor.au1PeriodId) && anchor.au1PeriodId[i] != '\0'; ++i)
      id[i] = anchor.au1PeriodId[i];
    if (IZavDashPb_Table_getPeriodByPeroidId(handle, id, &period) != 0) period = nullptr;
  }
  return period;
}

// The playback begins at the anchored period's start plus the anchor's offset; without a period
// at the offset alone; without either where the lookup would begin anyway.
void apply_anchor_time(uint32_t handle, const IZAV_DASH_PB_MPD_ANCHOR_T& anchor,
                       const IZAV_DASH_PERIOD_T* period) {
  // Widened before the multiplication: 5,000,000 s make 5,000,000,000 ms, which 32 bits cannot
  // hold.
  const uint64_t offset_ms = static_cast<uint64_t>(anchor.u4Time) * kMsPerSecond;
  if (period != nullptr) {
    // A period that starts at 60,000 ms with an anchor time of 10 s begins at 70,000 ms; without
    // the time flag it begins at 60,000 ms.
    const uint64_t begin_ms = period->u8StartTimeMs + (anchor.u1TimeGiven != 0 ? offset_ms : 0);
    IZavDashPb_Table_set_Time(handle, begin_ms, 1);
  } else if (anchor.u1TimeGiven != 0) {
    IZavDashPb_Table_set_Time(handle, offset_ms, 1);
  }
}

// Walks the period list in order and skips periods without any adaptation set. Null when the
// presentation cannot be had or no period has content.
IZAV_DASH_PERIOD_T* first_period_with_content(uint32_t handle) {
  IZAV_DASH_MPD_T* presentation = nullptr;
  if (IZavDashPb_Table_getMPDByIndex(handle, &presentation) != 0 || presentation == nullptr)
    return nullptr;
  for (IZAV_DASH_PERIOD_T* period = presentation->ptPeriods; period != nullptr;
       period = period->ptNext) {
    if (has_content(*period)) return period;
    DASH_LOG_MAIN("period is empty \n");
  }
  return nullptr;
}

void apply_anchor_sets(uint32_t handle, const IZAV_DASH_PB_MPD_ANCHOR_T& anchor,
                       IZAV_DASH_PERIOD_T* period) {
  // Set ids are looked up inside one period, so an anchor without a usable period falls back to
  // the first one that has content.
  if (period == nullptr) period = first_period_with_content(handle);
  // Preset to -1, so that an entry which the lookup leaves alone counts as not chosen. Index 0 is
  // a real choice and passes the tests below.
  int32_t choice[3] = {kNone, kNone, kNone};
  IZavDashPb_Table_getAdaptationSetById(period, anchor, choice);
  if (choice[kChoiceVideo] != kNone)
    DASH_LOG_INFO("[mpd Anchor only enter] -- video set[%u] == %d\n", handle, choice[kChoiceVideo]);
  if (choice[kChoiceAudio] != kNone) {
    DASH_LOG_INFO("[mpd Anchor only enter] -- audio set \n");
    IZavDashPb_Table_SetAdaptIdx(handle, kAdaptationAudio, choice[kChoiceAudio]);
  }
  if (choice[kChoiceSubtitle] != kNone) {
    DASH_LOG_INFO("[mpd Anchor only enter] -- subtitle set \n");
    IZavDashPb_Table_SetAdaptIdx(handle, kAdaptationSubtitle, choice[kChoiceSubtitle]);
  }
}

// The period is resolved once and serves both steps: the begin time and the search for the
// adaptation sets.
void apply_anchor(uint32_t handle, const IZAV_DASH_PB_MPD_ANCHOR_T& anchor) {
  IZAV_DASH_PERIOD_T* period = anchor_period(handle, anchor);
  apply_anchor_time(handle, anchor, period);
  // The first id decides: when it is zero, the anchor is taken to name no sets and the table's
  // choices stay as they are.
  if (anchor.au4AdaptationSetIds[0] != 0) apply_anchor_sets(handle, anchor, period);
  DASH_LOG_INFO("URL have MPD Anchors\n");
}

// The language and the impairments choose a preselection of the first period, or else one of
// its audio adaptation sets.
void apply_preferences(uint32_t handle, dash_ctrl_handle& playback) {
  // Zero beforehand, so that a query which writes nothing leads to the adaptation-set branch.
  uint32_t count = 0;
  IZavDashPb_Table_GetCurPeriodPreSelectNum(handle, kFirstPeriodTimeMs, &count);
  if (count != 0) {
    // As an unsigned value this is 0xFFFFFFFF, and the table is given it as the active index when
    // the language query writes no other.
    uint32_t index = static_cast<uint32_t>(kNone);
    IZavDashPb_Table_SelectAudioLang(handle, playback.prefer_lang, playback.visual_impaired,
                                     playback.hearing_impaired, &index);
    IZavDashPb_Table_SetPreselect_ActiveIndex(handle, index);
    // Marks that the audio comes from a preselection; the other branch leaves the flag untouched.
    playback.preselect_audio = 1;
  } else {
    IZavDashPb_Table_SetPreLang(handle, playback.prefer_lang, playback.visual_impaired,
                                playback.hearing_impaired);
  }
}

// Each preset is applied only when it is not -1, independently of the others. The language
// preferences follow in every case, also after a preset audio set.
void apply_presets(uint32_t handle, dash_ctrl_handle& playback) {
  DASH_LOG_INFO("URL does not have MPD Anchors\n");
  if (playback.video_rep_id != kNone) {
    DASH_LOG_INFO("[Browser only enter] -- video set[%u] == %d\n", handle, playback.video_rep_id);
    IZavDashPb_Table_setFixedVideoMediaQuality(handle, playback.video_rep_id);
  }
  if (playback.audio_set_id != kNone) {
    DASH_LOG_INFO("[Browser only enter] -- audio set \n");
    IZavDashPb_Table_SetAdaptIdx(handle, kAdaptationAudio, playback.audio_set_id);
  }
  if (playback.subtitle_set_id != kNone) {
    DASH_LOG_INFO("[Browser only enter] -- subtitle set \n");
    IZavDashPb_Table_SetAdaptIdx(handle, kAdaptationSubtitle, playback.subtitle_set_id);
  }
  apply_preferences(handle, playback);
  // The presets serve one start. Back at -1, they are not applied again by a later call for this
  // handle.
  playback.video_rep_id = playback.audio_set_id = playback.subtitle_set_id = kNone;
}

}  // namespace
}  // namespace zavdash

// A present anchor wins outright: the presets and the language preferences are then neither
// applied nor cleared.
extern "C" void DashPb_Set_TrackInfo(uint32_t handle) {
  DASH_LOG_INFO("index == %u \n", handle);
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  if (playback.mpd_anchor.u1Present != 0)
    zavdash::apply_anchor(handle, playback.mpd_anchor);
  else
    zavdash::apply_presets(handle, playback);
}

extern "C" void DashPb_SetAudioPreInfoToLorq(uint32_t handle, uint32_t count,
                                             const int32_t indices[3]) {
  IZAV_PB_CTRL_MULTI_STREAM_INFO_T info{};
  info.u4Kind = zavdash::kAudioPreselectionKind;
  info.u4Count = count;
  // All three entries are copied whatever the count is, so the caller fills the unused ones too.
  for (int i = 0; i < 3; ++i) info.ai4AudioIndex[i] = indices[i];
  uint32_t player = 0;
  {
    // The lock lives only in this block. The back-end handle is copied out under it, and the call
    // below runs with the mutex free.
    const zavdash::ControllerLock lock(__func__);
    // Tested before the handle indexes the array; a handle out of range ends the call without
    // reaching the back-end.
    if (handle >= zavdash::kHandleCount) return;
    player = g_dash_ctrl.handles[handle].pbHandle;
  }
  if (IZavPb_Ctrl_SetMultiStreamInfo(player, &info) != 0)
    DASH_LOG_ERROR("LORQ set audio preselect info failed \n");
}
