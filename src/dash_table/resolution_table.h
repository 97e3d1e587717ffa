// The resolution table of a playback: the representations of its video adaptation set, sorted by
// ascending bandwidth, and the two picks made on it (the starting quality and the level for a
// wanted bandwidth). The bit-rate selection (dash_table/bitrate.h) is its only user.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

namespace zavdash {

// Results shared by the selection operations.
inline constexpr uint32_t kSelectDone = 0;
inline constexpr uint32_t kSelectNoTable = 1;
inline constexpr uint32_t kSelectOutOfMemory = 5;
inline constexpr uint32_t kSelectInvalidParam = 10001;
inline constexpr uint32_t kSelectNoPresentation = 10002;
inline constexpr uint32_t kSelectNoPeriod = 10003;
inline constexpr uint32_t kSelectNoVideo = 10004;

// The first period from `first` on that has a video, audio or subtitle adaptation set, or null;
// each empty period passed is logged as `function`.
IZAV_DASH_PERIOD_T* first_period_with_tracks(IZAV_DASH_PERIOD_T* first, const char* function);

// Chooses the handle's video adaptation set among those of `period` and rebuilds the resolution
// table when the choice changed, on the first play, after a table build or update, or while the
// table has no entries. An index outside the period's video sets counts as set 0. Done, no
// resolution record, or out of memory; after a failed rebuild the record stays, empty, and the
// next call tries again.
uint32_t choose_video_set(uint32_t handle, IZAV_DASH_TABLE_T& table,
                          const IZAV_DASH_PERIOD_T& period);

// Refills `info` from the representations of `set`, sorted by ascending bandwidth. False when the
// set has no representation or the entries cannot be allocated; `info` is then left empty.
bool fill_resolution_table(IZAV_DASH_RESOLUTION_INFO_T& info, const IZAV_DASH_ADAPTATIONSET_T& set);

// The entry to start with: the best level below the first one that reaches 960x540, or the lowest
// when none reaches it or the lowest already does. `info` has at least one entry.
const IZAV_DASH_RESOLUTION_ENTRY_T& starting_entry(const IZAV_DASH_RESOLUTION_INFO_T& info);

// The level to request for `wanted` while `current` plays: the best level strictly below the
// wanted bandwidth (the lowest when none is below), reached in one step downwards and at most two
// levels at a time upwards. `info` has at least one entry.
const IZAV_DASH_RESOLUTION_ENTRY_T& level_for_bandwidth(const IZAV_DASH_RESOLUTION_INFO_T& info,
                                                        uint64_t current, uint64_t wanted);

}  // namespace zavdash
