// The MPD diagnostic: builds a presentation record from a file and throws it away.
#include "dash_ctrl/controller_lock.h"
#include "dash_table/parser_glue.h"
#include "dash_table/record_memory.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/allocator.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kNoFreeSlot = kHandleCount;

// A free slot's parser instance serves the diagnostic, so that no playback's parser is touched.
// Under the mutex, which keeps Open from claiming the slot meanwhile.
uint32_t free_slot() {
  for (uint32_t handle = 0; handle < kHandleCount; ++handle)
    if (g_dash_ctrl.handles[handle].hanle_used == 0) return handle;
  return kNoFreeSlot;
}

// The scratch record lives in a table object of its own, so that the table's release frees it
// with everything the build hung on it.
bool build_and_discard(uint32_t handle, char* path) {
  auto* table = static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
  auto* scratch = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
  if (table == nullptr || scratch == nullptr) {
    IZavDashPb_free(table);
    IZavDashPb_free(scratch);
    return false;
  }
  table->ptMpd = scratch;
  const bool built = IZavDashPb_ParserGlue_CreateResource(handle) == PARSER_GLUE_OK &&
                     IZavDashPb_ParserGlue_BuildTable(handle, path, scratch) == PARSER_GLUE_OK;
  IZavDashPb_Table_freeByPtr(table);
  IZavDashPb_ParserGlue_DeleteResource(handle);
  return built;
}

}  // namespace
}  // namespace zavdash

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_DebugMpdParser(char* path) {
  if (path == nullptr) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  DASH_LOG_INFO("MPD FILE IS : %s \n", path);
  const zavdash::ControllerLock lock(__func__);
  const uint32_t handle = zavdash::free_slot();
  if (handle == zavdash::kNoFreeSlot) return IZAV_DASH_PB_ERROR_CODE_FAIL;
  return zavdash::build_and_discard(handle, path) ? IZAV_DASH_PB_ERROR_CODE_OK
                                                  : IZAV_DASH_PB_ERROR_CODE_FAIL;
}
}
