// What a failed segment download of the player back-end does to a playback: the error is counted
// per stream type and URL, and from its code, the kind of presentation and that count the handle
// only counts it, reloads a live MPD at once, fails over to another base URL (or service
// location), or gives up fetching, after which the entry provider ends every stream. Every
// failover and every give-up is reported to the control thread for the DVB error report.
//
// Locking: all run with the controller mutex held by the caller.
#pragma once

#include <cstdint>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/player/player_events_window.h"
#include "zavpb_ctrl.h"

namespace zavdash {

// HTTP statuses after which a live playback first reloads its MPD: the segment may simply not be
// listed by the MPD it holds.
inline constexpr uint32_t kHttpNotFound = 404;
inline constexpr uint32_t kHttpGone = 410;
inline constexpr uint32_t kHttpRangeNotSatisfiable = 416;
// Codes inside this range are worth another base URL; outside it the handle gives up.
inline constexpr uint32_t kFirstRetryableCode = 400;
inline constexpr uint32_t kLastRetryableCode = 1499;

// Handles the back-end's network error event for the ticket's playback. The mutex is released
// around the report message and the application's notification. 0, or -1 when the report could
// not be queued.
int32_t handle_network_error(ControllerLock& lock, const PlaybackTicket& ticket,
                             const NETWORK_ERR_INFO* info);

}  // namespace zavdash

extern "C" {

// The track kind of a back-end stream type; anything unknown counts as video.
uint32_t DashPb_mapStreamType(uint32_t streamType);
// Keeps the error as the handle's last one. Both arguments valid.
void DashPb_storeNetErrInfo(uint32_t handle, const NETWORK_ERR_INFO* info);
// Counts the error against the stored URL of its stream type: the same URL counts on, a new one
// replaces it and starts at 1.
void DashPb_isSameErrUrl(char* storedUrl, const char* failedUrl, uint32_t streamType,
                         uint32_t handle);
// Sets the three counts to 0 after a failover; the stored URLs stay.
void DashPb_rstNetErrCnt(uint32_t handle);
// 1 when the last failed URL is one of the handle's initialisation-segment URLs, else 0.
uint32_t DashPb_isInitUrl(uint32_t handle);
}
