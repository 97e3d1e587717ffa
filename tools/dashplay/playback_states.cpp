/*
 * Holds one record per URL, in command-line order, behind a single mutex. Module events, download
 * reports and the main thread change the records through the methods here, and phase changes and
 * stop requests notify changed_ to wake waiting threads. Readers take a snapshot and pass it to
 * the free functions at the end, which work on that copy without the lock.
 */
#include "playback_states.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zavdash/app_events.h"
#include "zavdash/track_records.h"

namespace dashplay {
namespace {

// The application events that end a playback, and how dashplay words them.
struct Ending {
  uint32_t event;
  const char* why;  // followed by the event's datum
};
constexpr Ending kFailures[] = {
    {IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, "opening failed, reason "},
    {IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, "playback stopped on error "},
    {IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR, "the module reported a fatal error "},
    {IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR, "the content protection step failed with "},
};

// The record that the datum points to is valid only during the callback.
void keep_periods(PlaybackView& playback, uint64_t datum) {
  const auto address = static_cast<uintptr_t>(datum);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the datum is the record's address.
  const auto* info = reinterpret_cast<const IZAV_DASH_PB_MPD_INFO_T*>(address);
  // A later record replaces the periods kept from an earlier one.
  playback.periods.clear();
  // The array has a fixed size; the first entry not marked valid ends the list.
  for (const IZAV_DASH_PB_PERIOD_INFO_T& period : info->atPeriodInfo) {
    if (period.u1Valid != 1) break;
    // The id is copied with its length bounded by the field, since it may fill the field without a
    // terminating zero.
    playback.periods.push_back(PeriodView{
        std::string(period.au1PeriodId, strnlen(period.au1PeriodId, sizeof(period.au1PeriodId))),
        period.u8PeriodStartMs, period.u8PeriodDurationMs});
  }
}

}  // namespace

PlaybackStates::PlaybackStates(const std::vector<std::string>& urls) {
  for (const std::string& url : urls)
    playbacks_.push_back(PlaybackView{url, 0, false, Phase::kOpening, "", {}, 0, false, 0, 0, 0});
}

void PlaybackStates::on_event(uint32_t index, uint32_t event, uint64_t datum) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The callback passes its tag less one, so a tag of 0 wraps to the largest index and is dropped
  // here too.
  if (index >= playbacks_.size()) return;
  PlaybackView& playback = playbacks_[index];
  // Periods are taken before the phase check below, so they are refreshed even for a playback that
  // has ended or failed.
  if (event == IZAV_DASH_PB_CTRL_EVENT_MPD_INFO && datum != 0) keep_periods(playback, datum);
  // Ended and failed are final for events: an error arriving after the end of the stream does not
  // turn a finished playback into a failed one.
  if (playback.phase == Phase::kFailed || playback.phase == Phase::kEnded) return;
  if (event == IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE) playback.phase = Phase::kOpen;
  if (event == IZAV_DASH_PB_CTRL_EVENT_EOS) playback.phase = Phase::kEnded;
  // While it opens, a presentation whose MPD or xlinks cannot be read is kept by the module
  // until it is closed, with no open-failed event: for dashplay it has failed.
  if (playback.phase == Phase::kOpening && event == IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR) {
    playback.phase = Phase::kFailed;
    playback.failure = "its MPD could not be read, event 122 with " + std::to_string(datum);
  }
  // The datum is appended to the wording, so an open failure with datum 7 reads "opening failed,
  // reason 7".
  for (const Ending& ending : kFailures) {
    if (event != ending.event) continue;
    playback.phase = Phase::kFailed;
    playback.failure = ending.why + std::to_string(datum);
  }
  changed_.notify_all();
}

// Only playbacks still opening are touched; those that opened or failed earlier keep their phase
// and their own reason.
void PlaybackStates::fail_unopened(const std::string& why) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (PlaybackView& playback : playbacks_) {
    if (playback.phase != Phase::kOpening) continue;
    playback.phase = Phase::kFailed;
    playback.failure = why;
  }
  changed_.notify_all();
}

// Unlike set_phase, this overrides any phase, and replaces an earlier failure text.
void PlaybackStates::fail(size_t index, const std::string& why) {
  const std::lock_guard<std::mutex> lock(mutex_);
  playbacks_[index].phase = Phase::kFailed;
  playbacks_[index].failure = why;
  changed_.notify_all();
}

void PlaybackStates::set_phase(size_t index, Phase phase) {
  const std::lock_guard<std::mutex> lock(mutex_);
  PlaybackView& playback = playbacks_[index];
  // A command's result may come after the event that ended the playback, and must not bring it
  // back to life.
  if (playback.phase != Phase::kFailed && playback.phase != Phase::kEnded) playback.phase = phase;
  changed_.notify_all();
}

void PlaybackStates::set_handle(size_t index, uint32_t handle) {
  const std::lock_guard<std::mutex> lock(mutex_);
  playbacks_[index].handle = handle;
  // The flag tells a handle of 0 from no handle yet.
  playbacks_[index].has_handle = true;
}

void PlaybackStates::set_player(size_t index, uint32_t player) {
  const std::lock_guard<std::mutex> lock(mutex_);
  playbacks_[index].player = player;
  playbacks_[index].has_player = true;
}

void PlaybackStates::set_position(size_t index, uint64_t position_ms) {
  const std::lock_guard<std::mutex> lock(mutex_);
  playbacks_[index].position_ms = position_ms;
}

void PlaybackStates::count_media_segment(uint32_t player, uint64_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (PlaybackView& playback : playbacks_) {
    // Downloads are matched by player number, so nothing is counted for a playback until
    // set_player has run.
    if (!playback.has_player || playback.player != player) continue;
    playback.media_segments++;
    playback.media_bytes += bytes;
  }
}

void PlaybackStates::request_stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

bool PlaybackStates::stop_requested() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

std::vector<PlaybackView> PlaybackStates::snapshot() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, which stays consistent while events keep changing the
  // originals.
  return playbacks_;
}

std::string summary_of(size_t index, const PlaybackView& playback) {
  char position[64];
  // Milliseconds become seconds with one decimal: 12340 gives "12.3 s".
  std::snprintf(position, sizeof(position), "%.1f s", playback.position_ms / 1000.0);
  std::string how;
  switch (playback.phase) {
    case Phase::kEnded:
      how = "played to its end";
      break;
    case Phase::kPlaying:
      how = std::string("played until ") + position;
      break;
    case Phase::kStopped:
      how = std::string("stopped at ") + position;
      break;
    case Phase::kOpen:
      how = "opened";
      break;
    case Phase::kOpening:
    case Phase::kFailed:
      // An empty text tells the caller to print no summary; failed playbacks get their own
      // sentence there.
      return {};
  }
  char figures[96];
  // Megabytes are decimal, so 2500000 bytes show as 2.5 MB.
  std::snprintf(figures, sizeof(figures), ", %llu media segments, %.1f MB",
                static_cast<unsigned long long>(playback.media_segments),
                playback.media_bytes / 1e6);
  return "[" + std::to_string(index + 1) + "] " + playback.url + ": " + how +
         (playback.has_player ? figures : "");
}

// A failed playback counts as opened here, so one bad URL does not hold up the others.
bool all_opened(const std::vector<PlaybackView>& playbacks) {
  return std::none_of(playbacks.begin(), playbacks.end(),
                      [](const PlaybackView& p) { return p.phase == Phase::kOpening; });
}

// A stopped playback counts as finished although a later play can restart it; the main loop checks
// for such a pending action itself.
bool all_finished(const std::vector<PlaybackView>& playbacks) {
  return std::all_of(playbacks.begin(), playbacks.end(), [](const PlaybackView& p) {
    return p.phase == Phase::kEnded || p.phase == Phase::kFailed || p.phase == Phase::kStopped;
  });
}

}  // namespace dashplay
