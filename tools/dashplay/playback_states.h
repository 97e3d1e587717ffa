// What dashplay knows of its playbacks, kept up to date by the module's application callback on
// the module's threads and read by the main thread, which waits on it for something to happen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dashplay {

// kStopped: stopped by a timed action; a later timed play starts it again.
enum class Phase { kOpening, kOpen, kPlaying, kStopped, kEnded, kFailed };

// A period as the opening tells it.
struct PeriodView {
  std::string id;
  uint64_t start_ms = 0;
  uint64_t duration_ms = 0;
};

struct PlaybackView {
  std::string url;
  uint32_t handle = 0;
  bool has_handle = false;  // Open accepted it, so it is to be closed
  Phase phase = Phase::kOpening;
  std::string failure;  // why it failed, as the end of a sentence
  std::vector<PeriodView> periods;
  uint32_t player = 0;  // the back-end handle, once it plays
  bool has_player = false;
  uint64_t media_segments = 0;  // media segments that the back-end received
  uint64_t media_bytes = 0;
  uint64_t position_ms = 0;  // the last position that the live figures showed
};

class PlaybackStates {
 public:
  explicit PlaybackStates(const std::vector<std::string>& urls);

  // Called by the application callback; `index` is the tag given to Open.
  void on_event(uint32_t index, uint32_t event, uint64_t datum);
  // The playback could not be opened or driven, `why` ending "... failed because <why>".
  void fail(size_t index, const std::string& why);
  // Every playback still opening has failed, for `why`.
  void fail_unopened(const std::string& why);
  void set_phase(size_t index, Phase phase);
  void set_handle(size_t index, uint32_t handle);
  void set_player(size_t index, uint32_t player);
  void set_position(size_t index, uint64_t position_ms);
  // A media segment of `bytes` that the back-end `player` received.
  void count_media_segment(uint32_t player, uint64_t bytes);

  // Ctrl-C or a signal: every wait ends at once.
  void request_stop();
  bool stop_requested() const;

  // Waits until `done` holds for the views, a stop is requested, or `deadline` passes.
  template <typename Predicate>
  void wait_until(std::chrono::steady_clock::time_point deadline, Predicate done) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return stop_ || done(playbacks_); });
  }

  std::vector<PlaybackView> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PlaybackView> playbacks_;
  bool stop_ = false;
};

// One line on how the playback ended, e.g. "[1] http://.../a.mpd: played to its end, 4 media
// segments, 1.3 MB"; empty for a playback that failed, which is told otherwise.
std::string summary_of(size_t index, const PlaybackView& playback);

// True when no playback is still opening.
bool all_opened(const std::vector<PlaybackView>& playbacks);
// True when every playback has ended, failed or been stopped.
bool all_finished(const std::vector<PlaybackView>& playbacks);

}  // namespace dashplay
