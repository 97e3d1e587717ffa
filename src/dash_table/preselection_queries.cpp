#include "dash_table/preselection_queries.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dash_table/audio_roles.h"
#include "dash_table/preselection_choice.h"
#include "dash_table/table.h"
#include "dash_table/timing_queries.h"
#include "dash_table/track_index.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kCountInvalidArgument = 10001;

// The first period of the handle's table, or null after logging which part is missing.
IZAV_DASH_PERIOD_T* first_period(uint32_t handle, const char* function) {
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(function, "NULL table! \n");
    return nullptr;
  }
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(function, "NULL mpd.\n");
    return nullptr;
  }
  if (table->ptMpd->ptPeriods == nullptr) DASH_LOG_ERROR_AS(function, "NULL period.\n");
  return table->ptMpd->ptPeriods;
}

IZAV_DASH_PERIOD_T* period_at_time_of(uint32_t handle, uint64_t timeMs, const char* function) {
  IZAV_DASH_PERIOD_T* const first = first_period(handle, function);
  return first != nullptr ? DashPb_Table_getCurPeriodEx(first, timeMs) : nullptr;
}

// Copies a present text into a description field, cut to the field less its terminator.
void copy_text(char (&field)[IZAV_DASH_PRESELECTION_TEXT_LEN], const char* text) {
  copy_bounded(field, text);
}

// The integer value of a text read as a signed 32-bit decimal after optional blanks and sign;
// false when it holds no digit or does not fit.
bool parse_int32(const char* text, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

void describe(IZAV_DASH_PRESELECTION_T& record, IZAV_DASH_PRESELECTION_INFO_T& info) {
  constexpr const char* kFunction = "IZavDashPb_Table_getPreselection";
  info.u4Tag = record.u4Tag;
  DASH_LOG_INFO_AS(kFunction, "Tag (%u) \n", record.u4Tag);
  struct TextField {
    const char* text;
    char (&field)[IZAV_DASH_PRESELECTION_TEXT_LEN];
    const char* label;
  };
  const auto copy_and_log = [](const TextField& entry) {
    if (entry.text == nullptr) return;
    copy_text(entry.field, entry.text);
    DASH_LOG_INFO_AS(kFunction, "%s (%s) \n", entry.label, entry.field);
  };
  const TextField texts[] = {
      {record.pu1Id, info.au1Id, "ID"},
      {record.pu1Components, info.au1Components, "Components"},
      {record.pu1Lang, info.au1Language, "Language"},
      {record.pu1Codecs, info.au1Codec, "Codec"},
  };
  for (const TextField& entry : texts) copy_and_log(entry);
  if (record.pu1Accessibility != nullptr) {
    int32_t access = 0;
    if (parse_int32(record.pu1Accessibility, &access)) {
      info.u1AccessValue = static_cast<uint8_t>(access & 0xFF);
    } else {
      DASH_LOG_ERROR_AS(kFunction, "The access value can't trans to type int \n");
    }
  }
  copy_and_log(
      {record.pu1AudioChannelConfiguration, info.au1AudioChannelConfig, "AudioChannelConfig"});
  if (record.pu1Role != nullptr) {
    DASH_LOG_INFO_AS(kFunction, "RoleType (%s) \n", record.pu1Role);
    info.u4RoleType = IZavDashPb_Table_MapRoleType(record.pu1Role);
  }
  info.u4SelectionPriority = record.u4SelectionPriority;
  DASH_LOG_INFO_AS(kFunction, "SelectionPriority (%u) \n", record.u4SelectionPriority);
}

uint32_t report_count(const IZAV_DASH_PERIOD_T* period, uint32_t* count) {
  if (period == nullptr) return 1;
  *count = period->u4PreselectionSize;
  return 0;
}

}  // namespace
}  // namespace zavdash

using namespace zavdash;

extern "C" uint32_t IZavDashPb_Table_GetCurPeriodPreSelectNum(uint32_t handle, uint64_t timeMs,
                                                              uint32_t* count) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param\n");
    return kCountInvalidArgument;
  }
  return report_count(period_at_time_of(handle, timeMs, __func__), count);
}

extern "C" uint32_t IZavDashPb_Table_GetCurPeriodPreSelectNumEX(uint32_t handle,
                                                                int32_t periodIndex,
                                                                uint32_t* count) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param\n");
    return kCountInvalidArgument;
  }
  IZAV_DASH_PERIOD_T* const first = first_period(handle, __func__);
  if (first == nullptr) return 1;
  return report_count(DashPb_Table_getCurPeriod(first, periodIndex), count);
}

extern "C" uint32_t IZavDashPb_Table_getPreselection(uint32_t handle, uint64_t timeMs,
                                                     uint16_t index,
                                                     IZAV_DASH_PRESELECTION_INFO_T* info) {
  if (handle >= kHandleCount || info == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  IZAV_DASH_PERIOD_T* const period = period_at_time_of(handle, timeMs, __func__);
  if (period == nullptr) return 1;
  std::memset(info, 0, sizeof(*info));
  if (period->ptPreselections == nullptr) {
    DASH_LOG_ERROR("NULL preselect \n");
    return 1;
  }
  if (index >= period->u4PreselectionSize) {
    DASH_LOG_ERROR("preselection index %u is past the period's %u\n", index,
                   period->u4PreselectionSize);
    return 1;
  }
  describe(period->ptPreselections[index], *info);
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_GetPreselect_ActiveIndex(uint32_t handle, uint32_t* index) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param -> handle is overflow! \n");
    return 4;
  }
  if (index == nullptr) {
    DASH_LOG_ERROR("invalid input param\n");
    return 4;
  }
  *index = static_cast<uint32_t>(dash_track_index[handle].presel_active_idx);
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_SetPreselect_ActiveIndex(uint32_t handle, uint32_t index) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param -> handle is overflow! \n");
    return 4;
  }
  dash_track_index[handle].presel_active_idx = static_cast<int32_t>(index);
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_SetPreSelection(uint32_t handle, uint64_t timeMs,
                                                     const IZAV_DASH_PRESELECTION_INFO_T* info) {
  if (handle >= kHandleCount || info == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  const IZAV_DASH_PERIOD_T* const period = period_at_time_of(handle, timeMs, __func__);
  if (period == nullptr || period->ptAudioAdaptationSets == nullptr) return 1;
  const std::string components(info->au1Components,
                               strnlen(info->au1Components, sizeof(info->au1Components)));
  const std::vector<int32_t> indices = IZavDashPb_Table_MapPreComponent(
      components, period->ptAudioAdaptationSets, period->u4AudioAdaptationSetSize);
  if (indices.empty()) {
    DASH_LOG_ERROR("There no audio adaptionSet mapped! \n");
    return 1;
  }
  store_preselection_components(handle, indices, __func__, PreselectionChooser::kApplication);
  // The back-end is told the chosen preselection's tag and codecs once it is ready for them.
  IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  track.presel_tag = info->u4Tag;
  const std::string codecs(info->au1Codec, strnlen(info->au1Codec, sizeof(info->au1Codec)));
  copy_bounded(track.presel_codecs, codecs.c_str());
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_GetAudioPreSelectInfo(uint32_t handle, uint32_t* count,
                                                           uint32_t* indices, uint32_t* tag,
                                                           char* codecs) {
  if (handle >= kHandleCount) {
    DASH_LOG_ERROR("invalid param -> handle is overflow! \n");
    return 4;
  }
  if (count == nullptr || indices == nullptr) {
    DASH_LOG_ERROR("invalid input param\n");
    return 4;
  }
  const IZAV_DASH_TRACK_INDEX_T& track = dash_track_index[handle];
  *count = track.presel_comp_cnt;
  for (size_t slot = 0; slot < kPreselectionComponentCount; slot++) {
    indices[slot] = static_cast<uint32_t>(track.presel_comp_idx[slot]);
  }
  *tag = track.presel_tag;
  copy_bounded(codecs, kPreselectionCodecsSize, track.presel_codecs);
  return 0;
}

extern "C" uint32_t IZavDashPb_Table_CombineAction(uint32_t handle, char* text, uint32_t paramInt) {
  if (handle >= kHandleCount || text == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  std::string action = "<ActionEvent";
  const auto attribute = [&action](const char* name, const std::string& value) {
    action += std::string(" ") + name + "=\"" + value + "\"";
  };
  attribute("uuid", "00000000-0000-0000-0000-000000000000");
  attribute("version", "9.0");
  attribute("actionType", "30");
  attribute("paramInt", std::to_string(paramInt));
  action += " />";
  DASH_LOG_INFO("The preSelect xml is (%s) \n", action.c_str());
  std::memcpy(text, action.c_str(), action.size() + 1);
  return 0;
}
