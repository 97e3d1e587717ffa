// The decision of a playback's DRM flow type from the protection schemes that its MPD signals and
// the DRM parameters that the application gave at open.
#include "dash_drm/drm_integration.h"
#include "mpd_builder/drm_flags.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/export.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr char kFunction[] = "IZavDashPb_Drm_Judge_DrmType";

struct DecisionInput {
  uint32_t flags;  // DRMType_flag bits
  uint32_t application_type;
  bool has_action_token;
  // A Marlin flow has already given the playback its keys (held, or handed to the back-end). Its
  // action token is used up by then, and the content may also signal common encryption: judged
  // again, it would get a flow type whose mode overwrites the Marlin one.
  bool has_marlin_keys;

  bool has(uint32_t bit) const { return (flags & bit) != 0; }
};

enum class LineLevel { kInfo, kMain };

// One row of the decision; the first row that applies decides.
struct DecisionRow {
  bool (*applies)(const DecisionInput&);
  uint32_t type;
  LineLevel level;
  const char* line;  // null: the row writes no line of its own
};

const DecisionRow kDecision[] = {
    {[](const DecisionInput& in) { return in.has_marlin_keys; }, IZAV_DASH_DRM_NONE,
     LineLevel::kInfo, "marlin keys already obtained, no further flow\n"},
    {[](const DecisionInput& in) {
       return in.has(kDrmFlagCommonEncryption) &&
              (in.has(kDrmFlagPlayReady) || in.application_type == IZAV_DASH_DRM_PLAYREADY20);
     },
     IZAV_DASH_DRM_PLAYREADY20, LineLevel::kInfo, "drm_type is playready 2.0\n"},
    {[](const DecisionInput& in) {
       return in.has(kDrmFlagCommonEncryption) && in.has(kDrmFlagClearKey);
     },
     IZAV_DASH_DRM_EME_CLEARKEY, LineLevel::kInfo, "drm_type is clear key\n"},
    {[](const DecisionInput& in) { return in.has(kDrmFlagCommonEncryption); }, IZAV_DASH_DRM_CENC,
     LineLevel::kInfo, nullptr},
    {[](const DecisionInput& in) { return in.has(kDrmFlagPlayReady); }, IZAV_DASH_DRM_PLAYREADY20,
     LineLevel::kMain, "drm_type is only playready 2.0\n"},
    {[](const DecisionInput& in) { return in.has(kDrmFlagClearKey); }, IZAV_DASH_DRM_EME_CLEARKEY,
     LineLevel::kMain, "drm_type is EME clear key\n"},
    {[](const DecisionInput& in) {
       return in.has_action_token && in.application_type != IZAV_DASH_DRM_NONE;
     },
     IZAV_DASH_DRM_MARLIN_VORPELIX, LineLevel::kInfo, "drm_type is MARLIN_VORPELIX\n"},
};

void write_row_line(const DecisionRow& row) {
  if (row.line == nullptr) return;
  if (row.level == LineLevel::kInfo)
    DASH_LOG_INFO_AS(kFunction, "%s", row.line);
  else
    DASH_LOG_MAIN_AS(kFunction, "%s", row.line);
}

uint32_t decide(const DecisionInput& input) {
  if (input.has(kDrmFlagCommonEncryption)) DASH_LOG_INFO_AS(kFunction, "drm_type is CENC\n");
  for (const DecisionRow& row : kDecision) {
    if (!row.applies(input)) continue;
    write_row_line(row);
    return row.type;
  }
  return IZAV_DASH_DRM_NONE;
}

}  // namespace
}  // namespace zavdash

extern "C" ZAVDASH_EXPORT uint32_t IZavDashPb_Drm_Judge_DrmType(uint32_t handle,
                                                                const IZavDashPb_Drm_INFO_T* drm) {
  using namespace zavdash;
  const DecisionInput input{IZavDashPb_ParserGlue_GetDRMType(handle), drm->eDrmType,
                            drm->u4actiontoken != nullptr,
                            drm->lorq_drm.eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN ||
                                drm->handed_encrypt_mode == IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN};
  DASH_LOG_INFO("DRM type flag is %x\n", input.flags);
  const uint32_t type = decide(input);
  DASH_LOG_MAIN("judge eDrmType = %x, ap set drm type is %x\n", type, input.application_type);
  return type;
}
