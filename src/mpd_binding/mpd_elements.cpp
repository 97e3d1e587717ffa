/*
 * Reads a text view's value from its node afresh at each call: UTF-8 as written, through ParseUri,
 * or decoded from base64.
 */
#include "mpd_binding/mpd_elements.h"

#include "mpd_binding/tree_operations.h"

namespace MPDSchema::xs {

std::string CstringType::text() const { return XercesTreeOperations::GetTextValue(m_node); }

std::string CanyURIType::text() const {
  return xmlbind::ParseUri(xmlbind::TextContent(m_node).c_str());
}

std::string Cbase64BinaryType::bytes() const {
  return xmlbind::DecodeBase64(xmlbind::TextContent(m_node).c_str());
}

}  // namespace MPDSchema::xs
