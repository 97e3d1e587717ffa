// The ids of the periods of the table that a refresh replaces, so that a stream position read
// from an entry of the former table can be found again in the new one. Under the controller
// mutex.
#pragma once

#include <cstdint>

namespace zavdash {

// Notes the ids of the handle's current periods, in order. Before a table update.
void remember_period_ids(uint32_t handle);
// Forgets them; Open's and release's clearing goes through the refresh that notes them again.
void forget_period_ids(uint32_t handle);
// The index in the current table of the period that was at `former_index` when the ids were
// noted; false when that period is gone or nothing was noted.
bool find_period_again(uint32_t handle, uint32_t former_index, uint32_t* index);

}  // namespace zavdash
