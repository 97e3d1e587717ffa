// What the DRM side's own parts share: the per-playback cancellation of DRM work, the memory of
// processed protection headers, the release of a record's parameters, and the serialisation of
// flows.
#pragma once

#include <cstdint>
#include <mutex>

#include "dash_drm/drm_record.h"
#include "runtime/circle_list.h"

namespace zavdash {

// Licence flow results.
inline constexpr uint32_t kFlowOk = 0;
inline constexpr uint32_t kFlowFailed = 1;
inline constexpr uint32_t kFlowLicenceMissing = 13;

// Each reset of a playback's DRM record raises its handle's epoch; work that was gathered under an
// older epoch belongs to a former state and is dropped. Wakes flows waiting for the agent and
// drops the handle's queued job. Takes the flow and thread mutexes, never the controller mutex.
void cancel_drm_work(uint32_t handle);
uint32_t drm_epoch(uint32_t handle);

// Drops a queued DRM thread job of the handle. Takes the thread mutex.
void drop_drm_job(uint32_t handle);

// Closes the record's instance once if the module opened it, frees the copied parameters and
// forgets the processed headers; keeps the encrypt information, the flags and the results.
// Under the controller mutex.
void release_drm_parameters(uint32_t handle, IZavDashPb_Drm_INFO_T* drm);

// Frees the content-id copies and zeroes the encrypt information.
void free_encrypt_information(IZavDashPb_Drm_INFO_T* drm);

// The protection headers processed for a playback; a header matches only one of equal length and
// bytes (CircleList::checkDataEqual). Guarded by the controller mutex.
CircleList& header_memory(uint32_t handle);

// One flow at a time per handle. The DRM thread's workers only try it, under the controller
// mutex; a flow run in place takes it with no lock held.
std::mutex& flow_mutex_of(uint32_t handle);

}  // namespace zavdash
