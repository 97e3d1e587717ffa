// The agent's licence data in the playback's encrypt information, and the licence flow run in
// place by the control or live refresh thread.
#include <cstring>

#include "dash_drm/drm_host.h"
#include "dash_drm/drm_integration.h"
#include "dash_drm/drm_work.h"
#include "dash_drm/info_buffer.h"
#include "dash_drm/licence_flow.h"
#include "runtime/allocator.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr char kCopyFunction[] = "IZavDashPb_Drm_Copy_ZavDrm_Data";
constexpr uint32_t kContentIdCopyBytes = 257;
constexpr uint32_t kContentIdLength = 256;
constexpr uint32_t kPlayReadyKeyBytes = 16;
constexpr uint32_t kFlowReserved = 0;

struct KeyTypeName {
  uint32_t type;
  const char* name;
};
const KeyTypeName kKeyTypes[] = {
    {0, "PR_KEYTYPE_UNKNOWN"},
    {1, "PR_KEYTYPE_RC4"},
    {2, "PR_KEYTYPE_AES"},
};

void copy_playready_key(const uint8_t* bytes, IZavDashPb_Drm_INFO_T* drm) {
  IZAV_PB_CTRL_ENCRYPT_INFO_T& info = drm->lorq_drm;
  info.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX;
  IZAV_PB_CTRL_PLAYREADY_ENTRY_T& entry = info.uEncryptInfo.tPlayReady[info.ui1_valid_cnt];
  const uint32_t key_type = get_word(bytes, ZAVDRM_PR_KEY_TYPE_OFFSET);
  for (const KeyTypeName& known : kKeyTypes) {
    if (known.type != key_type) continue;
    entry.u4KeyType = key_type;
    DASH_LOG_INFO_AS(kCopyFunction, "%s\n", known.name);
  }
  if (get_word(bytes, ZAVDRM_PR_KEY_LENGTH_OFFSET) > kPlayReadyKeyBytes)
    DASH_LOG_ERROR_AS(kCopyFunction, "uiKeyLen is wrong \n");
  std::memcpy(entry.au1KeyRecord, bytes + ZAVDRM_PR_KEY_RECORD_OFFSET, sizeof entry.au1KeyRecord);
  ++info.ui1_valid_cnt;
}

char* copy_content_id(const uint8_t* text) {
  char* copy = static_cast<char*>(IZavDashPb_malloc(kContentIdCopyBytes));
  if (copy != nullptr) std::memcpy(copy, text, kContentIdLength);
  return copy;
}

void copy_marlin_entries(const uint8_t* bytes, IZavDashPb_Drm_INFO_T* drm) {
  IZAV_PB_CTRL_ENCRYPT_INFO_T& info = drm->lorq_drm;
  info.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
  const uint8_t count = bytes[ZAVDRM_MARLIN_COUNT_OFFSET];
  if (count > ZAVDRM_MARLIN_ENTRY_CAPACITY) {
    DASH_LOG_ERROR_AS(kCopyFunction, "The marlin key array is overflow (%u) \n", count);
    info.ui1_valid_cnt = 0;
    return;
  }
  info.ui1_valid_cnt = count;
  for (uint32_t index = 0; index < count; ++index) {
    const uint8_t* source = bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET + index * ZAVDRM_MARLIN_ENTRY_SIZE;
    IZAV_PB_CTRL_MARLIN_ENTRY_T& entry = info.uEncryptInfo.tMarlin[index];
    entry.u1Valid = source[0] != 0 ? 1 : 0;
    entry.u4ContentIdLen = kContentIdLength;
    IZavDashPb_free(drm->content_id_copies[index]);
    drm->content_id_copies[index] = copy_content_id(source + 1);
    entry.pu1ContentId = drm->content_id_copies[index];
    std::memcpy(entry.au1KeyId, source + 1 + ZAVDRM_MARLIN_CONTENT_ID_SIZE, sizeof entry.au1KeyId);
  }
}

// With the controller mutex: a flow of the playback runs elsewhere and will answer, or has
// answered and waits for its hand-over.
bool answer_pending(uint32_t handle) {
  drm_host::PlaybackDrm playback{};
  return drm_host::playback_drm(handle, &playback) && playback.record->answer_pending != 0;
}

// A flow that the DRM thread runs for the same playback is not waited for: its answer hands over
// what it finds, and a live refresh runs this flow again at its next pass. Any other holder (a
// former playback's flow, which is ending, or another flow run in place) is waited for.
uint32_t run_in_place(uint32_t handle, uint8_t copy_allowed) {
  std::unique_lock<std::mutex> one_flow(flow_mutex_of(handle), std::defer_lock);
  {
    const drm_host::Lock lock(__func__);
    if (!one_flow.try_lock() && answer_pending(handle)) return kFlowOk;
  }
  if (!one_flow.owns_lock()) one_flow.lock();
  LicenceFlow flow;
  {
    const drm_host::Lock lock(__func__);
    // A playback already gone, or one whose answer still waits for its hand-over, has nothing
    // to run here.
    if (gather_flow(handle, drm_epoch(handle), nullptr, flow) != Gathered::kReady) return kFlowOk;
  }
  flow.copy_allowed = copy_allowed;
  const uint32_t result = run_flow(flow);
  commit_flow(flow, true, std::nullopt);
  return result;
}

}  // namespace
}  // namespace zavdash

using namespace zavdash;

extern "C" {

ZAVDASH_EXPORT void IZavDashPb_Drm_Copy_ZavDrm_Data(uint32_t handle, const ZAVDRM_INFO_T* info,
                                                    IZavDashPb_Drm_INFO_T* drm, bool copyAllowed) {
  if (info == nullptr || drm == nullptr || handle >= kHandleCount || !copyAllowed) {
    DASH_LOG_ERROR("copy drm data error \n");
    return;
  }
  if (drm->lorq_drm.ui1_valid_cnt > IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT - 1) {
    DASH_LOG_ERROR("The key array is overflow 16 \n");
    return;
  }
  const uint32_t kind = get_word(info->au1Bytes, ZAVDRM_LICENCE_KIND_OFFSET);
  if (kind == ZAVDRM_KIND_PLAYREADY) copy_playready_key(info->au1Bytes, drm);
  if (kind == ZAVDRM_KIND_MARLIN) copy_marlin_entries(info->au1Bytes, drm);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Drm_DRMflow(uint32_t handle, IZavDashPb_Drm_INFO_T* /*drm*/,
                                               uint8_t handleUsed, uint32_t flags) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return kFlowFailed;
  if (flags != kFlowReserved) DASH_LOG_DEBUG("flow flags %u ignored\n", flags);
  try {
    return run_in_place(handle, handleUsed);
  } catch (...) {
    DASH_LOG_ERROR("DRM flow error\n");
    return kFlowFailed;
  }
}
}
