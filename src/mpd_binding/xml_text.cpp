/*
 * Trims, compares and converts null-terminated UTF-16 strings of the XML library. Both conversion
 * directions test for pure ASCII first and copy it unit by unit, so only other text reaches the
 * library's transcoder and needs the library started.
 */
#include "mpd_binding/xml_text.h"

#include <xercesc/util/TransService.hpp>

namespace xmlbind {
namespace {

constexpr char kUtf8[] = "UTF-8";

std::size_t xml_length(const XMLCh* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

bool is_ascii(XmlSpan text) {
  for (std::size_t i = 0; i < text.length; ++i) {
    if (text.begin[i] >= 0x80) return false;
  }
  return true;
}

}  // namespace

XmlSpan TrimXml(const XMLCh* text) {
  if (text == nullptr) return {};
  std::size_t end = xml_length(text);
  std::size_t start = 0;
  while (start < end && IsXmlSpace(text[start])) ++start;
  while (end > start && IsXmlSpace(text[end - 1])) --end;
  // The span points into the caller's text and is valid only as long as that text is. Text of
  // nothing but white space gives length 0.
  return {text + start, end - start};
}

std::string ToUtf8(XmlSpan text) {
  // Returns before `begin` is used, since an empty span may hold a null pointer.
  if (text.length == 0) return {};
  // Almost every MPD text is ASCII; it needs no transcoder.
  if (is_ascii(text)) return std::string(text.begin, text.begin + text.length);
  const xercesc::TranscodeToStr utf8(text.begin, text.length, kUtf8);
  return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

std::string ToUtf8(const XMLCh* text) {
  if (text == nullptr) return {};
  return ToUtf8(XmlSpan{text, xml_length(text)});
}

XmlString FromUtf8(const std::string& text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return XmlString(text.begin(), text.end());
  const xercesc::TranscodeFromStr units(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                        kUtf8);
  return XmlString(units.str(), units.length());
}

bool XmlEquals(const XMLCh* a, const XMLCh* b) {
  if (a == nullptr || b == nullptr) {
    const XMLCh* other = a == nullptr ? b : a;
    return other == nullptr || other[0] == 0;
  }
  while (*a != 0 && *a == *b) ++a, ++b;
  // The loop stops at a difference or at a shared end, so equal units here mean both ended: "ab"
  // against "abc" compares 0 with 'c' and is false.
  return *a == *b;
}

bool XmlStartsWith(const XMLCh* text, const XMLCh* prefix) {
  if (prefix == nullptr) return true;
  if (text == nullptr) return prefix[0] == 0;
  while (*prefix != 0 && *text == *prefix) ++text, ++prefix;
  return *prefix == 0;
}

}  // namespace xmlbind
