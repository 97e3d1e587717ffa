/*
 * Loads the DRM agent library with dlopen, resolves its entry points into global function pointers
 * and forwards the module's agent calls through them. IZavDashPb_Ctrl_DrmFunInit must succeed
 * first: until then the forwarding functions answer kAgentMissing and agent_close does nothing.
 * Loading, symbol look-up and the close semaphore stand or fall together: a failure in one of them
 * leaves the library handle and the pointers null, so a later Init starts from the beginning.
 */
#include "dash_drm/drm_agent.h"

#include <dlfcn.h>

#include <cstring>

#include "dash_drm/drm_integration.h"
#include "dash_drm/info_buffer.h"
#include "runtime/export.h"
#include "runtime/log.h"

extern "C" {
void* dl_drm_handle = nullptr;
ZAVDRM_GET_FCT zav_dash_drm_get = nullptr;
ZAVDRM_SET_FCT zav_dash_drm_set = nullptr;
ZAVDRM_PROCESS_FCT zav_dash_drm_process = nullptr;
ZAVDRM_CLOSE_FCT zav_dash_drm_close = nullptr;
ZAVDRM_OPEN_FCT zav_dash_drm_open = nullptr;
}

namespace zavdash {
namespace {

constexpr int32_t kInitOk = 0;
constexpr int32_t kInitFailed = 1;

// The entry points in the order they are resolved, each with the line that reports its absence.
struct EntryPoint {
  const char* symbol;
  void** slot;
  const char* missing;
};

// Resolving and unloading both walk this table, so an entry point without a row would be neither
// filled nor cleared.
const EntryPoint kEntryPoints[] = {
    {"zavDrmGet", reinterpret_cast<void**>(&zav_dash_drm_get), "zav_dash_drm_get fail\n"},
    {"zavDrmSet", reinterpret_cast<void**>(&zav_dash_drm_set), "zav_dash_drm_set fail\n"},
    {"zavDrmProcess", reinterpret_cast<void**>(&zav_dash_drm_process),
     "zav_dash_drm_process fail\n"},
    {"zavDrmClose", reinterpret_cast<void**>(&zav_dash_drm_close), "zav_dash_drm_close fail\n"},
    {"zavDrmOpen", reinterpret_cast<void**>(&zav_dash_drm_open), "zav_dash_drm_open fail\n"},
};

// Works on a half-filled table too. The pointers are cleared along with the library because their
// addresses lead nowhere once dlclose has unmapped it.
void unload_agent() {
  for (const EntryPoint& entry : kEntryPoints) *entry.slot = nullptr;
  if (dl_drm_handle != nullptr) dlclose(dl_drm_handle);
  dl_drm_handle = nullptr;
}

bool resolve_entry_points() {
  for (const EntryPoint& entry : kEntryPoints) {
    *entry.slot = dlsym(dl_drm_handle, entry.symbol);
    // The slots of earlier rows are already filled here, so the caller must unload on false.
    if (*entry.slot == nullptr) {
      DASH_LOG_ERROR_AS("IZavDashPb_Ctrl_DrmFunInit", "%s", entry.missing);
      return false;
    }
  }
  return true;
}

bool load_agent() {
  if (dl_drm_handle != nullptr) return true;  // a second Init keeps the library it loaded
  dl_drm_handle = dlopen(ZAVDRM_LIBRARY_NAME, RTLD_LAZY);
  if (dl_drm_handle == nullptr) {
    DASH_LOG_ERROR_AS("IZavDashPb_Ctrl_DrmFunInit", "open libzavdrm.so fail\n");
    return false;
  }
  if (resolve_entry_points()) return true;
  unload_agent();
  return false;
}

}  // namespace

int32_t agent_open(uint32_t* instance, uint32_t kind, ZAVDRM_NOTIFY_FCT notify) {
  return zav_dash_drm_open == nullptr ? kAgentMissing : zav_dash_drm_open(instance, kind, notify);
}
int32_t agent_set(uint32_t instance, ZAVDRM_INFO_T* info) {
  return zav_dash_drm_set == nullptr ? kAgentMissing : zav_dash_drm_set(instance, info);
}
int32_t agent_process(uint32_t instance, ZAVDRM_PROCESS_PARAM_T* param) {
  return zav_dash_drm_process == nullptr ? kAgentMissing : zav_dash_drm_process(instance, param);
}
int32_t agent_get(uint32_t instance, ZAVDRM_INFO_T* info) {
  return zav_dash_drm_get == nullptr ? kAgentMissing : zav_dash_drm_get(instance, info);
}
void agent_close(uint32_t instance, uint32_t kind) {
  if (zav_dash_drm_close != nullptr) zav_dash_drm_close(instance, kind);
}

// Both outputs are read from the buffer whatever the agent answered, so they mean something only
// when the return value is kAgentOk.
int32_t agent_recent_result(uint32_t instance, uint32_t* result, uint32_t* initiator) {
  ZAVDRM_INFO_T info;
  std::memset(&info, 0, sizeof info);
  put_word(info.au1Bytes, ZAVDRM_INFO_VERSION_OFFSET, ZAVDRM_INFO_VERSION);
  put_word(info.au1Bytes, ZAVDRM_INFO_ITEM_OFFSET, ZAVDRM_GET_RECENT_RESULT);
  const int32_t answer = agent_get(instance, &info);
  *result = get_word(info.au1Bytes, ZAVDRM_RECENT_RESULT_OFFSET);
  *initiator = get_word(info.au1Bytes, ZAVDRM_RECENT_INITIATOR_OFFSET);
  return answer;
}

}  // namespace zavdash

extern "C" ZAVDASH_EXPORT int32_t IZavDashPb_Ctrl_DrmFunInit(void) {
  using namespace zavdash;
  if (!load_agent()) return kInitFailed;
  if (create_drm_close_semaphore()) return kInitOk;
  DASH_LOG_ERROR("close sem init not ok\n");
  // Without the semaphore the library must not stay usable, so the wrappers go back to answering
  // kAgentMissing.
  unload_agent();
  return kInitFailed;
}
