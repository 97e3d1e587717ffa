// Members: the kinds of child elements and the attributes that the views read, each a local name
// with a namespace rule. Names are the library's UTF-16 constants, made at compile time, so that
// matching a node costs a comparison of code units and no transcoding.
#pragma once

#include <cstdint>
#include <xercesc/util/XercesDefs.hpp>

namespace xmlbind {

// The namespace that a member lives in.
enum class NamespaceRule : std::uint8_t {
  kNone,   // attributes without a prefix
  kMpd,    // elements of the MPD; an element in no namespace counts too
  kXlink,  // xlink attributes
  kDvb,    // DVB extensions: any namespace whose name starts with "urn:dvb:"
};

inline constexpr XMLCh kMpdNamespace[] = u"urn:mpeg:dash:schema:mpd:2011";
inline constexpr XMLCh kXlinkNamespace[] = u"http://www.w3.org/1999/xlink";
inline constexpr XMLCh kDvbNamespacePrefix[] = u"urn:dvb:";
// The DVB extension namespace that new DVB nodes are made in.
inline constexpr XMLCh kDvbNamespace[] = u"urn:dvb:dash:dash-extensions:2014-1";
inline constexpr XMLCh kXmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";
inline constexpr XMLCh kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";

struct Member {
  const XMLCh* local_name;
  NamespaceRule rule;
  // The qualified name that a new node of this member gets when its namespace has no prefix in
  // scope (for example "xlink:href"); null for members that take the parent's namespace.
  const XMLCh* new_qualified_name;
};

}  // namespace xmlbind
