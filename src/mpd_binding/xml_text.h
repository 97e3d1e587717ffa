// Text between the XML library (UTF-16 code units) and the module (UTF-8 bytes). The conversion is
// UTF-8 whatever the process locale, never the local code page. The XML library must be started
// (a loaded document holds it) before text with characters beyond ASCII is converted.
#pragma once

#include <cstddef>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

namespace xmlbind {

using XmlString = std::basic_string<XMLCh>;

// A view of part of a library string.
struct XmlSpan {
  const XMLCh* begin = nullptr;
  std::size_t length = 0;
};

// White space as XML defines it: space, tab, line feed and carriage return.
constexpr bool IsXmlSpace(XMLCh c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The text without the white space at either end; a null text gives an empty span.
XmlSpan TrimXml(const XMLCh* text);

// UTF-8 bytes of a library string; null gives an empty string. Raises the library's transcoding
// exception on text that is not valid UTF-16.
std::string ToUtf8(const XMLCh* text);
std::string ToUtf8(XmlSpan text);

// A library string of UTF-8 bytes. Raises the library's transcoding exception on bytes that are
// not valid UTF-8.
XmlString FromUtf8(const std::string& text);

// Code-unit equality; null equals only null or an empty string.
bool XmlEquals(const XMLCh* a, const XMLCh* b);

// True when `text` starts with `prefix`.
bool XmlStartsWith(const XMLCh* text, const XMLCh* prefix);

}  // namespace xmlbind
