#include "dash_ctrl/tracks/track_frame.h"

#include "dash_ctrl/live/live_refresh.h"
#include "dash_table/stream_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

FrameChecks checks_of(const TrackRules& rules) {
  FrameChecks checks;
  checks.missing_pointer_result = rules.missing_output;
  return checks;
}

struct KindOfStream {
  uint32_t stream_type;
  uint32_t kind;
};
constexpr KindOfStream kStreamKinds[] = {{IZAV_PB_CTRL_STREAM_VIDEO, kVideoKind},
                                         {IZAV_PB_CTRL_STREAM_AUDIO, kAudioKind},
                                         {IZAV_PB_CTRL_STREAM_SUBTITLE, kSubtitleKind}};

bool has_tracks(uint32_t handle, uint32_t streamType) {
  for (const KindOfStream& entry : kStreamKinds)
    if (entry.stream_type == streamType)
      return IZavDashPb_Table_GetAdaptationSetNumber(handle, entry.kind) != 0;
  return false;
}

}  // namespace

TrackFrame::TrackFrame(const char* function, uint32_t handle, Requires required, TrackRules rules)
    : function_(function), frame_(function, handle, required, checks_of(rules)) {
  result_ = frame_.result();
  if (refused()) return;
  status_ = playback().hanle_status;
  player_ = playback().pbHandle;
  generation_ = playback().generation;
  const bool accepted =
      rules.accepted_statuses == kAnyStatus || (rules.accepted_statuses & (1u << status_)) != 0;
  if (accepted) return;
  if (rules.status_refusal != nullptr) DASH_LOG_ERROR_AS(function_, "%s", rules.status_refusal);
  result_ = IZAV_DASH_PB_ERROR_CODE_STATE;
  frame_.lock().release();
}

bool TrackFrame::reacquire() {
  frame_.lock().reacquire();
  if (playback().hanle_used != 0 && playback().releasing == 0 &&
      playback().generation == generation_) {
    return true;
  }
  result_ = IZAV_DASH_PB_ERROR_CODE_STATE;
  frame_.lock().release();
  return false;
}

bool TrackFrame::take_ids(uint32_t streamType) {
  if (refused()) return false;
  ids_ = StreamIds{};
  return unlocked([&] {
    DashPb_getCurrentID(frame_.handle(), status_, streamType, &ids_.period, &ids_.set,
                        &ids_.representation);
  });
}

bool TrackFrame::take_ids_of_present(uint32_t streamType) {
  if (refused()) return false;
  uint32_t chosen = streamType;
  if (!has_tracks(handle(), streamType)) {
    for (const KindOfStream& entry : kStreamKinds) {
      if (!has_tracks(handle(), entry.stream_type)) continue;
      chosen = entry.stream_type;
      break;
    }
  }
  return take_ids(chosen);
}

uint32_t failed_unless_done(const char* function, uint32_t tableResult) {
  if (tableResult == 0) return IZAV_DASH_PB_ERROR_CODE_OK;
  DASH_LOG_ERROR_AS(function, "failed\n");
  return IZAV_DASH_PB_ERROR_CODE_FAIL;
}

}  // namespace zavdash
