// The ids of the periods of the table that each stream's playing entry came from, so that a
// stream position read from an entry of a table that refreshes have replaced can be found again in
// the current one. Under the controller mutex.
#pragma once

#include <cstdint>

namespace zavdash {

// Before a table update: notes the ids of the handle's current periods, in order, for every
// stream type whose playing entry comes from the current table. A stream type whose entry is
// already stale keeps the ids noted when its entry's table was replaced, however many refreshes
// have come since.
void remember_period_ids(uint32_t handle);
// After a table update, under the same hold of the mutex that installed the table: the playing
// entry of every stream type now comes from a replaced table, until the next entry of that type.
// An entry handed out before this, from the new table, would otherwise have its stream's ids
// read through the replaced table's periods.
void mark_stream_ids_stale(uint32_t handle);
// Forgets them. The release of a playback calls it, so that a playback that takes the slot next
// starts with nothing noted.
void forget_period_ids(uint32_t handle);
// The index in the current table of the period that was at `former_index` in the table of the
// playing entry of stream type `type`; false when that period is gone or nothing was noted.
bool find_period_again(uint32_t handle, uint32_t type, uint32_t former_index, uint32_t* index);

}  // namespace zavdash
