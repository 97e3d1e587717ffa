// The opening of a live playback whose MPD had no content when it was opened, completed by the
// first refresh that brings content. It runs the steps of the control thread's open flow that
// it shares, then goes on as a refresh.
#pragma once

#include "dash_ctrl/live/refresh_steps.h"

namespace zavdash {

// Entered with the mutex held after a table update that found content.
void open_deferred_playback(RefreshJob& job, ControllerLock& lock);

}  // namespace zavdash
