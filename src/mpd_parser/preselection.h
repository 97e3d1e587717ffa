// The document model's object for one Preselection of a Period: a combination of audio
// components offered as one choice. Every value is optional and sits beside its presence flag;
// of the Accessibility, Role and AudioChannelConfiguration children only the first counts.
#pragma once

#include <cstdint>
#include <string>

#include "mpd_parser/representation_base.h"

namespace MPDSchema {

class CPreselectionType;

// The MIME type code and element of the base stay at their defaults.
class CPreselectionType_ex : public CRepresentationBaseType_ex {
 public:
  CPreselectionType_ex() = default;
  // Stores the element and nothing else.
  explicit CPreselectionType_ex(const CPreselectionType* view) : preselection_ptr(view) {}

  // Reads the element. A null view is logged and leaves the defaults. A @tag that is not an
  // unsigned 32-bit number leaves `tag_present` clear; other malformed values raise the
  // binding's error.
  void Preselection_init(const CPreselectionType* view);

  std::string PreselectionId;
  uint8_t PreselectionId_present = 0;
  uint32_t tag = 0;
  uint8_t tag_present = 0;
  std::string preselectionComponents;  // the ids of the AdaptationSets it combines, as written
  uint8_t preselectionComponents_present = 0;
  std::string lang_str;
  uint8_t lang_present = 0;
  std::string codec_str;
  uint8_t codec_present = 0;
  std::string accessibility_str;      // @value of the first Accessibility child
  uint8_t accessibility_present = 0;  // set for an Accessibility child even without @value
  std::string role_str;
  uint8_t role_present = 0;
  std::string audio_channel_config_str;
  uint8_t audio_channel_config_present = 0;
  uint8_t selectionPriority_present = 0;
  uint32_t selectionPriority = 0;
  // The element, only while Preselection_init reads it; null afterwards.
  const CPreselectionType* preselection_ptr = nullptr;

 private:
  void read_tag(const CPreselectionType& view);
};

}  // namespace MPDSchema
