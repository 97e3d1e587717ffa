// Drives the playbacks through the module's operation table: open with the options of the
// command line, play, the timed actions, and the end (stop, close).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module.h"
#include "options.h"
#include "playback_states.h"
#include "zavdash/dash_module.h"

namespace dashplay {

class Playbacks {
 public:
  Playbacks(const Module& module, const Options& options, PlaybackStates& states);

  // Opens every URL; a refused Open fails that playback at once.
  void open_all(IZAV_DASH_PB_NOTIFY_CB callback);
  // Starts every playback whose opening is done.
  void play_all();
  // Applies one timed action to every playback that plays; a play also to every stopped one.
  void apply(const TimedAction& action);
  // Stops what plays and closes everything that was opened.
  void close_all();
  // One line of live figures for the terminal; keeps each playback's position for its summary.
  std::string live_line();

 private:
  IZAV_DASH_PB_OPEN_PARAM_T open_options();
  void act(const TimedAction& action, size_t index, uint32_t handle);
  bool playing(uint32_t handle) const;

  const Module& module_;
  const Options& options_;
  PlaybackStates& states_;
  // Storage that the open options point into while Open copies them.
  uint64_t begin_ms_ = 0;
};

}  // namespace dashplay
