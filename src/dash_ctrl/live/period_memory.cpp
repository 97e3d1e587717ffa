/*
 * Remembers, per handle and stream type, the period ids of the table behind that type's playing
 * entry, and maps an old period index to the current table by id. The ids are noted before a table
 * update and the types marked stale after it. While a type stays stale its list is left alone, so
 * several refreshes in a row still resolve against the table its entry came from.
 */
#include "dash_ctrl/live/period_memory.h"

#include <string>
#include <vector>

#include "dash_ctrl/controller_state.h"
#include "dash_table/table.h"
#include "runtime/handle.h"

namespace zavdash {
namespace {

// Bounds what one refresh can make us keep.
constexpr size_t kRememberedPeriods = 256;

using PeriodIds = std::vector<std::string>;
PeriodIds g_period_ids[kHandleCount][kPlayerStreamSlots];

// Noting and finding both read ids through here, so they compare the same kind of id.
const char* id_of(const IZAV_DASH_PERIOD_T& period) {
  return period.pu1WholePeriodId != nullptr ? period.pu1WholePeriodId : period.au1PeriodId;
}

IZAV_DASH_PERIOD_T* first_period(uint32_t handle) {
  IZAV_DASH_MPD_T* mpd = nullptr;
  if (IZavDashPb_Table_getMPDByIndex(handle, &mpd) != 0 || mpd == nullptr) return nullptr;
  return mpd->ptPeriods;
}

}  // namespace

void remember_period_ids(uint32_t handle) {
  if (handle >= kHandleCount) return;
  PeriodIds ids;
  for (const IZAV_DASH_PERIOD_T* period = first_period(handle);
       period != nullptr && ids.size() < kRememberedPeriods; period = period->ptNext)
    ids.emplace_back(id_of(*period));
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  for (int type = 0; type < kPlayerStreamSlots; type++)
    if (playback.stream_ids_stale[type] == 0) g_period_ids[handle][type] = ids;
}

void mark_stream_ids_stale(uint32_t handle) {
  if (handle >= kHandleCount) return;
  for (uint8_t& stale : g_dash_ctrl.handles[handle].stream_ids_stale) stale = 1;
}

void forget_period_ids(uint32_t handle) {
  if (handle >= kHandleCount) return;
  for (PeriodIds& ids : g_period_ids[handle]) ids.clear();
}

bool find_period_again(uint32_t handle, uint32_t type, uint32_t former_index, uint32_t* index) {
  if (handle >= kHandleCount || type >= static_cast<uint32_t>(kPlayerStreamSlots)) return false;
  const PeriodIds& noted = g_period_ids[handle][type];
  // Also covers an empty list and periods beyond the 256 kept.
  if (former_index >= noted.size()) return false;
  const std::string& wanted = noted[former_index];
  // An empty id would match the first period that has none either.
  if (wanted.empty()) return false;
  uint32_t position = 0;
  // With A, B, C noted and B, C, D now in the table, former index 2 gives C at position 1.
  for (const IZAV_DASH_PERIOD_T* period = first_period(handle); period != nullptr;
       period = period->ptNext, ++position) {
    if (wanted == id_of(*period)) {
      *index = position;
      return true;
    }
  }
  return false;
}

}  // namespace zavdash
