/*
 * Finds, edits, copies and reads DOM nodes for the views, in trees built with or without namespace
 * processing. Attribute reads, writes and removals share FindAttribute, so they agree on which
 * attribute a member means. CopyAll measures the source first, then walks it with an explicit
 * stack, while copy_element and copy_attribute settle each namespace from the source or, failing
 * that, from where the copy lands. Operations that change the tree call NoteTreeEdit after the
 * change; the two removals skip it when nothing matched.
 */
#include "mpd_binding/tree_operations.h"

#include <string>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/type_base.h"
#include "mpd_binding/xml_text.h"
#include "mpd_binding/xml_writer.h"

namespace {

using xercesc::DOMAttr;
using xercesc::DOMElement;
using xercesc::DOMNode;
using xmlbind::Member;
using xmlbind::NamespaceRule;
using xmlbind::XmlString;

constexpr XMLCh kXmlns[] = u"xmlns";
constexpr XMLCh kXml[] = u"xml";

bool is_element(const DOMNode* node) {
  return node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE;
}

// The type check is what makes the static_cast valid; null fails it too and raises the same
// exception.
DOMElement* require_element(DOMNode* node, const char* operation) {
  if (!is_element(node)) {
    throw xmlbind::InvalidOperationException(std::string(operation) + " needs an element.");
  }
  return static_cast<DOMElement*>(node);
}

// A node made by a parse without namespaces (or by DOM level 1 calls) has no local name.
bool has_namespace_info(const DOMNode* node) { return node->getLocalName() != nullptr; }

// Prefix and local part of a qualified name.
std::pair<XmlString, XmlString> split_name(const XMLCh* qualified) {
  // "dvb:url" gives ("dvb", "url"), "Period" gives ("", "Period"), and a null name gives two empty
  // strings.
  const XmlString name = qualified == nullptr ? XmlString() : XmlString(qualified);
  const std::size_t colon = name.find(u':');
  if (colon == XmlString::npos) return {XmlString(), name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

XmlString declaration_name(const XmlString& prefix) {
  return prefix.empty() ? XmlString(kXmlns) : XmlString(kXmlns) + u":" + prefix;
}

// The namespace that `prefix` (empty for the default one) names at `element`, from the namespace
// declarations on it and on its ancestors, read by their written names so that this works with
// and without namespace processing; u"" for an undeclared default; null when nothing declares it.
const XMLCh* declared_namespace(const DOMNode* element, const XmlString& prefix) {
  // The XML standard binds this prefix, so documents need not declare it.
  if (prefix == kXml) return xmlbind::kXmlNamespace;
  const XmlString name = declaration_name(prefix);
  for (const DOMNode* node = element; is_element(node); node = node->getParentNode()) {
    const DOMAttr* declaration =
        static_cast<const DOMElement*>(node)->getAttributeNode(name.c_str());
    // The nearest declaration wins even when its value is empty, as an empty default declaration
    // on an inner element cancels the outer one.
    if (declaration != nullptr) return declaration->getValue();
  }
  return prefix.empty() ? u"" : nullptr;
}

// The namespace of a prefix written in a node that came without namespace processing: the
// source's own declarations first, then those where the copy lands, then the namespaces that the
// MPD's prefixes usually name. An unprefixed element takes the default namespace where it lands
// (the MPD's); an unprefixed attribute has none.
const XMLCh* resolve_prefix(const DOMNode* source, const DOMNode* target_parent,
                            const XmlString& prefix, bool for_element) {
  const XMLCh* from_source = declared_namespace(source, prefix);
  // An empty namespace from the source is not final: an unprefixed element can still take the
  // default where it lands.
  if (from_source != nullptr && from_source[0] != 0) return from_source;
  if (prefix.empty()) {
    if (!for_element) return nullptr;
    const XMLCh* from_target = declared_namespace(target_parent, prefix);
    // For an empty prefix declared_namespace does not return null, so the first character can be
    // read. If no default is in force, as under a parent written m:Period, the parent's own
    // namespace is used, which keeps the copy in the MPD's namespace.
    return from_target[0] != 0 ? from_target : target_parent->getNamespaceURI();
  }
  const XMLCh* from_target = declared_namespace(target_parent, prefix);
  if (from_target != nullptr) return from_target;
  if (prefix == u"xlink") return xmlbind::kXlinkNamespace;
  if (prefix == u"dvb") return xmlbind::kDvbNamespace;
  return nullptr;
}

// Adds the declaration of `prefix` for `uri` on `element` unless it is already in scope there.
void ensure_declared(DOMElement* element, const XmlString& prefix, const XMLCh* uri) {
  if (prefix == kXml || prefix == kXmlns || xmlbind::XmlEquals(uri, xmlbind::kXmlnsNamespace))
    return;
  const XMLCh* in_scope = declared_namespace(element, prefix);
  // The URI is compared, not just the prefix: a prefix bound to another URI further up gets a new
  // declaration here, which overrides the outer one for this subtree.
  if (xmlbind::XmlEquals(in_scope, uri)) return;
  // Namespaces in XML 1.0 can cancel the default namespace but not a prefix, so an empty URI is
  // written only for the empty prefix.
  if ((uri == nullptr || uri[0] == 0) && !prefix.empty()) return;
  element->setAttributeNS(xmlbind::kXmlnsNamespace, declaration_name(prefix).c_str(),
                          uri == nullptr ? u"" : uri);
}

// A declaration that would move `element` itself out of its namespace is not copied onto it.
bool contradicts_element(const DOMElement* element, const XMLCh* name, const XMLCh* value) {
  const auto [prefix, local] = split_name(name);
  const XmlString declared = prefix.empty() ? XmlString() : local;
  const auto own = split_name(element->getNodeName()).first;
  // On an unprefixed element in the MPD namespace, a default declaration of another URI is a
  // contradiction, while a declaration of the prefix dvb is not, because that is not the element's
  // own prefix.
  return own == declared && !xmlbind::XmlEquals(element->getNamespaceURI(), value);
}

void copy_attribute(const DOMNode* source_element, const DOMAttr* attribute, DOMElement* target) {
  const XMLCh* name = attribute->getName();
  const XMLCh* value = attribute->getValue();
  const auto [prefix, local] = split_name(name);
  // "xmlns:dvb" splits into prefix xmlns and local dvb; a plain "xmlns" has no prefix and is
  // recognized by its local part.
  const bool declaration = prefix == kXmlns || (prefix.empty() && local == kXmlns);
  const XMLCh* uri = nullptr;
  if (declaration) {
    if (contradicts_element(target, name, value)) return;
    uri = xmlbind::kXmlnsNamespace;
  } else if (has_namespace_info(attribute)) {
    uri = attribute->getNamespaceURI();
  } else if (!prefix.empty()) {
    uri = resolve_prefix(source_element, target->getParentNode(), prefix, false);
  }
  const bool keep_prefix = declaration || uri != nullptr;
  // DOM refuses a prefixed name without a namespace, so an attribute foo:bar whose prefix could
  // not be resolved is stored as bar.
  target->setAttributeNS(uri, keep_prefix ? name : local.c_str(), value);
  // The source may have declared the prefix on an ancestor that is not being copied, so the
  // declaration is added here when the new place lacks it.
  if (!declaration && uri != nullptr && !prefix.empty()) ensure_declared(target, prefix, uri);
}

void copy_attributes(const DOMNode* source, DOMElement* target) {
  const xercesc::DOMNamedNodeMap* attributes = source->getAttributes();
  if (attributes == nullptr) return;
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    copy_attribute(source, static_cast<const DOMAttr*>(attributes->item(i)), target);
  }
}

// A new element in the target document for `source`, appended to `parent`.
DOMElement* copy_element(const DOMNode* source, DOMNode* parent) {
  // The copy is created by the target's document, since a DOM node cannot be appended to a tree of
  // another document.
  xercesc::DOMDocument* document = parent->getOwnerDocument();
  const XMLCh* name = source->getNodeName();
  const auto [prefix, local] = split_name(name);
  const XMLCh* uri = has_namespace_info(source) ? source->getNamespaceURI()
                                                : resolve_prefix(source, parent, prefix, true);
  const bool keep_prefix = prefix.empty() || uri != nullptr;
  DOMElement* element = document->createElementNS(uri, keep_prefix ? name : local.c_str());
  // Attached before its attributes are copied, because the namespace lookups climb the parent
  // chain and a detached element would see none of the declarations in its new place.
  parent->appendChild(element);
  copy_attributes(source, element);
  // Comes after the attributes, as one of them may already be the declaration that the element's
  // name needs.
  ensure_declared(element, keep_prefix ? prefix : XmlString(), uri);
  return element;
}

// A copy of a leaf node (text, section, comment, instruction), or null for node kinds that are not
// copied.
DOMNode* copy_leaf(const DOMNode* source, xercesc::DOMDocument* document) {
  switch (source->getNodeType()) {
    case DOMNode::TEXT_NODE:
      return document->createTextNode(source->getNodeValue());
    case DOMNode::CDATA_SECTION_NODE:
      return document->createCDATASection(source->getNodeValue());
    case DOMNode::COMMENT_NODE:
      return document->createComment(source->getNodeValue());
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
      return document->createProcessingInstruction(source->getNodeName(), source->getNodeValue());
    default:
      return nullptr;
  }
}

// A source node still to be copied, with the finished target node that its copy goes under. Both
// pointers are borrowed from their documents.
struct PendingCopy {
  const DOMNode* source;
  DOMNode* target_parent;
};

void push_children(const DOMNode* source, DOMNode* target_parent, std::vector<PendingCopy>& stack) {
  // Pushed from last to first, so children a, b, c are popped as a, b, c. What a popped node
  // pushes lies on top of its siblings, so its subtree is done before the next sibling, and
  // appending is enough to keep document order.
  for (const DOMNode* child = source->getLastChild(); child != nullptr;
       child = child->getPreviousSibling()) {
    stack.push_back({child, target_parent});
  }
}

// The depth of the deepest element below `root`, counted without recursion.
std::size_t subtree_depth(const DOMNode* root) {
  std::size_t deepest = 0;
  std::vector<std::pair<const DOMNode*, std::size_t>> stack{{root, 0}};
  while (!stack.empty()) {
    // A copy, not a reference, because the pop on the next line destroys the stack's entry.
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > deepest) deepest = depth;
    for (const DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      // Child nodes of any kind count as a level: an empty element has depth 0, one that holds
      // only text has depth 1.
      stack.emplace_back(child, depth + 1);
    }
  }
  return deepest;
}

// The in-scope prefix for a namespace on `element`, or the member's own prefix (declared then).
XmlString prefixed_name_for(DOMElement* element, const Member& member, const XMLCh* uri) {
  // Prefers a prefix that the document already uses: where the DVB namespace is bound to d, a new
  // url attribute is written d:url, without a second declaration.
  const XMLCh* prefix = element->lookupPrefix(uri);
  if (prefix != nullptr) return XmlString(prefix) + u":" + member.local_name;
  const auto [own_prefix, local] = split_name(member.new_qualified_name);
  ensure_declared(element, own_prefix, uri);
  return XmlString(member.new_qualified_name);
}

const XMLCh* namespace_of(const Member& member) {
  switch (member.rule) {
    case NamespaceRule::kXlink:
      return xmlbind::kXlinkNamespace;
    case NamespaceRule::kDvb:
      return xmlbind::kDvbNamespace;
    default:
      // Null sends the callers down their path for names without a namespace of their own:
      // SetValue writes a plain attribute, AddElement takes the parent's namespace.
      return nullptr;
  }
}

DOMAttr* find_dvb_attribute(const DOMElement* element, const Member& member) {
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    auto* attribute = static_cast<DOMAttr*>(attributes->item(i));
    // Compares only the start of the namespace, so attributes from several DVB namespaces with
    // that start are found, which an exact lookup by one URI could not do. The first match wins.
    if (xmlbind::XmlEquals(attribute->getLocalName(), member.local_name) &&
        xmlbind::XmlStartsWith(attribute->getNamespaceURI(), xmlbind::kDvbNamespacePrefix)) {
      return attribute;
    }
  }
  return nullptr;
}

}  // namespace

xmlbind::DocumentHandle XercesTreeOperations::LoadDocument(const std::string& path,
                                                           xmlbind::Namespaces namespaces) {
  return xmlbind::LoadXmlFile(path, namespaces);
}

DOMAttr* XercesTreeOperations::FindAttribute(const DOMNode* node, const Member& member) {
  if (!is_element(node)) return nullptr;
  const auto* element = static_cast<const DOMElement*>(node);
  if (!has_namespace_info(element)) {
    // Such a tree knows attributes only by their written names, so a prefixed member is looked up
    // as, say, "xlink:href".
    const XMLCh* name =
        member.new_qualified_name != nullptr ? member.new_qualified_name : member.local_name;
    return element->getAttributeNode(name);
  }
  switch (member.rule) {
    case NamespaceRule::kXlink:
      return element->getAttributeNodeNS(xmlbind::kXlinkNamespace, member.local_name);
    case NamespaceRule::kDvb:
      return find_dvb_attribute(element, member);
    default:
      return element->getAttributeNodeNS(nullptr, member.local_name);
  }
}

void XercesTreeOperations::SetValue(DOMNode* node, const Member& member, const std::string& value) {
  DOMElement* element = require_element(node, "SetValue");
  const XmlString text = xmlbind::FromUtf8(value);
  DOMAttr* existing = FindAttribute(element, member);
  if (existing != nullptr) {
    // Changed in place, so the attribute keeps the prefix it was written with and no second one
    // appears beside it.
    existing->setValue(text.c_str());
  } else if (!has_namespace_info(element)) {
    element->setAttribute(
        member.new_qualified_name != nullptr ? member.new_qualified_name : member.local_name,
        text.c_str());
  } else if (const XMLCh* uri = namespace_of(member)) {
    element->setAttributeNS(uri, prefixed_name_for(element, member, uri).c_str(), text.c_str());
  } else {
    element->setAttributeNS(nullptr, member.local_name, text.c_str());
  }
  xmlbind::NoteTreeEdit();
}

// Without this overload a string literal would go to the bool one, since C++ prefers pointer to
// bool over a conversion to std::string, and "dynamic" would be stored as "true". Null is stored
// as an empty value.
void XercesTreeOperations::SetValue(DOMNode* node, const Member& member, const char* value) {
  SetValue(node, member, std::string(value == nullptr ? "" : value));
}

void XercesTreeOperations::SetValue(DOMNode* node, const Member& member, std::uint32_t value) {
  SetValue(node, member, std::to_string(value));
}

void XercesTreeOperations::SetValue(DOMNode* node, const Member& member, std::uint64_t value) {
  SetValue(node, member, std::to_string(value));
}

void XercesTreeOperations::SetValue(DOMNode* node, const Member& member, bool value) {
  SetValue(node, member, std::string(value ? "true" : "false"));
}

void XercesTreeOperations::RemoveAttribute(DOMNode* node, const Member& member) {
  DOMAttr* attribute = FindAttribute(node, member);
  if (attribute == nullptr) return;
  // The cast holds because FindAttribute returns an attribute only for an element.
  static_cast<DOMElement*>(node)->removeAttributeNode(attribute);
  xmlbind::NoteTreeEdit();
}

bool XercesTreeOperations::RemoveElement(DOMNode* node, const Member& member, std::size_t n) {
  // Counts matching children only, from 0: among Period, BaseURL, Period, n = 1 removes the second
  // Period. With too few matches the tree stays as it was and the result is false.
  DOMNode* child = xmlbind::FirstChildOf(node, member);
  for (std::size_t i = 0; child != nullptr && i < n; ++i)
    child = xmlbind::NextSiblingOf(child, member);
  if (child == nullptr) return false;
  node->removeChild(child);
  xmlbind::NoteTreeEdit();
  return true;
}

DOMElement* XercesTreeOperations::AddElement(DOMNode* node, const Member& member) {
  DOMElement* parent = require_element(node, "AddElement");
  xercesc::DOMDocument* document = parent->getOwnerDocument();
  DOMElement* element = nullptr;
  if (!has_namespace_info(parent)) {
    element = document->createElement(member.local_name);
  } else if (const XMLCh* uri = namespace_of(member)) {
    element = document->createElementNS(uri, prefixed_name_for(parent, member, uri).c_str());
  } else {
    // A child in the MPD's namespace takes over both namespace and prefix from its parent, so it
    // matches whichever MPD namespace the document uses: under m:MPD a new Period is m:Period.
    const XMLCh* prefix = parent->getPrefix();
    const XmlString name = prefix == nullptr ? XmlString(member.local_name)
                                             : XmlString(prefix) + u":" + member.local_name;
    element = document->createElementNS(parent->getNamespaceURI(), name.c_str());
  }
  DOMNode* last = nullptr;
  for (DOMNode* child = xmlbind::FirstChildOf(parent, member); child != nullptr;
       child = xmlbind::NextSiblingOf(child, member)) {
    last = child;
  }
  // Keeps children of one name together: with Period, Period, Metrics a new Period goes before
  // Metrics. A null reference node makes insertBefore append, which covers a last match at the end
  // as well as no match.
  parent->insertBefore(element, last == nullptr ? nullptr : last->getNextSibling());
  xmlbind::NoteTreeEdit();
  return element;
}

void XercesTreeOperations::CopyAll(const DOMNode* from, DOMNode* to) {
  if (!is_element(from)) throw xmlbind::InvalidOperationException("CopyAll needs an element.");
  DOMElement* target = require_element(to, "CopyAll");
  // Measured before the first change, so a source that is refused leaves the target untouched.
  if (subtree_depth(from) > xmlbind::kMaxElementDepth) {
    throw xmlbind::InvalidOperationException("CopyAll: the element nests too deeply.");
  }
  // Merges into the target: attributes of the same name are overwritten, its other attributes and
  // its children stay, and the copied children follow the existing ones.
  copy_attributes(from, target);
  std::vector<PendingCopy> stack;
  push_children(from, target, stack);
  while (!stack.empty()) {
    const PendingCopy next = stack.back();
    stack.pop_back();
    if (is_element(next.source)) {
      push_children(next.source, copy_element(next.source, next.target_parent), stack);
    } else if (next.source->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) {
      // The reference itself is not copied; its content goes straight under the parent that the
      // reference would have had.
      push_children(next.source, next.target_parent, stack);
    } else if (DOMNode* leaf = copy_leaf(next.source, next.target_parent->getOwnerDocument())) {
      next.target_parent->appendChild(leaf);
    }
  }
  xmlbind::NoteTreeEdit();
}

std::string XercesTreeOperations::GetTextValue(const DOMNode* node) {
  return xmlbind::ToUtf8(xmlbind::TextContent(node).c_str());
}

std::string XercesTreeOperations::SaveXml(const DOMNode* node, bool pretty_print) {
  return xmlbind::SerializeNode(node, pretty_print, false);
}

namespace xmlbind {

XmlString TextContent(const DOMNode* node) {
  XmlString text;
  if (node == nullptr) return text;
  // An explicit stack keeps deep nesting off the call stack. Nodes that match neither branch
  // below, such as comments and instructions, add nothing.
  std::vector<const DOMNode*> stack{node};
  while (!stack.empty()) {
    const DOMNode* next = stack.back();
    stack.pop_back();
    const auto type = next->getNodeType();
    if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
      text += next->getNodeValue();
    } else if (type == DOMNode::ELEMENT_NODE || type == DOMNode::ENTITY_REFERENCE_NODE ||
               type == DOMNode::DOCUMENT_NODE) {
      // Last child first, so that the text pieces are popped and joined in document order.
      for (const DOMNode* child = next->getLastChild(); child != nullptr;
           child = child->getPreviousSibling()) {
        stack.push_back(child);
      }
    }
  }
  return text;
}

}  // namespace xmlbind
