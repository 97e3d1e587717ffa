// Where a playback stands and how it is fed: position, total duration, start date of a live
// programme, buffer status, download speed and line rate.
#include <cstring>

#include "dash_ctrl/player/control_thread.h"
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/segment_timing.h"
#include "dash_table/stream_queries.h"
#include "dash_table/timing_queries.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

constexpr size_t kJiffiesWords = 4;
// A live playback reports its seek range on every this many position queries.
constexpr uint32_t kPositionQueriesPerSeekRange = 15;
constexpr uint32_t kBufferWords = 3;
constexpr uint32_t kLowWordMask = 0xFFFFFFFFu;

// Collects the back-end's answer while the mutex is free; store_position copies it out once the
// mutex is held again.
struct PlayerPosition {
  uint64_t position_ms = 0;
  uint64_t second = 0;
  uint32_t jiffies[kJiffiesWords] = {};
};

// Counts a live position query; true when the seek-range message is due.
bool count_live_query(dash_ctrl_handle& playback) {
  // Counting runs from 1 to 15. After a due query the count restarts at 1, not 0, because that
  // query is itself the first of the next round: fourteen more reach 15, and the fifteenth is due.
  const bool due = playback.seek_range_count == kPositionQueriesPerSeekRange;
  playback.seek_range_count = due ? 1 : playback.seek_range_count + 1;
  return due;
}

// With the controller mutex held. True when the seek-range message is due.
bool store_position(dash_ctrl_handle& playback, const PlayerPosition& player, uint64_t* position,
                    uint64_t* second, uint32_t* jiffies) {
  // The jiffies and the second are optional outputs, and a null pointer skips them. The position
  // is written unconditionally, so its pointer must not be null.
  if (jiffies != nullptr) std::memcpy(jiffies, player.jiffies, sizeof(player.jiffies));
  if (second != nullptr) *second = player.second;
  // A static presentation has no base time to add and never asks for a seek-range message.
  if (playback.is_dynamic == 0) {
    *position = saturating_add(player.position_ms, playback.position_offset);
    return false;
  }
  // Tx keeps the time without the position offset. A player position of 5,000 ms, a base time of
  // 100,000 and an offset of 200 store 105,000 and report 105,200. The saturating sums stop at the
  // largest value instead of wrapping to a small position.
  playback.Tx = saturating_add(player.position_ms, playback.base_time);
  *position = saturating_add(playback.Tx, playback.position_offset);
  return count_live_query(playback);
}

}  // namespace
}  // namespace zavdash

using zavdash::TrackFrame;

uint32_t IZavDashPb_Ctrl_GetCurTime(uint32_t handle, uint64_t* positionMs, uint64_t* second,
                                    uint32_t* jiffies) {
  DASH_LOG_DEBUG("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{positionMs}, zavdash::kRequiredInAny);
  if (frame.refused()) return frame.result();
  // The back-end writes into this local record, so a failed query leaves the caller's outputs
  // untouched.
  zavdash::PlayerPosition player;
  int32_t answer = 0;
  // The mutex is free during the back-end call. When the frame cannot go on with the playback
  // afterwards, its own result is returned and nothing is stored.
  if (!frame.unlocked([&] {
        answer = IZavPb_Ctrl_GetCurrentPosWithJiffies64(frame.player(), &player.position_ms,
                                                        &player.second, player.jiffies);
      }))
    return frame.result();
  if (answer != 0) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  // Done before the release below, because it updates Tx and the query count in the shared record.
  const bool report_range =
      zavdash::store_position(frame.playback(), player, positionMs, second, jiffies);
  frame.release();
  // Posted only when none is pending, so that the query never waits for the control thread.
  if (report_range && !zavdash::post_once(handle, zavdash::DASH_CTRL_SEEK_RANGE_MSG))
    DASH_LOG_ERROR("send seek range msg error\n");
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetTotalDuration(uint32_t handle, uint64_t* durationMs) {
  DASH_LOG_INFO("handle = %d\n", handle);
  const TrackFrame frame(__func__, handle, zavdash::Requires{durationMs}, zavdash::kInvalidInOpen);
  if (frame.refused()) return frame.result();
  // The table is read with the frame's mutex still held, and its code goes to the caller as it is,
  // without a mapping to the general failure code.
  return IZavDashPb_Table_GetTotalDuration(handle, durationMs);
}

uint32_t IZavDashPb_Ctrl_GetProgramStartDate(uint32_t handle, uint32_t* date) {
  if (date == nullptr) return IZAV_DASH_PB_ERROR_CODE_INVALID;
  // Both start at zero, so a lookup that writes nothing gives the date 0 with an OK result. The
  // end time is fetched only because the query delivers the pair. The date keeps the low 32 bits:
  // 4,294,967,301 would come out as 5.
  uint64_t start_s = 0;
  uint64_t end_s = 0;
  {
    const zavdash::ControllerLock lock(__func__);
    IZavDashPb_Table_getAvaibleTime(handle, &start_s, &end_s);
  }
  *date = static_cast<uint32_t>(start_s & zavdash::kLowWordMask);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetBufferStatus(uint32_t handle, IZAV_DASH_PB_BUFFER_STATUS_T* status) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{status}, zavdash::kRequiredInAny);
  if (frame.refused()) return frame.result();
  // Only the back-end is asked from here on, so the mutex is not held during its calls.
  frame.release();
  IZAV_PB_CTRL_BUFFER_STATUS_T words{};
  uint32_t fullness = 0;
  if (IZavPb_Ctrl_GetBufferStatus(frame.player(), &words, 0, &words) != 0) {
    DASH_LOG_ERROR("get buffer status error\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  if (IZavPb_Ctrl_GetBufferFullness(frame.player(), &fullness) != 0) {
    DASH_LOG_ERROR("get buffer fullness error\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  // The order is video, audio, subtitle. The caller's record is filled only after both queries
  // have succeeded, so it is never left half written.
  const uint32_t buffered[zavdash::kBufferWords] = {words.u4VideoMs, words.u4AudioMs,
                                                    words.u4SubtitleMs};
  for (uint32_t i = 0; i < zavdash::kBufferWords; ++i) status->au8BufferInfo[i] = buffered[i];
  status->u4Fullness = fullness;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

uint32_t IZavDashPb_Ctrl_GetDownloadSpeed(uint32_t handle, uint32_t* speed) {
  DASH_LOG_INFO("handle = %d\n", handle);
  TrackFrame frame(__func__, handle, zavdash::Requires{speed}, zavdash::kRequiredInAny);
  if (frame.refused()) return frame.result();
  frame.release();
  // Measured into a local variable, so the caller's value changes on success only.
  uint32_t measured = 0;
  if (IZavPb_Ctrl_Get(frame.player(), IZAV_PB_CTRL_GET_DOWNLOAD_SPEED, &measured,
                      sizeof(measured)) != 0) {
    DASH_LOG_ERROR("get speed error\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  *speed = measured;
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

// The rate comes from the table and not from the back-end, so the frame keeps the mutex until the
// function returns.
uint32_t IZavDashPb_Ctrl_GetCurrentLineRate(uint32_t handle, uint8_t* rate) {
  DASH_LOG_INFO("handle = %d\n", handle);
  const TrackFrame frame(__func__, handle, zavdash::Requires{rate}, zavdash::kRequiredInAny);
  if (frame.refused()) return frame.result();
  return zavdash::failed_unless_done(__func__, IZavDashPb_Table_getCurrentLineRate(handle, rate));
}
