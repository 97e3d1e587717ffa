/*
 * Copies one Preselection element into plain strings, numbers and presence flags.
 * Preselection_init passes the attributes through read_attribute and the descriptor children
 * through read_first_value. Both leave a field as it was when the element lacks it, so the
 * defaults of a fresh object are what stands for absence. The tag takes a separate path through
 * read_tag, because its conversion error is handled here instead of reaching the caller.
 */
#include "mpd_parser/preselection.h"

#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_binding/values.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

using zavdash::kPreselectionInit;

// The first descriptor of `children`: whether there is one, and its @value when it has one.
template <typename Children>
void read_first_value(const Children& children, uint8_t& present, std::string& text) {
  if (!children.exists()) return;
  present = 1;
  const CDescriptorType first = children.first();
  // read_attribute needs a flag to set, but this one is dropped: a child without @value gives
  // present 1 and leaves the text as it was.
  uint8_t has_value = 0;
  zavdash::read_attribute(first.value(), text, has_value);
}

}  // namespace

void CPreselectionType_ex::Preselection_init(const CPreselectionType* view) {
  preselection_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("Error empty preselection pointer\n");
    return;
  }
  zavdash::read_attribute(view->id(), PreselectionId, PreselectionId_present);
  read_tag(*view);
  zavdash::read_attribute(view->preselectionComponents(), preselectionComponents,
                          preselectionComponents_present);
  zavdash::read_attribute(view->lang(), lang_str, lang_present);
  zavdash::read_attribute(view->codecs(), codec_str, codec_present);
  read_first_value(view->Accessibility(), accessibility_present, accessibility_str);
  read_first_value(view->Role(), role_present, role_str);
  read_first_value(view->AudioChannelConfiguration(), audio_channel_config_present,
                   audio_channel_config_str);
  zavdash::read_attribute(view->selectionPriority(), selectionPriority, selectionPriority_present);
  MPD_LOG_INFO(
      "PreselectionId = %s tag = %d, preselectionComponents = %s, lang_str = %s, "
      "codec_str = %s.\n",
      PreselectionId.c_str(), tag, preselectionComponents.c_str(), lang_str.c_str(),
      codec_str.c_str());
  // The view belongs to the caller and may be gone after this call, so its address is not kept.
  preselection_ptr = nullptr;
}

// The tag names the preselection to the decoder; one that is not a number names none.
void CPreselectionType_ex::read_tag(const CPreselectionType& view) {
  // The raw DOM attribute is parsed here so that the try block encloses nothing but the number
  // conversion.
  const xercesc::DOMAttr* attribute = view.tag().attribute();
  if (attribute == nullptr) return;
  try {
    // A throw leaves before the assignment, so a tag such as "abc" keeps tag at 0 and tag_present
    // clear.
    tag = xmlbind::ParseUnsigned32(attribute->getValue());
    tag_present = 1;
  } catch (const xmlbind::Exception&) {
    MPD_LOG_INFO_AS(kPreselectionInit, "Preselection tag is not a number, ignored\n");
  }
}

}  // namespace MPDSchema
