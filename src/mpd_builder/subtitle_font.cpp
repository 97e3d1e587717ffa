/*
 * Fills a caller's font record from one property descriptor in two passes: the typed attributes
 * through the binding, then the dvb: attributes straight from the DOM element beneath it. The
 * entry point turns the signal into a PropertyKind, which words the log lines of both passes and
 * gives the second the tag name to match. The first failure ends the fill, and the record's
 * u4FontKind is not written here.
 */
#include "mpd_builder/subtitle_font.h"

#include <cstring>
#include <string>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/xml_text.h"
#include "mpd_builder/copy_string.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;

// What differs between the two kinds of property: the tag name and the word in the log lines.
struct PropertyKind {
  const XMLCh* tag;
  const char* name;
};

constexpr PropertyKind kEssential{u"EssentialProperty", "EssentialProperty"};
constexpr PropertyKind kSupplemental{u"SupplementalProperty", "SupplementalProperty"};

// A font attribute of the descriptor element and the record field it goes to.
struct FontAttribute {
  // Looked up as literal text, prefix included, so the same attribute under another prefix reads
  // as absent.
  const XMLCh* qualified_name;
  const char* label;
  char* IZAV_DASH_SUBTITLEFONT_T::*field;
};

constexpr FontAttribute kFontAttributes[] = {
    {u"dvb:url", "fontUrl", &IZAV_DASH_SUBTITLEFONT_T::pu1FontUrl},
    {u"dvb:fontFamily", "fontFamily", &IZAV_DASH_SUBTITLEFONT_T::pu1FontFamily},
    {u"dvb:mimeType", "mimeType", &IZAV_DASH_SUBTITLEFONT_T::pu1FontMimeType},
};

// A new NUL-terminated copy of `text`, empty texts included; null when memory is short.
char* copy_text(const std::string& text) {
  // The extra byte holds the terminator, so an empty text still asks for one byte and null is left
  // to mean a failed allocation.
  char* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(text.size() + 1)));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool copy_descriptor(const MPDSchema::CPropertyDescriptorType& property, const PropertyKind& kind,
                     IZAV_DASH_SUBTITLEFONT_T& font) {
  // An absent attribute is no error: its field keeps what it held, null in a zeroed record.
  if (property.schemeIdUri().exists()) {
    if (mpeg_dash_copy_string(property.schemeIdUri().value(), &font.pu1SchemeIdUri) != kDone) {
      MPD_LOG_INFO("Copy %s schemeIdUri error\n", kind.name);
      return false;
    }
    MPD_LOG_INFO("subtitle %s schemeIdUri is : %s !\n", kind.name, font.pu1SchemeIdUri);
  }
  if (property.value().exists()) {
    if (mpeg_dash_copy_string(property.value().value(), &font.pu1Value) != kDone) {
      MPD_LOG_INFO("Copy %s value error\n", kind.name);
      return false;
    }
    MPD_LOG_INFO("subtitle %s value is : %s !\n", kind.name, font.pu1Value);
  }
  return true;
}

bool copy_font_attributes(const xercesc::DOMNode* node, const PropertyKind& kind,
                          IZAV_DASH_SUBTITLEFONT_T& font) {
  // A node that is not the expected element counts as success and leaves the three fields
  // untouched, whereas a matching element without the attributes gets empty texts.
  if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE ||
      !xmlbind::XmlEquals(node->getNodeName(), kind.tag)) {
    return true;
  }
  const auto* element = static_cast<const xercesc::DOMElement*>(node);
  for (const FontAttribute& attribute : kFontAttributes) {
    // getAttribute gives an empty string for a missing attribute, so no presence check is needed.
    // The copy is made before the old text is freed, so a failed allocation leaves the field as it
    // was.
    char* const text = copy_text(xmlbind::ToUtf8(element->getAttribute(attribute.qualified_name)));
    if (text == nullptr) {
      MPD_LOG_ERROR("no enough memory\n");
      return false;
    }
    IZavDashPb_free(font.*attribute.field);  // a record filled twice keeps the later font
    font.*attribute.field = text;
    MPD_LOG_INFO("subtitle %s %s is : %s !\n", kind.name, attribute.label, text);
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_create_dvb_subtitlefont(const MPDSchema::CPropertyDescriptorType* property,
                                           uint32_t signal, IZAV_DASH_SUBTITLEFONT_T** font) {
  // DASH_FONT_SIGNAL_NONE and unknown values give a null kind, which the check below rejects.
  const PropertyKind* kind = signal == DASH_FONT_SIGNAL_ESSENTIAL      ? &kEssential
                             : signal == DASH_FONT_SIGNAL_SUPPLEMENTAL ? &kSupplemental
                                                                       : nullptr;
  if (property == nullptr || property->IsNull() || kind == nullptr || font == nullptr ||
      *font == nullptr) {
    MPD_LOG_INFO("invalid parameter\n");
    return kFailed;
  }
  const bool filled = copy_descriptor(*property, *kind, **font) &&
                      copy_font_attributes(property->GetNode(), *kind, **font);
  return filled ? kDone : kFailed;
}
