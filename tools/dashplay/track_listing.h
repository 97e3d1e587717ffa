// dashplay --tracks: what the query operations tell of an open playback, as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module.h"
#include "playback_states.h"

namespace dashplay {

// The tracks of the period being played (the first one of a playback that has not started),
// the preselections and the video streams, one line each, preceded by the presentation's periods
// as the opening told them.
std::vector<std::string> list_tracks(const Module& module, const PlaybackView& playback);

}  // namespace dashplay
