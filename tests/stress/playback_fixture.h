// What the failure runs of the statically linked control side share: an ffmpeg presentation and a
// live MPD on the loopback origin, the application's events, and the life of one playback.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "support/origin_server.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"

namespace zavdash::stress {

inline constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
inline constexpr uint32_t kNoHandle = IZAV_DASH_PB_HANDLE_COUNT;

// The events that tell the application that something it asked for did not happen.
extern const std::set<uint32_t> kFailureEvents;

// The first of `success` or of the failure events heard, once one has come; 0 after a generous
// limit.
uint32_t wait_for_outcome(uint32_t success);

// How an operation ended.
struct Outcome {
  uint32_t result = kOk;  // the operation's own result
  uint32_t event = 0;     // the success event or the first failure event, when one is awaited
  bool ended = false;     // the operation came to an end that it reports
};

// True when the result or the event tells of a failure.
bool said_so(const Outcome& outcome);

// A live presentation that began a minute ago, refreshed only when a test asks; `padding_bytes`
// of comment make it that much longer.
std::string live_mpd(size_t padding_bytes = 0);

// Asks for an early refresh of a live playback, as the module itself does after a network error.
void ask_for_refresh(uint32_t handle);

class PlaybackTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string static_url() const;
  std::string live_url() const;

  static uint32_t open(const std::string& url, uint32_t* handle);
  // Opens `url` and waits until the opening is done; fails the test when it is not.
  static uint32_t opened(const std::string& url);
  // Releases the handle whatever state it is in, as the framework does: stop, then close.
  static void release(uint32_t handle);
  // Plays an opened playback to its end; true when every media segment arrived whole.
  bool plays_to_the_end(uint32_t handle);
  // A new playback of the static presentation opens and plays to its end.
  void expect_a_playback_works();

  // An open of `url` into `handle_`: a refused Open says so at once, an accepted one by events.
  Outcome open_of(const std::string& url);
  // `result`, and when that is OK, the event `success` or a failure event.
  static Outcome awaited(uint32_t result, uint32_t success);
  static Outcome refresh_of(uint32_t handle);
  static bool refreshes(uint32_t handle);

  void open_playback(const std::string& url);
  void release_playback();

  test::OriginServer origin_;
  uint32_t handle_ = kNoHandle;
  uint64_t whole_play_downloads_ = 0;         // the media segments that ffmpeg wrote
  std::atomic<uint64_t> media_downloads_{0};  // those that the player received whole since Play
};

}  // namespace zavdash::stress
