// Gathering a licence flow from its playback, and committing its outcome back.
#include <cstdio>
#include <cstring>

#include "dash_drm/drm_agent.h"
#include "dash_drm/drm_host.h"
#include "dash_drm/drm_work.h"
#include "dash_drm/licence_flow.h"
#include "dash_table/drm_queries.h"
#include "dash_table/record_memory.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kTableOk = 0;

std::string text_of(const char* text, uint32_t length) {
  return text == nullptr ? std::string() : std::string(text, length);
}

// The flow's copy points at its own strings, never at the playback's.
void copy_record(const IZavDashPb_Drm_INFO_T& record, LicenceFlow& flow) {
  flow.drm = record;
  flow.action_token = text_of(record.u4actiontoken, record.u4actiontoken_len);
  flow.licence_url = text_of(record.LA_URL, record.LA_URL_len);
  flow.custom_data = text_of(record.CUSTOMER_DATA, record.CUSTOMER_DATA_len);
  flow.user_agent = text_of(record.USER_AGENT, record.USER_AGENT_len);
  flow.drm.u4actiontoken = record.u4actiontoken == nullptr ? nullptr : flow.action_token.data();
  flow.drm.LA_URL = record.LA_URL == nullptr ? nullptr : flow.licence_url.data();
  flow.drm.CUSTOMER_DATA = record.CUSTOMER_DATA == nullptr ? nullptr : flow.custom_data.data();
  flow.drm.USER_AGENT = record.USER_AGENT == nullptr ? nullptr : flow.user_agent.data();
  for (char*& copy : flow.drm.content_id_copies) copy = nullptr;
}

ProtectionEntry entry_of(uint32_t handle, const IZAV_DASH_DRM_INFO_T& pair) {
  ProtectionEntry entry;
  const IZAV_DASH_MARLIN_DRM_T* marlin = pair.ptMarlin;
  if (marlin != nullptr && marlin->u4ContentIdSize > 0 && marlin->pau1ContentIds != nullptr)
    entry.content_id.assign(marlin->pau1ContentIds[0],
                            strnlen(marlin->pau1ContentIds[0], kContentIdSize));
  const IZAV_DASH_PLAYREADY20_DRM_T* playready = pair.ptPlayReady20;
  if (playready != nullptr && playready->pu1Header != nullptr)
    entry.header.assign(playready->pu1Header, playready->pu1Header + playready->u4HeaderLen);
  entry.header_known = !entry.header.empty() &&
                       header_memory(handle).checkDataEqual(
                           entry.header.data(), static_cast<uint32_t>(entry.header.size())) == 1;
  return entry;
}

void free_pairs(IZAV_DASH_DRM_INFO_T* pairs, uint32_t count) {
  for (uint32_t index = 0; index < count; ++index) {
    IZavDashPb_Table_free_Marlin_DRM(pairs[index].ptMarlin, 1);
    IZavDashPb_Table_free_PlayReady20_DRM(pairs[index].ptPlayReady20, 1);
  }
}

// The table's protected records; more than the list holds, or a failed copy, leaves the flow
// without entries and marked, so that it fails instead of succeeding without keys.
void gather_entries(uint32_t handle, LicenceFlow& flow) {
  IZAV_DASH_DRM_INFO_T pairs[kDrmInfoPairCapacity] = {};
  uint32_t count = 0;
  if (IZavDashPb_Table_getDRMInfo(handle, pairs, &count) != kTableOk) {
    flow.entries_missing = true;
    return;
  }
  if (count > kDrmInfoPairCapacity) {
    flow.entries_missing = true;
    count = kDrmInfoPairCapacity;
  }
  for (uint32_t index = 0; index < count && !flow.entries_missing; ++index)
    flow.entries.push_back(entry_of(handle, pairs[index]));
  free_pairs(pairs, count);
}

// The flow's content-id copies replace the playback's at the same entries.
void take_encrypt_information(IZavDashPb_Drm_INFO_T& record, IZavDashPb_Drm_INFO_T& flow_drm) {
  for (int index = 0; index < IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT; ++index) {
    char*& copy = flow_drm.content_id_copies[index];
    if (copy == nullptr) continue;
    IZavDashPb_free(record.content_id_copies[index]);
    record.content_id_copies[index] = copy;
    copy = nullptr;
  }
  record.lorq_drm = flow_drm.lorq_drm;
}

void apply_outcome(uint32_t handle, LicenceFlow& flow, const drm_host::PlaybackDrm& playback,
                   bool in_place, uint32_t* to_close) {
  IZavDashPb_Drm_INFO_T& record = *playback.record;
  if (flow.close_gathered && record.is_DashOpenDRM != 0) *to_close = record.u4DrmHandle;
  record.u4DrmHandle = flow.drm.u4DrmHandle;
  record.is_DashOpenDRM = flow.drm.is_DashOpenDRM;
  record.i4ProcessResult = flow.drm.i4ProcessResult;
  record.is_PostedDRM = flow.drm.is_PostedDRM;
  take_encrypt_information(record, flow.drm);
  if (flow.release) {
    release_drm_parameters(handle, &record);
  } else {
    for (const std::vector<uint8_t>& header : flow.new_headers)
      header_memory(handle).pushData(header.data(), static_cast<uint32_t>(header.size()));
  }
  if (in_place && flow.content_url) {
    std::snprintf(playback.mpd_url, ZAVDRM_MS3_URL_SIZE, "%s", flow.url);
  }
}

}  // namespace

Gathered gather_flow(uint32_t handle, uint32_t epoch, const char* url, LicenceFlow& flow) {
  drm_host::PlaybackDrm playback{};
  if (!drm_host::playback_drm(handle, &playback) || drm_epoch(handle) != epoch)
    return Gathered::kGone;
  if (playback.record->answer_pending != 0) return Gathered::kBusy;
  flow.handle = handle;
  flow.generation = playback.generation;
  flow.epoch = epoch;
  copy_record(*playback.record, flow);
  const bool own_url = url != nullptr && url[0] != '\0';
  std::snprintf(flow.url, sizeof flow.url, "%s", own_url ? url : playback.mpd_url);
  if (flow.drm.eDrmType == IZAV_DASH_DRM_PLAYREADY20) gather_entries(handle, flow);
  return Gathered::kReady;
}

bool commit_flow(LicenceFlow& flow, bool in_place, std::optional<uint32_t> answer) {
  uint32_t to_close = 0;
  bool committed = false;
  {
    const drm_host::Lock lock(__func__);
    drm_host::PlaybackDrm playback{};
    committed = drm_host::playback_drm(flow.handle, &playback) &&
                playback.generation == flow.generation && drm_epoch(flow.handle) == flow.epoch;
    if (committed) {
      apply_outcome(flow.handle, flow, playback, in_place, &to_close);
      if (answer) {
        playback.record->i4DrmErrorType = static_cast<int32_t>(*answer);
        playback.record->answer_pending = flow.drm.eDrmType > IZAV_DASH_DRM_UNKNOWN
                                              ? IZAV_DASH_DRM_ANSWER_OF_FLOW
                                              : IZAV_DASH_DRM_ANSWER_NO_FLOW;
      }
    } else if (flow.opened_instance) {
      to_close = flow.drm.u4DrmHandle;  // nobody else knows the instance that the flow opened
    }
  }
  if (!committed) free_encrypt_information(&flow.drm);
  if (to_close != 0) agent_close(to_close, ZAVDRM_KIND_PLAYREADY);
  return committed;
}

}  // namespace zavdash
