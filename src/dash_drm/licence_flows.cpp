// The licence flows: PlayReady through the agent's processing of each protection header, Marlin
// with the application's action token, and MS3 content whose URL the agent resolves. Each runs on
// a flow's copy of its playback's record with no lock; no token, custom data or key is logged.
#include <cstdio>
#include <cstring>

#include "dash_drm/completion_slot.h"
#include "dash_drm/drm_agent.h"
#include "dash_drm/drm_integration.h"
#include "dash_drm/drm_work.h"
#include "dash_drm/info_buffer.h"
#include "dash_drm/licence_flow.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr char kFlowFunction[] = "IZavDashPb_Drm_DRMflow";
constexpr uint32_t kContentIdCopyBytes = 257;
constexpr uint32_t kContentIdLength = 256;

// ---- Instances ---------------------------------------------------------------------------------

// Gives the flow's PlayReady instance up: one that the flow opened is closed now, the playback's
// own module instance at the commit (unless a release has closed it already), and an
// application's instance never.
void give_up_instance(LicenceFlow& flow) {
  if (flow.drm.u4DrmHandle == 0) return;
  if (flow.opened_instance)
    agent_close(flow.drm.u4DrmHandle, ZAVDRM_KIND_PLAYREADY);
  else if (flow.drm.is_DashOpenDRM != 0)
    flow.close_gathered = true;
  flow.drm.u4DrmHandle = 0;
  flow.drm.is_DashOpenDRM = 0;
  flow.opened_instance = false;
}

uint32_t fail_releasing(LicenceFlow& flow, uint32_t result) {
  give_up_instance(flow);
  flow.release = true;
  return result;
}

// ---- PlayReady
// -----------------------------------------------------------------------------------

bool attach_content_id(LicenceFlow& flow, const std::string& content_id) {
  const uint32_t index = flow.drm.lorq_drm.ui1_valid_cnt;
  if (index >= IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT) {
    DASH_LOG_ERROR_AS(kFlowFunction, "The key array is overflow 16 \n");
    return false;
  }
  char* copy = static_cast<char*>(IZavDashPb_malloc(kContentIdCopyBytes));
  if (copy == nullptr) {
    DASH_LOG_ERROR_AS(kFlowFunction, "not enough memory \n");
    return false;
  }
  std::snprintf(copy, kContentIdLength + 1, "%s", content_id.c_str());
  IZavDashPb_free(flow.drm.content_id_copies[index]);
  flow.drm.content_id_copies[index] = copy;
  IZAV_PB_CTRL_PLAYREADY_ENTRY_T& entry = flow.drm.lorq_drm.uEncryptInfo.tPlayReady[index];
  entry.pu1ContentId = copy;
  entry.u4ContentIdLen = kContentIdLength;
  entry.u1NoContentId = 0;
  return true;
}

bool open_playready_instance(LicenceFlow& flow) {
  if (flow.drm.u4DrmHandle != 0) return true;
  uint32_t instance = 0;
  if (agent_open(&instance, ZAVDRM_KIND_PLAYREADY, nullptr) != kAgentOk || instance == 0) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM open error\n");
    return false;
  }
  flow.drm.u4DrmHandle = instance;
  flow.drm.is_DashOpenDRM = 1;
  flow.opened_instance = true;
  return true;
}

bool set_item(uint32_t instance, uint32_t item, const char* bytes, uint32_t length) {
  if (length == 0) return true;
  ZAVDRM_INFO_T info;
  std::memset(&info, 0, sizeof info);
  put_word(info.au1Bytes, ZAVDRM_INFO_VERSION_OFFSET, ZAVDRM_INFO_VERSION);
  put_word(info.au1Bytes, ZAVDRM_INFO_ITEM_OFFSET, item);
  put_address(info.au1Bytes, ZAVDRM_INFO_POINTER_OFFSET, bytes);
  put_word(info.au1Bytes, ZAVDRM_INFO_LENGTH_OFFSET, length);
  return agent_set(instance, &info) == kAgentOk;
}

bool set_playready_items(const LicenceFlow& flow) {
  const IZavDashPb_Drm_INFO_T& drm = flow.drm;
  if (drm.LA_URL_len != 0) DASH_LOG_INFO_AS(kFlowFunction, "set LA_URL to playready\n");
  if (!set_item(drm.u4DrmHandle, ZAVDRM_ITEM_LA_URL, drm.LA_URL, drm.LA_URL_len)) return false;
  if (!set_item(drm.u4DrmHandle, ZAVDRM_ITEM_CUSTOMER_DATA, drm.CUSTOMER_DATA,
                drm.CUSTOMER_DATA_len))
    return false;
  if (drm.USER_AGENT_len != 0) DASH_LOG_INFO_AS(kFlowFunction, "set USER_AGENT to playready\n");
  return set_item(drm.u4DrmHandle, ZAVDRM_ITEM_USER_AGENT, drm.USER_AGENT, drm.USER_AGENT_len);
}

int32_t process_header(const LicenceFlow& flow, const std::vector<uint8_t>& header) {
  ZAVDRM_PROCESS_PARAM_T block;
  std::memset(&block, 0, sizeof block);
  put_word(block.au1Bytes, ZAVDRM_PROCESS_KIND_OFFSET, ZAVDRM_KIND_PLAYREADY);
  put_word(block.au1Bytes, ZAVDRM_PROCESS_MODE_OFFSET, ZAVDRM_PROCESS_MODE_PLAYREADY_HEADER);
  put_word(block.au1Bytes, ZAVDRM_PR_HEADER_LENGTH_OFFSET, static_cast<uint32_t>(header.size()));
  put_address(block.au1Bytes, ZAVDRM_PR_HEADER_POINTER_OFFSET, header.data());
  return agent_process(flow.drm.u4DrmHandle, &block);
}

// The first processing failed: the agent's recent result tells a missing or expired licence.
uint32_t fail_first_processing(LicenceFlow& flow) {
  uint32_t recent = 0;
  uint32_t initiator = 0;
  const int32_t asked = agent_recent_result(flow.drm.u4DrmHandle, &recent, &initiator);
  fail_releasing(flow, kFlowFailed);
  if (asked != kAgentOk) {
    DASH_LOG_ERROR_AS(kFlowFunction, "Get drm recent result error! \n");
    return kFlowFailed;
  }
  if (recent == ZAVDRM_PR_LICENCE_NOT_FOUND || recent == ZAVDRM_PR_LICENCE_EXPIRED) {
    DASH_LOG_ERROR_AS(kFlowFunction, "Drm process error, license expired or not found! \n");
    return kFlowLicenceMissing;
  }
  DASH_LOG_ERROR_AS(kFlowFunction, "DRM process async error, return license invalid! \n");
  return kFlowFailed;
}

bool seen_in_this_run(const LicenceFlow& flow, const std::vector<uint8_t>& header) {
  for (const std::vector<uint8_t>& seen : flow.new_headers)
    if (seen == header) return true;
  return false;
}

enum class EntryStep { kNext, kProcessed, kFailed };

// Content id and header bookkeeping of one entry; kProcessed means "process this header".
EntryStep prepare_entry(LicenceFlow& flow, const ProtectionEntry& entry) {
  if (!entry.content_id.empty()) {
    DASH_LOG_MAIN_AS(kFlowFunction, "Marlin contentid info is %s \n", entry.content_id.c_str());
    if (entry.header.empty()) {
      DASH_LOG_MAIN_AS(kFlowFunction, "did not have pro, igore marlin contentid \n");
      return EntryStep::kNext;
    }
    if (!attach_content_id(flow, entry.content_id)) return EntryStep::kFailed;
  }
  if (entry.header.empty()) return EntryStep::kNext;
  if (entry.header_known || seen_in_this_run(flow, entry.header)) {
    DASH_LOG_MAIN_AS(kFlowFunction, "same playready header, do not process again \n");
    return EntryStep::kNext;
  }
  flow.new_headers.push_back(entry.header);
  return EntryStep::kProcessed;
}

// Opens, sets and processes for one new header. False ends the flow with `*result`.
bool process_entry(LicenceFlow& flow, const ProtectionEntry& entry, bool* processed,
                   uint32_t* result) {
  if (!open_playready_instance(flow)) {
    *result = fail_releasing(flow, kFlowFailed);
    return false;
  }
  if (!set_playready_items(flow)) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM set error\n");
    *result = fail_releasing(flow, kFlowFailed);
    return false;
  }
  const int32_t answer = process_header(flow, entry.header);
  if (answer != kAgentOk && !*processed) {
    *result = fail_first_processing(flow);
    return false;
  }
  if (!*processed)
    DASH_LOG_INFO_AS(kFlowFunction, "First playready ZavDrmProcess success\n");
  else
    DASH_LOG_INFO_AS(kFlowFunction, "After First ZavDrmProcess return (%d) \n", answer);
  *processed = true;
  flow.drm.is_PostedDRM = 1;
  return true;
}

uint32_t run_playready(LicenceFlow& flow) {
  DASH_LOG_MAIN_AS(kFlowFunction, "playready 2.0 drm type exist\n");
  flow.drm.lorq_drm.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX;
  if (flow.entries_missing) return kFlowFailed;
  bool processed = false;
  for (const ProtectionEntry& entry : flow.entries) {
    const EntryStep step = prepare_entry(flow, entry);
    if (step == EntryStep::kFailed) return kFlowFailed;
    if (step == EntryStep::kNext) continue;
    uint32_t result = kFlowOk;
    if (!process_entry(flow, entry, &processed, &result)) return result;
  }
  const IZavDashPb_Drm_INFO_T& drm = flow.drm;
  DASH_LOG_MAIN_AS(kFlowFunction, "is_PostedDRM: %d, is_ApsetDRM: %d\n", drm.is_PostedDRM,
                   drm.is_ApsetDRM);
  flow.drm.lorq_drm.b_needGetLicense = drm.is_PostedDRM == 0 && drm.is_ApsetDRM == 0 ? 1 : 0;
  DASH_LOG_MAIN_AS(kFlowFunction, "b_needGetLicense: %d\n", flow.drm.lorq_drm.b_needGetLicense);
  return kFlowOk;
}

// ---- Marlin and MS3 ----------------------------------------------------------------------------

// A Marlin instance lives within its flow; every exit closes it and releases the parameters.
struct MarlinInstance {
  explicit MarlinInstance(LicenceFlow& owner) : flow(owner) {}
  ~MarlinInstance() {
    if (instance != 0) agent_close(instance, ZAVDRM_KIND_MARLIN);
    fail_releasing(flow, kFlowOk);
  }
  MarlinInstance(const MarlinInstance&) = delete;
  MarlinInstance& operator=(const MarlinInstance&) = delete;

  LicenceFlow& flow;
  uint32_t instance = 0;
};

// The playback's DRM work was cancelled while the flow waited for its turn: a failed processing.
uint32_t turn_not_taken(LicenceFlow& flow) {
  DASH_LOG_ERROR_AS(kFlowFunction, "DRM process error\n");
  return fail_releasing(flow, kFlowFailed);
}

// Starts the processing and waits for its completion; false when it did not start or the wait
// was cancelled (logged as a failed processing).
bool process_and_wait(LicenceFlow& flow, uint32_t instance, ZAVDRM_PROCESS_PARAM_T* block,
                      int32_t* completion) {
  begin_completion();
  if (agent_process(instance, block) != kAgentProcessStarted) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM process async error\n");
    return false;
  }
  if (!wait_for_completion(flow.handle, flow.epoch, completion)) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM process error\n");
    return false;
  }
  flow.drm.i4ProcessResult = *completion;
  return true;
}

uint32_t fetch_licence(LicenceFlow& flow, uint32_t instance) {
  ZAVDRM_INFO_T info;
  std::memset(&info, 0, sizeof info);
  if (agent_get(instance, &info) != kAgentOk) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM get error\n");
    return kFlowFailed;
  }
  IZavDashPb_Drm_Copy_ZavDrm_Data(flow.handle, &info, &flow.drm, flow.copy_allowed != 0);
  return kFlowOk;
}

uint32_t run_marlin_with_token(LicenceFlow& flow) {
  DASH_LOG_MAIN_AS(kFlowFunction, "marlin action token exist\n");
  const MarlinTurn turn(flow.handle, flow.epoch);
  if (!turn.taken()) return turn_not_taken(flow);
  MarlinInstance marlin(flow);
  if (agent_open(&marlin.instance, ZAVDRM_KIND_MARLIN, DashPb_Ctrl_DrmCallback_2) != kAgentOk) {
    marlin.instance = 0;
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM open error\n");
    return kFlowFailed;
  }
  ZAVDRM_PROCESS_PARAM_T block;
  std::memset(&block, 0, sizeof block);
  put_word(block.au1Bytes, ZAVDRM_MARLIN_TOKEN_LENGTH_OFFSET, flow.drm.u4actiontoken_len);
  put_address(block.au1Bytes, ZAVDRM_MARLIN_TOKEN_POINTER_OFFSET, flow.drm.u4actiontoken);
  int32_t completion = 0;
  if (!process_and_wait(flow, marlin.instance, &block, &completion)) return kFlowFailed;
  if (completion != kAgentOk) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM process error\n");
    return kFlowFailed;
  }
  if (get_word(block.au1Bytes, ZAVDRM_MARLIN_LICENCE_READY_OFFSET) == 0) return kFlowOk;
  return fetch_licence(flow, marlin.instance);
}

bool open_ms3_instance(MarlinInstance& marlin, uint32_t* result) {
  const int32_t answer =
      agent_open(&marlin.instance, ZAVDRM_KIND_MARLIN, DashPb_Ctrl_DrmCallback_2);
  if (answer == kAgentOk) return true;
  marlin.instance = 0;
  if (answer == ZAVDRM_RESULT_NO_MS3_LICENCE) {
    DASH_LOG_ERROR_AS(kFlowFunction, "not DRM MS3 LICENCE\n");
    *result = kFlowOk;
  } else {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM open error\n");
    *result = kFlowFailed;
  }
  return false;
}

uint32_t run_ms3(LicenceFlow& flow) {
  DASH_LOG_MAIN_AS(kFlowFunction, "marlin MS3 content exist\n");
  const MarlinTurn turn(flow.handle, flow.epoch);
  if (!turn.taken()) return turn_not_taken(flow);
  MarlinInstance marlin(flow);
  uint32_t result = kFlowFailed;
  if (!open_ms3_instance(marlin, &result)) return result;
  ZAVDRM_PROCESS_PARAM_T block;
  std::memset(&block, 0, sizeof block);
  put_word(block.au1Bytes, ZAVDRM_PROCESS_MODE_OFFSET, ZAVDRM_PROCESS_MODE_MS3);
  put_address(block.au1Bytes, ZAVDRM_MS3_URL_POINTER_OFFSET, flow.url);
  int32_t completion = 0;
  if (!process_and_wait(flow, marlin.instance, &block, &completion)) return kFlowFailed;
  // Without licence data the agent may still have written the content URL, which the opening
  // downloads.
  const bool has_url = get_address(block.au1Bytes, ZAVDRM_MS3_URL_POINTER_OFFSET) != 0;
  if (completion == ZAVDRM_RESULT_MS3_NO_LICENCE_DATA) {
    flow.content_url = has_url && flow.url[0] != '\0';
    return kFlowOk;
  }
  if (completion != kAgentOk) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM process error\n");
    return kFlowFailed;
  }
  if (!has_url) {
    DASH_LOG_ERROR_AS(kFlowFunction, "DRM get content URL error\n");
    return kFlowFailed;
  }
  flow.content_url = true;
  return fetch_licence(flow, marlin.instance);
}

// ---- Dispatch
// ------------------------------------------------------------------------------------

// The types whose keys the player or the application handles: only the mode is set.
struct ModeOnly {
  uint32_t type;
  uint32_t mode;  // 0: none
  const char* line;
};

const ModeOnly kModeOnlyTypes[] = {
    {IZAV_DASH_DRM_NONE, IZAV_PB_CTRL_ENCRYPT_MODE_NONE,
     "IZAV_DASH_DRM_NONE or IZAV_DASH_DRM_UNKNOWN\n"},
    {IZAV_DASH_DRM_UNKNOWN, IZAV_PB_CTRL_ENCRYPT_MODE_NONE,
     "IZAV_DASH_DRM_NONE or IZAV_DASH_DRM_UNKNOWN\n"},
    {IZAV_DASH_DRM_CENC, IZAV_PB_CTRL_ENCRYPT_MODE_CENC, "IZAV_DASH_DRM_CENC\n"},
    {IZAV_DASH_DRM_EME_CLEARKEY, IZAV_PB_CTRL_ENCRYPT_MODE_EME_CLEARKEY,
     "EME DRM clear key, do nothing\n"},
    {IZAV_DASH_DRM_EME_PLAYREADY, IZAV_PB_CTRL_ENCRYPT_MODE_EME_PLAYREADY,
     "EME DRM playready, do nothing\n"},
    {IZAV_DASH_DRM_EME_WIDEVINE, IZAV_PB_CTRL_ENCRYPT_MODE_EME_WIDEVINE,
     "EME DRM widevine, do nothing\n"},
};

}  // namespace

uint32_t run_flow(LicenceFlow& flow) {
  const uint32_t type = flow.drm.eDrmType;
  for (const ModeOnly& entry : kModeOnlyTypes) {
    if (entry.type != type) continue;
    if (entry.mode != IZAV_PB_CTRL_ENCRYPT_MODE_NONE) flow.drm.lorq_drm.eEncryptMode = entry.mode;
    DASH_LOG_INFO_AS(kFlowFunction, "%s", entry.line);
    return kFlowOk;
  }
  if (type == IZAV_DASH_DRM_PLAYREADY20) return run_playready(flow);
  if (type != IZAV_DASH_DRM_MARLIN_VORPELIX) return kFlowOk;
  return flow.drm.u4actiontoken != nullptr ? run_marlin_with_token(flow) : run_ms3(flow);
}

}  // namespace zavdash
