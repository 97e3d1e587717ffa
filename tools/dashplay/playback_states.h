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

// True when no playback is still opening.
bool all_opened(const std::vector<PlaybackView>& playbacks);
// True when every playback has ended, failed or been stopped.
bool all_finished(const std::vector<PlaybackView>& playbacks);

}  // namespace dashplay
