// The frame of the track and stream operations. Beyond the control operations' frame it knows the
// two ways of refusing a missing output (2 with the initialisation test, or 4 after it), refuses
// a status outside the accepted ones with the operation's own line, takes the current stream ids
// and opens windows in the controller mutex for the back-end, checking on return that the
// playback is still the one it started with.
//
//   uint32_t IZavDashPb_Ctrl_GetVideoCurIndex(uint32_t handle, int32_t* track) {
//     DASH_LOG_INFO("handle = %d\n", handle);
//     TrackFrame frame(__func__, handle, Requires{track}, kCurrentIndexRules);
//     if (!frame.take_ids(IZAV_PB_CTRL_STREAM_VIDEO)) return frame.result();
//     ...
//   }
#pragma once

#include <cstdint>

#include "dash_ctrl/operation_frame.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// The statuses of a playback that is open: open done, pre-buffered play, playing and paused.
inline constexpr uint32_t kOpenStatuses =
    statuses({kStatusOpenDone, kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused});
// Those in which the back-end plays: pre-buffered play, playing and paused.
inline constexpr uint32_t kPlayingStatuses =
    statuses({kStatusPlayingPrebuffered, kStatusPlaying, kStatusPaused});
// The handle only has to be in use: every status from stop requested to stopped.
inline constexpr uint32_t kAnyStatus = 0;

// Track kinds of the segment table.
inline constexpr uint32_t kVideoKind = 0;
inline constexpr uint32_t kAudioKind = 1;
inline constexpr uint32_t kSubtitleKind = 2;

// How an operation answers a missing output.
inline constexpr uint32_t kMissingIsNotInitialised = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
inline constexpr uint32_t kMissingIsInvalid = IZAV_DASH_PB_ERROR_CODE_INVALID;

struct TrackRules {
  uint32_t missing_output = kMissingIsInvalid;
  uint32_t accepted_statuses = kAnyStatus;
  // Written as an error line when the status is not accepted; null writes none.
  const char* status_refusal = nullptr;
};

inline constexpr TrackRules kRequiredInOpen{kMissingIsNotInitialised, kOpenStatuses, nullptr};
inline constexpr TrackRules kRequiredInAny{kMissingIsNotInitialised, kAnyStatus, nullptr};
inline constexpr TrackRules kInvalidInOpen{kMissingIsInvalid, kOpenStatuses, nullptr};
inline constexpr TrackRules kInvalidInAny{kMissingIsInvalid, kAnyStatus, nullptr};

// The period, adaptation-set and representation numbers that a stream plays now.
struct StreamIds {
  uint32_t period = 0;
  uint32_t set = 0;
  uint32_t representation = 0;
  int32_t period_index() const { return static_cast<int32_t>(period); }
};

// Holds the controller mutex from construction except inside the windows it opens, and releases
// it at the end of the scope.
class TrackFrame {
 public:
  TrackFrame(const char* function, uint32_t handle, Requires required, TrackRules rules);

  bool refused() const { return result_ != IZAV_DASH_PB_ERROR_CODE_OK; }
  uint32_t result() const { return result_; }
  uint32_t handle() const { return frame_.handle(); }
  const char* function() const { return function_; }
  // Valid only while not refused and the mutex is held.
  dash_ctrl_handle& playback() const { return frame_.playback(); }
  // The status and the back-end handle as the frame read them under the mutex.
  uint32_t status() const { return status_; }
  uint32_t player() const { return player_; }

  // Takes the current ids of stream type 2 video, 3 audio or 4 subtitle in a window. False when
  // the frame is refused, also when the playback was released meanwhile (3).
  bool take_ids(uint32_t streamType);
  // The same for a stream that the presentation has: `streamType` when it has tracks of that
  // kind, else the first of video, audio and subtitle that it has.
  bool take_ids_of_present(uint32_t streamType);
  const StreamIds& ids() const { return ids_; }

  // Runs `call` in a window of the mutex. False when the playback was released meanwhile.
  template <typename Call>
  bool unlocked(Call&& call) {
    frame_.lock().release();
    call();
    return reacquire();
  }
  // Ends the mutex for good, before the operation's last back-end calls.
  void release() { frame_.lock().release(); }
  // Takes the mutex again after `release`; false (result 3) when the playback was released.
  bool reacquire();

 private:
  const char* function_;
  OperationFrame frame_;
  uint32_t result_;
  uint32_t generation_ = 0;
  uint32_t status_ = kStatusFree;
  uint32_t player_ = 0;
  StreamIds ids_;
};

// 1 with the error line "failed\n" of `function` for a non-zero table answer, else 0.
uint32_t failed_unless_done(const char* function, uint32_t tableResult);

}  // namespace zavdash
