// The one routine that ends a playback: every path that gives a playback up (Close, a failed or
// cancelled opening, a refused registration, a torn-down playback) goes through it.
#pragma once

#include <cstdint>

namespace zavdash {

// Releases everything the playback owns and frees its record: the player back-end (closed
// without the controller mutex, never from inside one of its own callbacks), the segment table,
// the parser instance, the in-band event lists, the live refresh record, the DRM record, the HTTP
// and TLS strings, and the record itself, whose generation is raised so that late results and
// queued messages of the former playback are dropped. Called with the controller mutex held;
// returns with it held, though it may have opened it around the back-end close.
void release_playback(uint32_t handle, const char* function);

}  // namespace zavdash
