/*
 * Fills a period's preselection records from one of two sources. mpeg_dash_setup_preselection
 * reads Preselection elements, pairing the parser's entry with the document element;
 * mpeg_dash_setup_preselection_ex reads strings of the form "tag,components" and takes the
 * remaining details from the audio adaptation sets that the components name. The second way
 * therefore needs the period's audio sets to be built first. In both, the array is attached to the
 * period before it is filled, so after a failure the finished and half-filled records still hang
 * on the period.
 */
#include "mpd_builder/preselections.h"

#include <cctype>
#include <sstream>
#include <string>

#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_builder/copy_string.h"
#include "mpd_parser/period.h"
#include "mpd_parser/preselection.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kBuilt = 0;
constexpr uint32_t kFailed = 3;

// The texts of the role and accessibility bits that a preselection reports;
// only a single bit has a text.
struct RoleText {
  uint64_t bits;
  const char* text;
  bool accessibility;
};
// Rows with `accessibility` set supply the accessibility text, the others the role text, so one
// lookup yields at most one of the two.
constexpr RoleText kRoleTexts[] = {
    {0x4, "main", false},        {0x8, "alternate", false}, {0x10, "supplementary", false},
    {0x20, "commentary", false}, {0x40, "dub", false},      {0x100, "1", true},
    {0x200, "2", true},
};

const RoleText* role_text(uint64_t bits) {
  for (const RoleText& role : kRoleTexts) {
    // Compares the whole mask, not single bits: 0x4 gives "main", but 0x4 and 0x8 together are
    // 0xC, which matches no row and gives null.
    if (role.bits == bits) return &role;
  }
  return nullptr;
}

bool copy_present(bool present, const std::string& text, char** field) {
  // An absent text is a success and leaves the field alone; only a failed copy stops the build.
  if (!present) return true;
  if (mpeg_dash_copy_string(text, field) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_setup_preselection", "copy string error\n");
  return false;
}

// A child without @value counts as absent; an empty @value fails the copy like
// any other.
bool copy_child_value(const MPDSchema::CDescriptorType* child, char** field) {
  if (child == nullptr || !child->value().exists()) return true;
  return copy_present(true, child->value().value(), field);
}

void release_preselections(IZAV_DASH_PERIOD_T* period) {
  if (period->ptPreselections != nullptr) {
    // Each record's own contents go first, while the array and its size are still valid. Pointer
    // and size are then reset together, so the period describes an empty list even if the
    // allocation that follows fails.
    for (uint32_t i = 0; i < period->u4PreselectionSize; ++i) {
      IZavDashPb_Table_free_Preselection(&period->ptPreselections[i]);
    }
  }
  IZavDashPb_free(period->ptPreselections);
  period->ptPreselections = nullptr;
  period->u4PreselectionSize = 0;
}

bool fill_from_element(IZAV_DASH_PRESELECTION_T* record,
                       const MPDSchema::CPreselectionType_ex& entry,
                       const MPDSchema::CPreselectionType& element) {
  // Strings copied before a failure stay in the record; nothing is undone here.
  if (!copy_present(entry.PreselectionId_present, entry.PreselectionId, &record->pu1Id)) {
    return false;
  }
  if (entry.tag_present) {
    record->u4Tag = entry.tag;
    MPD_LOG_INFO_AS("mpeg_dash_setup_preselection", "tag exist = %d\n", entry.tag);
  }
  const auto accessibility = element.Accessibility();
  const auto channels = element.AudioChannelConfiguration();
  // Only the first element of each kind is used. Without one the wrapper is built on a null node,
  // which IsNull() detects below, so that copy_child_value receives null and leaves the field
  // alone.
  const MPDSchema::CDescriptorType first_accessibility(
      accessibility.exists() ? accessibility.first().GetNode() : nullptr);
  const MPDSchema::CDescriptorType first_channels(channels.exists() ? channels.first().GetNode()
                                                                    : nullptr);
  // The chain stops at the first copy that fails, so the fields after it are not filled.
  if (!copy_present(entry.preselectionComponents_present, entry.preselectionComponents,
                    &record->pu1Components) ||
      !copy_present(entry.lang_present, entry.lang_str, &record->pu1Lang) ||
      !copy_present(entry.codec_present, entry.codec_str, &record->pu1Codecs) ||
      !copy_child_value(first_accessibility.IsNull() ? nullptr : &first_accessibility,
                        &record->pu1Accessibility) ||
      !copy_child_value(first_channels.IsNull() ? nullptr : &first_channels,
                        &record->pu1AudioChannelConfiguration)) {
    return false;
  }
  MPD_LOG_INFO_AS("mpeg_dash_setup_preselection", "selectionPriority exist = %d\n",
                  entry.selectionPriority_present);
  // The priority is taken over only when the attribute was present; otherwise the record keeps the
  // value it was allocated with.
  if (entry.selectionPriority_present) record->u4SelectionPriority = entry.selectionPriority;
  return true;
}

// The unsigned number at the start of `text`, after white space; 0 without one.
uint32_t leading_number(const std::string& text) {
  // " 12ab" skips the space, reads 1 and then 12, and stops at the letter. "abc" and "-5" give 0
  // because their first character is no digit. A number beyond 32 bits wraps around: 4294967296
  // gives 0.
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  uint32_t number = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    number = number * 10 + static_cast<uint32_t>(text[at] - '0');
  }
  return number;
}

// Copies a component's text into a field that no earlier component filled.
bool take_first(const char* text, char** field) {
  // The first component with a text wins; a component without one leaves the field open for the
  // next.
  if (text == nullptr || *field != nullptr) return true;
  if (mpeg_dash_copy_string(text, field) == 0) return true;
  MPD_LOG_ERROR_AS("mpeg_dash_ConstructPreSelectInfo", "copy string error! \n");
  return false;
}

bool fill_from_value(IZAV_DASH_PERIOD_T* period, IZAV_DASH_PRESELECTION_T* record,
                     const std::string& value, uint32_t i) {
  // Splits at the first comma only. For "12,3 4" the comma is at 2, the tag becomes 12 and the
  // components "3 4"; further commas would stay in the components.
  const size_t comma = value.find(',');
  if (comma == std::string::npos) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_preselection_ex", "There's no ',' in essential value! \n");
    return false;
  }
  record->u4Tag = leading_number(value.substr(0, comma));
  // These values carry no id of their own, so the position in the list serves as one: the first
  // record gets "0".
  if (mpeg_dash_copy_string(std::to_string(i), &record->pu1Id) != 0 ||
      mpeg_dash_copy_string(value.substr(comma + 1), &record->pu1Components) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_preselection_ex", "copy string error! \n");
    return false;
  }
  // The components can only be resolved against audio sets, so a period without them fails,
  // although tag, id and components are already stored.
  if (period->u4AudioAdaptationSetSize == 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_preselection_ex", "Audio size is 0, notify Error! \n");
    return false;
  }
  const std::list<uint32_t> indexes = mpeg_dash_mapprecomponent(
      record->pu1Components, period->ptAudioAdaptationSets, period->u4AudioAdaptationSetSize);
  if (mpeg_dash_ConstructPreSelectInfo(indexes, period->ptAudioAdaptationSets, record) != 0) {
    MPD_LOG_ERROR_AS("mpeg_dash_setup_preselection_ex", "Construct Preselect other info error! \n");
    return false;
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_setup_preselection(IZAV_DASH_PERIOD_T* period,
                                      const MPDSchema::CPeriodType* view,
                                      const MPDSchema::CPeriodType_ex* entry) {
  if (period == nullptr || view == nullptr || entry == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  const uint32_t count = static_cast<uint32_t>(entry->preselections.size());
  MPD_LOG_MAIN("preselection size = %d.\n", count);
  // Returns before the release below, so a list the period already holds survives when there are
  // no Preselection elements.
  if (count == 0) return kBuilt;
  release_preselections(period);
  period->ptPreselections = IZavDashPb_Table_calloc_Preselection(count);
  if (period->ptPreselections == nullptr) {
    MPD_LOG_ERROR("no enough memory\n");
    return kFailed;
  }
  // Set only once the array exists, because release_preselections uses the size as its loop bound.
  period->u4PreselectionSize = count;
  for (uint32_t i = 0; i < count; ++i) {
    MPD_LOG_INFO("index = %d size = %d\n", i, count);
    // The document element and the parser's entry are matched by index, so both must list the
    // preselections in the same order.
    const MPDSchema::CPreselectionType element(
        view->GetElementNth(MPDSchema::element::Preselection, i));
    if (!fill_from_element(&period->ptPreselections[i], entry->preselections[i], element)) {
      return kFailed;
    }
  }
  MPD_LOG_INFO("mpeg_dash_setup_preselection ok\n");
  return kBuilt;
}

uint32_t mpeg_dash_setup_preselection_ex(IZAV_DASH_PERIOD_T* period, uint32_t count,
                                         std::vector<std::string> values) {
  if (period == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  MPD_LOG_MAIN("preSelection size (%d).\n", count);
  period->ptPreselections = IZavDashPb_Table_calloc_Preselection(count);
  if (period->ptPreselections == nullptr) {
    MPD_LOG_ERROR("no enough memory\n");
    return kFailed;
  }
  period->u4PreselectionSize = count;
  // Stops at the shorter of the two. With more records than values, the last ones stay as
  // allocated but still count in u4PreselectionSize.
  for (uint32_t i = 0; i < count && i < values.size(); ++i) {
    if (!fill_from_value(period, &period->ptPreselections[i], values[i], i)) return kFailed;
  }
  return kBuilt;
}

std::list<uint32_t> mpeg_dash_mapprecomponent(const std::string& components,
                                              const IZAV_DASH_ADAPTATIONSET_T* audio,
                                              uint32_t audio_count) {
  std::list<uint32_t> indexes;
  std::istringstream reader(components);
  int32_t id = 0;
  // Reading ends at the first text that is no integer: "3 4 x 5" yields 3 and 4 only.
  while (reader >> id) {
    for (uint32_t index = 0; index < audio_count; ++index) {
      // For components "3 4" and audio sets with the ids 4, 3 the result is 1, 0: the order
      // follows the components, not the sets. An id without a matching set is skipped, and if
      // several sets share an id the first is taken.
      if (audio[index].i4AdaptId != id) continue;
      DASH_LOG_INFO("Find audio index[%d]'s ID[%d] match \n", index, id);
      indexes.push_back(index);
      break;
    }
  }
  return indexes;
}

uint32_t mpeg_dash_ConstructPreSelectInfo(const std::list<uint32_t>& indexes,
                                          const IZAV_DASH_ADAPTATIONSET_T* audio,
                                          IZAV_DASH_PRESELECTION_T* record) {
  for (uint32_t index : indexes) {
    // `audio` is not range-checked here; the indexes must come from the same array, as those of
    // mpeg_dash_mapprecomponent do. An empty list skips the loop and counts as success.
    const IZAV_DASH_ADAPTATIONSET_T& set = audio[index];
    const RoleText* role = role_text(set.u8RoleFlags);
    const char* role_word = role != nullptr && !role->accessibility ? role->text : nullptr;
    const char* accessibility = role != nullptr && role->accessibility ? role->text : nullptr;
    if (!take_first(set.pu1Lang, &record->pu1Lang) ||
        !take_first(set.pulCodecs, &record->pu1Codecs) ||
        !take_first(accessibility, &record->pu1Accessibility) ||
        !take_first(role_word, &record->pu1Role) ||
        !take_first(set.pu1AudioChannelConfiguration, &record->pu1AudioChannelConfiguration)) {
      return kFailed;
    }
    // Unlike the texts, the priority is overwritten each time, so the last component decides:
    // priorities 2 and then 5 leave 5.
    record->u4SelectionPriority = set.u4SelectionPriority;
  }
  return kBuilt;
}
