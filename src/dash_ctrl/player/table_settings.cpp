#include "dash_ctrl/player/table_settings.h"

#include "dash_ctrl/controller_state.h"
#include "dash_table/mpd_queries.h"
#include "runtime/timescale.h"

namespace zavdash {
namespace {

// The types that the table knows; the others are never passed on.
constexpr uint32_t kLastTableDashType = 1;

}  // namespace

void apply_mpd_anchor(uint32_t handle) {
  const IZAV_DASH_PB_MPD_ANCHOR_T& anchor = g_dash_ctrl.handles[handle].mpd_anchor;
  if (anchor.u1Present != 0)
    IZavDashPb_Table_SetMpdAnchor(handle, anchor.u1TimeGiven,
                                  static_cast<int32_t>(anchor.u4Time * kMsPerSecond));
  else
    IZavDashPb_Table_SetMpdAnchor(handle, 0, 0);
}

void renew_table_settings(uint32_t handle) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const uint32_t type = playback.dashParam.eDashType;
  if (type <= kLastTableDashType)
    IZavDashPb_Ctrl_SetDashType(handle, playback.is_dynamic, static_cast<int32_t>(type));
  // A new table has no anchor: only one to give matters.
  if (playback.mpd_anchor.u1Present != 0) apply_mpd_anchor(handle);
}

}  // namespace zavdash
