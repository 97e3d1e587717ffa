// The DRM integration as the control side calls it: loading the agent library, the DRM thread,
// the per-playback DRM record, the kind decision and the licence flows. Results: 0 success or
// nothing to do; the flows also answer 1 failure and 13 (PlayReady licence missing or expired).
#pragma once

#include <cstdint>

#include "dash_drm/drm_record.h"
#include "zavdash/dash_module.h"
#include "zavdrm.h"

extern "C" {

// Loads "libzavdrm.so" and resolves its five entry points; makes the DRM close semaphore. 0, or
// non-zero with the library closed again.
int32_t IZavDashPb_Ctrl_DrmFunInit(void);

// Starts the DRM thread "Dash_Drm"; 0 when it was created.
int32_t IZavPb_Drm_Lancher(void);
// Ends the DRM thread and waits until it has ended.
uint32_t IZavPb_DrmThread_close(void);
// Queues the licence flow of the record's `eDrmType` on the DRM thread. It answers the control
// thread later with DASH_CTRL_SETENCRYPTINFO or DASH_CTRL_NO_DRM_MSG for the handle. 0 queued.
// `url` must stay readable until that answer has arrived.
uint32_t IZavPb_DrmThread_run(uint32_t handle, IZavDashPb_Drm_INFO_T* drm, uint8_t handleUsed,
                              const char* url, uint32_t flags);

// Resets the record and copies the DRM fields of the options (which may be null). 0, or 5 when a
// copy cannot be allocated. Under the controller mutex.
uint32_t IZavDashPb_Drm_ParamInit(uint32_t handle, IZavDashPb_Drm_INFO_T* drm,
                                  const IZAV_DASH_PB_OPEN_PARAM_T* options);
// Cancels the playback's pending DRM work (a queued job, a wait for the agent), closes the agent
// instance once if the module opened it, frees the copies and the content-id copies, and clears
// the record but for `is_MS3`, `is_ApsetDRM`, `is_PostedDRM` and the last results; what was
// handed to the back-end (`is_EncryptSet` and its mode) is forgotten too. Under the controller
// mutex.
int32_t IZavDashPb_Drm_reset_DRM(uint32_t handle, IZavDashPb_Drm_INFO_T* drm);
// Frees the content-id copies of the encrypt information and zeroes it.
void IZavDashPb_Drm_clear_CID(IZavDashPb_Drm_INFO_T* drm);
// 0 when the agent reports the instance valid, 1 when not, 4 for a handle of 4 or more.
uint32_t IZavDashPb_Drm_QueryResult(uint32_t handle, uint32_t instance);
// The DRM flow type that the table's protection signalling and the record ask for; none once a
// Marlin flow has given the playback its keys, which stay its keys.
uint32_t IZavDashPb_Drm_Judge_DrmType(uint32_t handle, const IZavDashPb_Drm_INFO_T* drm);
// Runs the licence flow of the playback's `eDrmType` on the calling thread, which must not hold
// the controller mutex: the flow copies the playback's record (`drm`, the playback's own) and its
// URL under the mutex, waits for the agent with no lock, and writes its outcome back only when the
// playback is still the same; an MS3 flow then leaves the content URL in the playback's URL.
// `flags` is reserved (0). Close and Terminate end a wait for the agent as a failure.
uint32_t IZavDashPb_Drm_DRMflow(uint32_t handle, IZavDashPb_Drm_INFO_T* drm, uint8_t handleUsed,
                                uint32_t flags);
// Copies the agent's licence data into the record's encrypt information (the content ids become
// copies that the record owns). Nothing for missing data, an invalid handle or `copyAllowed` 0.
void IZavDashPb_Drm_Copy_ZavDrm_Data(uint32_t handle, const ZAVDRM_INFO_T* info,
                                     IZavDashPb_Drm_INFO_T* drm, bool copyAllowed);
// Wakes every flow that waits for the agent, so that it looks again whether it was cancelled.
void IZavDashPb_Drm_cond_signal(void);
// The agent's notification callback: event 2 completes the pending Marlin processing.
int32_t DashPb_Ctrl_DrmCallback_2(uint32_t event, uint32_t reserved, int32_t result);
// Writes "urn:marlin:kid:" and the 32 lower-case hexadecimal digits of the key id.
void IZavDashPb_Drm_KID_to_CID(const uint8_t keyId[16], char* out);
}

namespace zavdash {

// The licence flows' result when the flow did what was asked (see the results above).
inline constexpr uint32_t kLicenceFlowOk = 0;

// Message targets of IZavPb_DrmThread_run: where the DRM thread's answer goes.
inline constexpr uint32_t kDrmAnswerHandOver = 0;  // DASH_CTRL_SETENCRYPTINFO or _NO_DRM_MSG
// DASH_CTRL_OPEN_DRM_FLOW_MSG to the opening that waits for the flow before it fetches its MPD;
// the flow leaves an MS3 content URL in the playback's URL.
inline constexpr uint32_t kDrmAnswerOpening = 1;
inline constexpr uint32_t kDrmAnswerNone = 0xFFFFFFFFu;  // run the flow, send nothing

// Without the controller mutex: whether the agent reports the options' agent instance valid (false
// without options or instance).
bool application_instance_valid(const IZAV_DASH_PB_OPEN_PARAM_T* options);
// IZavDashPb_Drm_ParamInit with the agent's answer for the options' instance asked beforehand, so
// that the set-up under the controller mutex does not wait for the agent.
uint32_t set_up_drm_record(uint32_t handle, IZavDashPb_Drm_INFO_T* drm,
                           const IZAV_DASH_PB_OPEN_PARAM_T* options, bool instance_valid);

// Under the controller mutex: resets a DRM record with the agent kept out of it, and answers the
// agent instance that the module opened (0: none), which the reset left open.
uint32_t reset_drm_record(uint32_t handle, IZavDashPb_Drm_INFO_T& drm);
// Without the controller mutex, once no record names the instance: closes it.
void close_drm_instance(uint32_t handle, uint32_t instance);

}  // namespace zavdash
