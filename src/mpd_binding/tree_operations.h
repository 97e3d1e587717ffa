// Operations on DOM nodes by member: attribute lookup and writing, child edits, copying between
// documents, text and serialisation. Every edit raises the tree-edit count (type_base.h), so that
// views re-walk their children afterwards. Removed nodes are detached but stay allocated until
// their document is released, so that a view still pointing at one does not dangle.
//
// Operations on a null node do nothing and give null, false or empty, except where noted; a node
// that is not an element where one is needed raises xmlbind::InvalidOperationException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/member.h"
#include "mpd_binding/xml_reader.h"
#include "mpd_binding/xml_text.h"

namespace xmlbind {
// The text of a node and all its descendants in document order, without recursion and without
// allocating from the document.
XmlString TextContent(const xercesc::DOMNode* node);
}  // namespace xmlbind

class XercesTreeOperations {
 public:
  XercesTreeOperations() = delete;

  // The document of a local file (xml_reader.h); raises xmlbind::CXmlException.
  static xmlbind::DocumentHandle LoadDocument(
      const std::string& path, xmlbind::Namespaces namespaces = xmlbind::Namespaces::kOn);

  // The attribute node of the member on `node`, or null.
  static xercesc::DOMAttr* FindAttribute(const xercesc::DOMNode* node,
                                         const xmlbind::Member& member);
  // True for a node that exists (the presence test on FindAttribute's result).
  static bool IsValid(const xercesc::DOMNode* node) { return node != nullptr; }

  // Writes an attribute of the member, adding it when absent. Raises on a null or non-element node.
  static void SetValue(xercesc::DOMNode* node, const xmlbind::Member& member,
                       const std::string& value);
  static void SetValue(xercesc::DOMNode* node, const xmlbind::Member& member, const char* value);
  static void SetValue(xercesc::DOMNode* node, const xmlbind::Member& member, std::uint32_t value);
  static void SetValue(xercesc::DOMNode* node, const xmlbind::Member& member, std::uint64_t value);
  static void SetValue(xercesc::DOMNode* node, const xmlbind::Member& member, bool value);

  // Removes the attribute of the member when present.
  static void RemoveAttribute(xercesc::DOMNode* node, const xmlbind::Member& member);
  // Removes the n-th child element of the member; false when there is none.
  static bool RemoveElement(xercesc::DOMNode* node, const xmlbind::Member& member, std::size_t n);
  // Adds a new empty child element of the member right after the last one of its kind (at the end
  // when there is none) in the parent's namespace and with its prefix, and gives it. Raises on a
  // null or non-element parent.
  static xercesc::DOMElement* AddElement(xercesc::DOMNode* node, const xmlbind::Member& member);

  // Copies the attributes and the children of element `from` into element `to` (which keeps its own
  // name), also across documents. Nodes of a document loaded without namespaces are re-created in
  // the target's namespaces: an unprefixed element takes the default namespace in scope at the
  // target, a prefix is resolved from the declarations of the source, then the target's, and every
  // prefix that is not declared where the copy lands gets its declaration, so that the copy saves
  // and loads again. The copy works without recursion, at any depth. Raises on null or non-element
  // nodes.
  static void CopyAll(const xercesc::DOMNode* from, xercesc::DOMNode* to);

  // The text content of a node (all its text, children included), as UTF-8.
  static std::string GetTextValue(const xercesc::DOMNode* node);

  // The node serialised as XML text in UTF-8, without an XML declaration; indented when
  // `pretty_print` is set.
  static std::string SaveXml(const xercesc::DOMNode* node, bool pretty_print);
};
