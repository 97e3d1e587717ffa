// The preselections of the playing period as the application lists and chooses them. A choice is
// recorded in the table, then the decoder is told which preselection to render (an AC-4 attribute
// or an MPEG-H action), then the back-end is given the audio tracks that it is made of.
#include <cstring>

#include "dash_ctrl/player/track_selection.h"
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/preselection_queries.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoPreselection = static_cast<uint32_t>(-1);
constexpr char kAc4CodecsPrefix[] = "ac-4";
constexpr size_t kAc4CodecsPrefixLength = sizeof(kAc4CodecsPrefix) - 1;
constexpr uint32_t kAc4PreselectionAttribute = 1;
constexpr size_t kActionBytes = 1024;
constexpr int32_t kLargestPreselectionIndex = UINT16_MAX;

// The time whose period the preselections are taken from: the position once play has begun;
// before, the start of the period that the current ids name.
bool preselection_time(TrackFrame& frame, uint64_t* timeMs) {
  *timeMs = frame.playback().Tx;
  if (frame.status() != kStatusOpenDone) return true;
  if (!frame.take_ids_of_present(IZAV_PB_CTRL_STREAM_VIDEO)) return false;
  IZAV_DASH_MPD_T* presentation = nullptr;
  if (IZavDashPb_Table_getMPDByIndex(frame.handle(), &presentation) != 0) return true;
  const IZAV_DASH_PERIOD_T* const period =
      DashPb_Table_getCurPeriod(presentation->ptPeriods, frame.ids().period_index());
  if (period != nullptr) *timeMs = period->u8StartTimeMs;
  return true;
}

// The whole index is checked; the table numbers preselections in 16 bits.
bool describe(uint32_t handle, uint64_t timeMs, int64_t index,
              IZAV_DASH_PRESELECTION_INFO_T* description) {
  return index >= 0 && index <= kLargestPreselectionIndex &&
         IZavDashPb_Table_getPreselection(handle, timeMs, static_cast<uint16_t>(index),
                                          description) == 0;
}

// Leaves the controller mutex released.
uint32_t tell_decoder(TrackFrame& frame, const IZAV_DASH_PRESELECTION_INFO_T& description) {
  if (std::strncmp(description.au1Codec, kAc4CodecsPrefix, kAc4CodecsPrefixLength) == 0) {
    frame.release();
    const IZAV_PB_CTRL_AC4_ATTR_T attribute{kAc4PreselectionAttribute, description.u4Tag, 0};
    if (IZavPb_Ctrl_SetAc4Attr(frame.player(), &attribute) == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
    DASH_LOG_ERROR_AS(frame.function(), "LORQ set AC4 action failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  char action[kActionBytes] = {};
  const bool combined =
      IZavDashPb_Table_CombineAction(frame.handle(), action, description.u4Tag) == 0;
  frame.release();
  if (!combined) {
    DASH_LOG_ERROR_AS(frame.function(), "Combine mpeg action failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_INFO_AS(frame.function(), "The action xml is (%s) \n", action);
  const uint32_t size = static_cast<uint32_t>(std::strlen(action) + 1);
  if (IZavPb_Ctrl_SetMpeghAction(frame.player(), action, size) == 0)
    return IZAV_DASH_PB_ERROR_CODE_OK;
  DASH_LOG_ERROR_AS(frame.function(), "LORQ set mpeg action failed \n");
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

// A choice that the decoder did not take is undone, its audio too, so that trying it again
// reaches the back-end and a later hand-over gives the back-end the former preselection. A choice
// made while the decoder was being told has taken over and stays.
uint32_t restore_former(TrackFrame& frame, uint32_t refused, uint32_t former,
                        const AppliedPreselection& applied) {
  if (!frame.reacquire()) return frame.result();
  uint32_t active = kNoPreselection;
  IZavDashPb_Table_GetPreselect_ActiveIndex(frame.handle(), &active);
  if (active != refused) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  IZavDashPb_Table_SetPreselect_ActiveIndex(frame.handle(), former);
  restore_applied_preselection(frame.handle(), applied);
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

// Gives the back-end the audio tracks of the preselection as the table holds them now.
void hand_over_audio(TrackFrame& frame) {
  uint32_t count = 0;
  uint32_t indices[kPreselectionComponentCount] = {};
  uint32_t tag = 0;
  char codecs[kPreselectionCodecsSize] = {};
  if (!frame.reacquire()) return;
  const bool read =
      IZavDashPb_Table_GetAudioPreSelectInfo(frame.handle(), &count, indices, &tag, codecs) == 0;
  frame.release();
  if (!read || count == 0) return;
  int32_t components[kPreselectionComponentCount];
  for (size_t i = 0; i < kPreselectionComponentCount; ++i)
    components[i] = static_cast<int32_t>(indices[i]);
  DashPb_SetAudioPreInfoToLorq(frame.handle(), count, components);
}

// Records the choice in the table, tells the decoder and gives the back-end the audio tracks; a
// choice that is active already changes nothing. Under the frame's mutex on entry.
uint32_t apply_preselection(TrackFrame& frame, uint32_t index, uint64_t time_ms,
                            const IZAV_DASH_PRESELECTION_INFO_T& description) {
  uint32_t former = kNoPreselection;
  IZavDashPb_Table_GetPreselect_ActiveIndex(frame.handle(), &former);
  if (index == former) {
    DASH_LOG_INFO_AS(frame.function(), "Browser has select same preselect \n");
    return IZAV_DASH_PB_ERROR_CODE_OK;
  }
  const AppliedPreselection applied = applied_preselection(frame.handle());
  if (IZavDashPb_Table_SetPreSelection(frame.handle(), time_ms, &description) != 0) {
    DASH_LOG_ERROR_AS(frame.function(), "Set preSelect to dash_table failed \n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  IZavDashPb_Table_SetPreselect_ActiveIndex(frame.handle(), index);
  if (tell_decoder(frame, description) != IZAV_DASH_PB_ERROR_CODE_OK)
    return restore_former(frame, index, former, applied);
  hand_over_audio(frame);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace
}  // namespace zavdash

using zavdash::TrackFrame;

uint32_t IZavDashPb_Ctrl_GetPreSelectTrackNumber(uint32_t handle, uint32_t* count) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{count}, zavdash::kInvalidInOpen);
  if (!frame.take_ids_of_present(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
  const uint32_t result =
      IZavDashPb_Table_GetCurPeriodPreSelectNumEX(handle, frame.ids().period_index(), count);
  frame.playback().preselect_count = result == 0 ? *count : 0;
  DASH_LOG_INFO("PreSelection number is (%d) \n", frame.playback().preselect_count);
  return result;
}

uint32_t IZavDashPb_Ctrl_GetPreselection(uint32_t handle, int32_t index,
                                         IZAV_DASH_PRESELECTION_INFO_T* description) {
  DASH_LOG_INFO("handle(%d), u2Idx(%d).\n", handle, index);
  TrackFrame frame(__func__, handle, zavdash::Requires{description}, zavdash::kRequiredInOpen);
  uint64_t time_ms = 0;
  if (frame.refused() || !zavdash::preselection_time(frame, &time_ms)) return frame.result();
  if (zavdash::describe(handle, time_ms, index, description)) return IZAV_DASH_PB_ERROR_CODE_OK;
  DASH_LOG_ERROR("Get pre select info failed\n");
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

uint32_t IZavDashPb_Ctrl_GetPreselectCurIndex(uint32_t handle, int32_t* index) {
  DASH_LOG_INFO("handle = %d\n", handle);
  const TrackFrame frame(__func__, handle, zavdash::Requires{index}, zavdash::kInvalidInOpen);
  if (frame.refused()) return frame.result();
  uint32_t active = zavdash::kNoPreselection;
  IZavDashPb_Table_GetPreselect_ActiveIndex(handle, &active);
  *index = static_cast<int32_t>(active);
  DASH_LOG_INFO("handle = %d,index = %d\n", handle, *index);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_SetPreSelectTrack(uint32_t handle, uint32_t index) {
  DASH_LOG_INFO("handle(%d), u2Idx(%d).\n", handle, index);
  TrackFrame frame(__func__, handle, zavdash::Requires{}, zavdash::kInvalidInOpen);
  if (frame.refused()) return frame.result();
  const uint32_t count = frame.playback().preselect_count;
  if (index >= count) {
    DASH_LOG_ERROR("select track(%d) is bigger than current preSelectsize(%d)! \n", index, count);
    return IZAV_DASH_PB_ERROR_CODE_INVALID;
  }
  uint64_t time_ms = 0;
  if (!zavdash::preselection_time(frame, &time_ms)) return frame.result();
  IZAV_DASH_PRESELECTION_INFO_T description{};
  if (!zavdash::describe(handle, time_ms, index, &description)) {
    DASH_LOG_ERROR("Get pre select info failed\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  return zavdash::apply_preselection(frame, index, time_ms, description);
}
