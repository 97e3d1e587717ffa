/*
 * Answers questions about a period's preselections and keeps the chosen one in the handle's
 * dash_track_index record. The calls that need the table first find a period, by time or by index,
 * then read its preselection array or its audio adaptation sets. Applying a preselection turns its
 * components text into audio set indices and stores them with the tag and codecs in the
 * track-index record, from which IZavDashPb_Table_GetAudioPreSelectInfo copies them out later. The
 * active index is a separate field of that record, and setting it applies no audio. The action
 * text is built from its argument alone and touches neither table nor record.
 */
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
#include "dash_table/track_queries.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kCountInvalidArgument = 10001;

// Null stands both for a handle without a first period and for a time that no period contains, so
// callers turn either into result 1 with one test.
IZAV_DASH_PERIOD_T* period_at_time_of(uint32_t handle, uint64_t timeMs, const char* function) {
  IZAV_DASH_PERIOD_T* const first = tracks::first_period_of(handle, function);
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
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look out of range.
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  // An end still at the start means no digit was read. Text after the number is accepted, so
  // "12abc" gives 12, while "2147483648" fits long long but is refused here. On failure *value
  // keeps what it held.
  if (end == text || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

// The description's lines are those of the operation that asks for it.
constexpr char kDescribingFunction[] = "IZavDashPb_Table_getPreselection";

// Copies a present text into its description field, with its line.
void describe_text(const char* text, char (&field)[IZAV_DASH_PRESELECTION_TEXT_LEN],
                   const char* label) {
  // An absent text leaves the field as the caller prepared it, which is empty after the memset in
  // IZavDashPb_Table_getPreselection. The line logs the field rather than the source, so it shows
  // the text after any cut.
  if (text == nullptr) return;
  copy_text(field, text);
  DASH_LOG_INFO_AS(kDescribingFunction, "%s (%s) \n", label, field);
}

// The accessibility value as a number, of which the field keeps the low byte.
void describe_access(const IZAV_DASH_PRESELECTION_T& record, IZAV_DASH_PRESELECTION_INFO_T& info) {
  if (record.pu1Accessibility == nullptr) return;
  int32_t access = 0;
  if (!parse_int32(record.pu1Accessibility, &access)) {
    DASH_LOG_ERROR_AS(kDescribingFunction, "The access value can't trans to type int \n");
    return;
  }
  // The cast keeps the value modulo 256: "300" is stored as 44 and "-1" as 255. A text that does
  // not parse never gets here, so the field stays 0.
  info.u1AccessValue = static_cast<uint8_t>(access);
}

void describe_role(IZAV_DASH_PRESELECTION_T& record, IZAV_DASH_PRESELECTION_INFO_T& info) {
  if (record.pu1Role == nullptr) return;
  // Logged before the mapping, because IZavDashPb_Table_MapRoleType lower-cases the record's text
  // in place. This is also why the record is passed as non-const.
  DASH_LOG_INFO_AS(kDescribingFunction, "RoleType (%s) \n", record.pu1Role);
  info.u4RoleType = IZavDashPb_Table_MapRoleType(record.pu1Role);
}

// Relies on `info` being zeroed beforehand, since the helpers skip absent texts and would
// otherwise leave old contents in those fields.
void describe(IZAV_DASH_PRESELECTION_T& record, IZAV_DASH_PRESELECTION_INFO_T& info) {
  info.u4Tag = record.u4Tag;
  DASH_LOG_INFO_AS(kDescribingFunction, "Tag (%u) \n", record.u4Tag);
  describe_text(record.pu1Id, info.au1Id, "ID");
  describe_text(record.pu1Components, info.au1Components, "Components");
  describe_text(record.pu1Lang, info.au1Language, "Language");
  describe_text(record.pu1Codecs, info.au1Codec, "Codec");
  describe_access(record, info);
  describe_text(record.pu1AudioChannelConfiguration, info.au1AudioChannelConfig,
                "AudioChannelConfig");
  describe_role(record, info);
  info.u4SelectionPriority = record.u4SelectionPriority;
  DASH_LOG_INFO_AS(kDescribingFunction, "SelectionPriority (%u) \n", record.u4SelectionPriority);
}

// Shared ending of both count queries. The count is written only when a period was found, so on
// result 1 the caller's variable is unchanged.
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
  IZAV_DASH_PERIOD_T* const first = tracks::first_period_of(handle, __func__);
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
  // Cleared only once a period is found: with result 4 or no period the caller's record is
  // untouched, while the two failures below leave it all zero.
  std::memset(info, 0, sizeof(*info));
  if (period->ptPreselections == nullptr) {
    DASH_LOG_ERROR("NULL preselect \n");
    return 1;
  }
  // Valid indices run from 0 to the size less one, so with two preselections index 2 is refused.
  // An empty period refuses every index.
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
  // The field is signed and the result is not, so an unset -1 reaches the caller as 4294967295.
  // The setter casts the other way, so a stored index reads back unchanged.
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
  // The length is bounded by the field because a caller may fill it completely and leave no
  // terminator. The codecs below are read the same way.
  const std::string components(info->au1Components,
                               strnlen(info->au1Components, sizeof(info->au1Components)));
  // The components hold set ids, whereas the record needs positions in the period's audio array.
  // With sets of ids 4, 5 and 7, the components "5 7" give indices 1 and 2.
  const std::vector<int32_t> indices = IZavDashPb_Table_MapPreComponent(
      components, period->ptAudioAdaptationSets, period->u4AudioAdaptationSetSize);
  // Tested before anything is stored, so a failed request leaves the sets, tag and codecs applied
  // earlier in place together.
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
  // Copies every slot, not just the counted ones, so the caller's array must hold
  // kPreselectionComponentCount entries. An unused slot's -1 arrives as 4294967295.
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
  // Values go between the quotes without XML escaping. That holds for the fixed texts and decimal
  // digits used here, but a value containing a quote, an ampersand or an angle bracket would need
  // escaping first.
  const auto attribute = [&action](const char* name, const std::string& value) {
    action += std::string(" ") + name + "=\"" + value + "\"";
  };
  attribute("uuid", "00000000-0000-0000-0000-000000000000");
  attribute("version", "9.0");
  attribute("actionType", "30");
  attribute("paramInt", std::to_string(paramInt));
  action += " />";
  DASH_LOG_INFO("The preSelect xml is (%s) \n", action.c_str());
  // Copies the terminator too, with no size to check against. The fixed parts take 101 characters
  // and paramInt at most 10 digits, so 112 bytes is the most written. A longer or additional
  // attribute raises what callers must provide.
  std::memcpy(text, action.c_str(), action.size() + 1);
  return 0;
}
