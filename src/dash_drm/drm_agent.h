// The DRM agent library as the module reaches it: loaded once by name, then called through the
// five resolved entry points. Every call fails cleanly while the library is not loaded.
#pragma once

#include <cstdint>

#include "zavdrm.h"

extern "C" {

// The library and its entry points; null until IZavDashPb_Ctrl_DrmFunInit has resolved them.
extern void* dl_drm_handle;
extern ZAVDRM_GET_FCT zav_dash_drm_get;
extern ZAVDRM_SET_FCT zav_dash_drm_set;
extern ZAVDRM_PROCESS_FCT zav_dash_drm_process;
extern ZAVDRM_CLOSE_FCT zav_dash_drm_close;
extern ZAVDRM_OPEN_FCT zav_dash_drm_open;
}

namespace zavdash {

// Answer of a wrapper whose entry point is missing.
inline constexpr int32_t kAgentMissing = -1;
// zavDrmProcess of a Marlin or MS3 flow: the processing has started; the callback completes it.
inline constexpr int32_t kAgentProcessStarted = 1;
// The agent's answer of success.
inline constexpr int32_t kAgentOk = 0;

int32_t agent_open(uint32_t* instance, uint32_t kind, ZAVDRM_NOTIFY_FCT notify);
int32_t agent_set(uint32_t instance, ZAVDRM_INFO_T* info);
int32_t agent_process(uint32_t instance, ZAVDRM_PROCESS_PARAM_T* param);
int32_t agent_get(uint32_t instance, ZAVDRM_INFO_T* info);
void agent_close(uint32_t instance, uint32_t kind);

// Asks the agent for its recent result and initiator type. The agent's answer.
int32_t agent_recent_result(uint32_t instance, uint32_t* result, uint32_t* initiator);

// Makes the DRM thread's close semaphore (count 0). False when it cannot be made.
bool create_drm_close_semaphore();

}  // namespace zavdash
