// Texts of the presentation and of the current period (content identifiers, the MRS URL, the
// period id), and the encryption that was handed to the player back-end.
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/mpd_queries.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

// The lines of a text query: its failure and its success.
struct TextQueryLines {
  const char* failed;
  const char* done;
};

uint32_t report_text_query(const char* function, uint32_t tableResult,
                           const TextQueryLines& lines) {
  if (tableResult != 0) {
    DASH_LOG_ERROR_AS(function, "%s", lines.failed);
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  DASH_LOG_INFO_AS(function, "%s", lines.done);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

using PeriodTextQuery = uint32_t (*)(uint32_t, int32_t, char*);
using PresentationTextQuery = uint32_t (*)(uint32_t, char*);

// A missing buffer is the table's to refuse. The period is that of the stream type's current ids,
// or of a stream that the presentation has when it has none of that type.
uint32_t period_text(const char* function, uint32_t handle, uint32_t streamType,
                     PeriodTextQuery query, char* text, const TextQueryLines& lines) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  TrackFrame frame(function, handle, Requires{}, kInvalidInAny);
  if (!frame.take_ids_of_present(streamType)) return frame.result();
  return report_text_query(function, query(handle, frame.ids().period_index(), text), lines);
}

uint32_t presentation_text(const char* function, uint32_t handle, PresentationTextQuery query,
                           char* text, const TextQueryLines& lines) {
  DASH_LOG_INFO_AS(function, "handle = %d\n", handle);
  const TrackFrame frame(function, handle, Requires{}, kInvalidInAny);
  if (frame.refused()) return frame.result();
  return report_text_query(function, query(handle, text), lines);
}

// The error lines of the encryption query's refusals, by result.
struct EncryptRefusal {
  uint32_t result;
  const char* text;
};
constexpr EncryptRefusal kEncryptRefusals[] = {
    {IZAV_DASH_PB_ERROR_CODE_NOT_INIT, "dash ctrl status error!\n"},
    {IZAV_DASH_PB_ERROR_CODE_INVALID, "Invalid param!\n"},
    {IZAV_DASH_PB_ERROR_CODE_STATE, "handle used false!\n"},
};

uint32_t refuse_encrypt_query(uint32_t result) {
  for (const EncryptRefusal& refusal : kEncryptRefusals)
    if (refusal.result == result)
      DASH_LOG_ERROR_AS("IZavDashPb_Ctrl_GetEncryptInfo", "%s", refusal.text);
  return result;
}

}  // namespace
}  // namespace zavdash

using zavdash::period_text;
using zavdash::presentation_text;

uint32_t IZavDashPb_Ctrl_GetPeriodCI(uint32_t handle, char* ci) {
  return period_text(__func__, handle, IZAV_PB_CTRL_STREAM_SUBTITLE, IZavDashPb_Table_getPeriodCI,
                     ci, {"GetgetPeriodCI failed \n", "GetgetPeriodCI OK \n"});
}

uint32_t IZavDashPb_Ctrl_GetPeriodID(uint32_t handle, char* id) {
  return period_text(__func__, handle, IZAV_PB_CTRL_STREAM_AUDIO, IZavDashPb_Table_getPeriodID, id,
                     {"GetPeriodID failed \n", "GetPeriodID OK \n"});
}

uint32_t IZavDashPb_Ctrl_GetMPDmrsUrl(uint32_t handle, char* url) {
  return presentation_text(__func__, handle, IZavDashPb_Table_getMPDmrsUrl, url,
                           {"GetMPDmrsUrl failed \n", "GetMPDmrsUrl OK \n"});
}

uint32_t IZavDashPb_Ctrl_GetMPDCIUrl(uint32_t handle, char* ci) {
  return presentation_text(__func__, handle, IZavDashPb_Table_getMPDCI, ci,
                           {"GetMPDCIUrl failed \n", "GetMPDCIUrl OK \n"});
}

uint32_t IZavDashPb_Ctrl_GetEncryptInfo(uint32_t handle, uint32_t* encrypted, uint32_t* mode) {
  DASH_LOG_INFO("handle = %d\n", handle);
  if (encrypted != nullptr) *encrypted = 0;
  if (mode != nullptr) *mode = 0;
  const zavdash::TrackFrame frame(__func__, handle, zavdash::Requires{encrypted, mode},
                                  zavdash::kInvalidInAny);
  if (frame.refused()) return zavdash::refuse_encrypt_query(frame.result());
  DASH_LOG_MAIN("GetEncryptInfo begin\n");
  constexpr uint32_t kAnswering =
      zavdash::kOpenStatuses | zavdash::statuses({zavdash::kStatusStopped});
  if ((kAnswering & (1u << frame.status())) == 0) {
    DASH_LOG_ERROR("handle status error!\n");
    return IZAV_DASH_PB_ERROR_CODE_STATE;
  }
  // The mode that was handed to the back-end; the encrypt information itself is gone by then.
  const IZavDashPb_Drm_INFO_T& drm = frame.playback().drm_param;
  // The frame has refused null outputs, which the analyser cannot follow.
  *encrypted = drm.is_EncryptSet;   // NOLINT(clang-analyzer-core.NullDereference)
  *mode = drm.handed_encrypt_mode;  // NOLINT(clang-analyzer-core.NullDereference)
  DASH_LOG_MAIN("GetEncryptInfo OK (%d, %d)!!\n", *encrypted, *mode);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}
