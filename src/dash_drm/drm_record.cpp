// The DRM record of a playback: its set-up from the open options, its release, the release of the
// encrypt information's copies, and the agent's view of a handed-over instance.
#include "dash_drm/drm_record.h"

#include <cstdio>
#include <cstring>

#include "dash_drm/drm_agent.h"
#include "dash_drm/drm_integration.h"
#include "dash_drm/drm_work.h"
#include "runtime/allocator.h"
#include "runtime/export.h"
#include "runtime/handle.h"
#include "runtime/log.h"

// With 17 entries this demands at least 8 + 17 * 28 = 484 bytes.
static_assert(sizeof(IZAV_PB_CTRL_ENCRYPT_INFO_T) >= 8 + IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT * 28,
              "the encrypt information holds 17 entries of either kind");

namespace zavdash {
namespace {

constexpr uint32_t kParamInitOk = 0;
constexpr uint32_t kParamInitNoMemory = 5;
constexpr uint32_t kQueryValid = 0;
constexpr uint32_t kQueryInvalid = 1;
constexpr uint32_t kQueryBadHandle = 4;
constexpr int32_t kNoProcessResult = -1;

// Kept outside the record, one list for each handle, so overwriting a record does not touch it;
// release_drm_parameters empties it.
CircleList g_drm_headerList[kHandleCount];

// A NUL-terminated copy of `length` bytes, or null when memory is short.
char* copy_bytes(const char* text, size_t length) {
  char* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(length + 1)));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// Takes the pointer by reference so that the record never keeps a freed address. It is also
// reached with null, when an option was absent.
void free_text(char*& text) {
  IZavDashPb_free(text);
  text = nullptr;
}

// Copies `text` whole into `*out` and its length into `*length`; true when nothing was to copy.
bool copy_parameter(const char* text, char** out, uint32_t* length) {
  // The outputs stay as they were, which is why the record must be cleared beforehand. An empty
  // string is not skipped: it gets its own allocation and length 0.
  if (text == nullptr) return true;
  const size_t size = std::strlen(text);
  *out = copy_bytes(text, size);
  if (*out == nullptr) return false;
  *length = static_cast<uint32_t>(size);
  return true;
}

// The agent is given no more of the token than was copied.
bool copy_action_token(const IZAV_DASH_PB_OPEN_PARAM_T& options, IZavDashPb_Drm_INFO_T* drm) {
  if (!copy_parameter(options.action_token, &drm->u4actiontoken, &drm->u4actiontoken_len))
    return false;
  // The application's length can only shorten the token: with 6 bytes copied, a given length of 4
  // yields 4, while 10 leaves 6.
  if (drm->u4actiontoken != nullptr && options.action_token_len != nullptr &&
      *options.action_token_len < drm->u4actiontoken_len)
    drm->u4actiontoken_len = *options.action_token_len;
  return true;
}

void free_parameters(IZavDashPb_Drm_INFO_T* drm) {
  free_text(drm->u4actiontoken);
  free_text(drm->LA_URL);
  free_text(drm->CUSTOMER_DATA);
  free_text(drm->USER_AGENT);
  drm->u4actiontoken_len = 0;
  drm->LA_URL_len = 0;
  drm->CUSTOMER_DATA_len = 0;
  drm->USER_AGENT_len = 0;
}

// The query without its handle check: the agent's recent initiator type tells a valid instance.
uint32_t query_instance(uint32_t instance) {
  if (instance == 0) {
    DASH_LOG_ERROR_AS("IZavDashPb_Drm_QueryResult", "invalid drm instance \n");
    return kQueryInvalid;
  }
  uint32_t recent_result = 0;
  uint32_t initiator = 0;
  const int32_t answer = agent_recent_result(instance, &recent_result, &initiator);
  DASH_LOG_ERROR_AS("IZavDashPb_Drm_QueryResult",
                    "ret: %d,  recentinitiatortype: %u, recentresult: %u\n", answer, initiator,
                    recent_result);
  // Both conditions count: an agent that answers successfully but reports another initiator type
  // still makes the instance invalid.
  if (answer != kAgentOk || initiator != ZAVDRM_INITIATOR_VALID_INSTANCE) return kQueryInvalid;
  DASH_LOG_MAIN_AS("IZavDashPb_Drm_QueryResult",
                   "Drm agent has been obtain valid drm instance! \n");
  return kQueryValid;
}

// The instance is stored even when it is not valid; only is_ApsetDRM tells the difference.
// is_DashOpenDRM stays 0, so a release never closes an instance that belongs to the application.
void take_application_instance(uint32_t instance, bool valid, IZavDashPb_Drm_INFO_T* drm) {
  if (instance == 0) return;
  drm->u4DrmHandle = instance;
  if (valid) drm->is_ApsetDRM = 1;
}

// Stops at the first copy that fails and leaves the earlier ones in the record, for the caller to
// free.
bool copy_options(const IZAV_DASH_PB_OPEN_PARAM_T& options, IZavDashPb_Drm_INFO_T* drm) {
  return copy_action_token(options, drm) &&
         copy_parameter(options.la_url, &drm->LA_URL, &drm->LA_URL_len) &&
         copy_parameter(options.customer_data, &drm->CUSTOMER_DATA, &drm->CUSTOMER_DATA_len) &&
         copy_parameter(options.pu1UserAgent, &drm->USER_AGENT, &drm->USER_AGENT_len);
}

}  // namespace

CircleList& header_memory(uint32_t handle) { return g_drm_headerList[handle]; }

// The record must be zeroed or own its text pointers, because they are freed here.
void release_drm_parameters(uint32_t handle, IZavDashPb_Drm_INFO_T* drm) {
  // Only an instance that the module opened is closed, and the record forgets it at once.
  if (drm->u4DrmHandle != 0 && drm->is_DashOpenDRM != 0)
    agent_close(drm->u4DrmHandle, ZAVDRM_KIND_PLAYREADY);
  drm->u4DrmHandle = 0;
  drm->is_DashOpenDRM = 0;
  drm->i4ProcessResult = kNoProcessResult;
  drm->eDrmType = IZAV_DASH_DRM_NONE;
  free_parameters(drm);
  if (handle < kHandleCount) header_memory(handle).clearList();
}

// The copies and the encrypt information go together, so that no content id outlives the memory
// behind it.
void free_encrypt_information(IZavDashPb_Drm_INFO_T* drm) {
  for (char*& copy : drm->content_id_copies) free_text(copy);
  std::memset(&drm->lorq_drm, 0, sizeof drm->lorq_drm);
}

}  // namespace zavdash

using namespace zavdash;

extern "C" {

ZAVDASH_EXPORT uint32_t IZavDashPb_Drm_ParamInit(uint32_t handle, IZavDashPb_Drm_INFO_T* drm,
                                                 const IZAV_DASH_PB_OPEN_PARAM_T* options) {
  // Anything but 0 counts as not valid, including the 4 for a handle out of range. The agent is
  // asked on the calling thread; set_up_drm_record takes the answer ready-made instead.
  const bool valid = options != nullptr && options->drm_instance != 0 &&
                     IZavDashPb_Drm_QueryResult(handle, options->drm_instance) == kQueryValid;
  return set_up_drm_record(handle, drm, options, valid);
}

ZAVDASH_EXPORT int32_t IZavDashPb_Drm_reset_DRM(uint32_t handle, IZavDashPb_Drm_INFO_T* drm) {
  if (IZavDashPb_Invalid_Handle(handle) != 0 || drm == nullptr) {
    DASH_LOG_ERROR("IZavDashPb_Drm_reset_DRM error\n");
    return 0;
  }
  // Cancelling comes before the instance is closed and the copies are freed: it moves the handle's
  // epoch on and wakes the waits, so a flow still waiting under the old epoch gives up.
  cancel_drm_work(handle);
  release_drm_parameters(handle, drm);
  free_encrypt_information(drm);
  drm->answer_pending = IZAV_DASH_DRM_ANSWER_NONE;
  // The flag and the mode go together, so that the encryption query never answers the flag of a
  // hand-over with no mode.
  drm->is_EncryptSet = 0;
  drm->handed_encrypt_mode = IZAV_PB_CTRL_ENCRYPT_MODE_NONE;
  return 0;
}

ZAVDASH_EXPORT void IZavDashPb_Drm_clear_CID(IZavDashPb_Drm_INFO_T* drm) {
  if (drm != nullptr) free_encrypt_information(drm);
}

ZAVDASH_EXPORT uint32_t IZavDashPb_Drm_QueryResult(uint32_t handle, uint32_t instance) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("Invalid instance! \n");
    return kQueryBadHandle;
  }
  return query_instance(instance);
}

// `out` needs 48 bytes: 15 for the prefix, 32 for the digits and one for the NUL. The digits start
// on the prefix's NUL, and each snprintf ends with a NUL that the next one overwrites. Byte 0 with
// value 0x0A becomes "0a" at offset 15.
ZAVDASH_EXPORT void IZavDashPb_Drm_KID_to_CID(const uint8_t keyId[16], char* out) {
  static constexpr char kPrefix[] = "urn:marlin:kid:";
  std::memcpy(out, kPrefix, sizeof kPrefix);
  char* digits = out + sizeof kPrefix - 1;
  for (int index = 0; index < 16; ++index)
    std::snprintf(digits + 2 * index, 3, "%02x", static_cast<unsigned>(keyId[index]));
}
}

namespace zavdash {

bool application_instance_valid(const IZAV_DASH_PB_OPEN_PARAM_T* options) {
  return options != nullptr && options->drm_instance != 0 &&
         query_instance(options->drm_instance) == kQueryValid;
}

uint32_t set_up_drm_record(uint32_t handle, IZavDashPb_Drm_INFO_T* drm,
                           const IZAV_DASH_PB_OPEN_PARAM_T* options, bool instance_valid) {
  // Must come before the record is overwritten: the assignment would otherwise lose the pointers
  // to the old copies and the number of an instance still to be closed.
  IZavDashPb_Drm_reset_DRM(handle, drm);
  *drm = IZavDashPb_Drm_INFO_T{};
  // Put back because the assignment has just replaced the value that the reset stored.
  drm->i4ProcessResult = kNoProcessResult;
  if (options == nullptr) {
    DASH_LOG_MAIN_AS("IZavDashPb_Drm_ParamInit", "bakend Has no  USER_AGENT\n");
    return kParamInitOk;
  }
  take_application_instance(options->drm_instance, instance_valid, drm);
  if (!copy_options(*options, drm)) {
    // Frees whatever was copied before memory ran out. The application's instance stays in the
    // record, but its flow type is not taken over.
    free_parameters(drm);
    return kParamInitNoMemory;
  }
  drm->eDrmType = options->eDrmType;
  return kParamInitOk;
}

// The instance is read and is_DashOpenDRM cleared before the reset, whose release then finds
// nothing to close. A record with instance 7 opened by the module yields 7; with an instance from
// the application it yields 0. The caller passes the result to close_drm_instance after letting go
// of the controller mutex.
uint32_t reset_drm_record(uint32_t handle, IZavDashPb_Drm_INFO_T& drm) {
  const uint32_t instance = drm.is_DashOpenDRM != 0 ? drm.u4DrmHandle : 0;
  drm.is_DashOpenDRM = 0;
  IZavDashPb_Drm_reset_DRM(handle, &drm);
  return instance;
}

// Closes through the normal reset by way of a temporary record that holds only the instance, so
// there are no copies to free. The handle must be valid, or the reset returns before closing. The
// reset also cancels the handle's DRM work and empties its header list.
void close_drm_instance(uint32_t handle, uint32_t instance) {
  if (instance == 0) return;
  IZavDashPb_Drm_INFO_T opened{};
  opened.u4DrmHandle = instance;
  opened.is_DashOpenDRM = 1;
  IZavDashPb_Drm_reset_DRM(handle, &opened);
}

}  // namespace zavdash
