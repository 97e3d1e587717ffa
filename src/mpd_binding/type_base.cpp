#include "mpd_binding/type_base.h"

#include <atomic>

#include "mpd_binding/xml_text.h"

namespace xmlbind {
namespace {

// Starts at 1 so that a cache with generation 0 is never taken for current.
std::atomic<std::uint64_t> g_tree_edit_generation{1};

bool namespace_matches(const XMLCh* uri, NamespaceRule rule) {
  switch (rule) {
    case NamespaceRule::kNone:
      return uri == nullptr || uri[0] == 0;
    case NamespaceRule::kMpd:
      return uri == nullptr || uri[0] == 0 || XmlEquals(uri, kMpdNamespace);
    case NamespaceRule::kXlink:
      return XmlEquals(uri, kXlinkNamespace);
    case NamespaceRule::kDvb:
      return uri != nullptr && XmlStartsWith(uri, kDvbNamespacePrefix);
  }
  return false;
}

}  // namespace

bool IsElementOf(const xercesc::DOMNode* node, const Member& member) {
  if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return false;
  const XMLCh* local = node->getLocalName();
  // A node made without namespaces has only its written name.
  if (local == nullptr)
    return member.rule == NamespaceRule::kMpd && XmlEquals(node->getNodeName(), member.local_name);
  return XmlEquals(local, member.local_name) &&
         namespace_matches(node->getNamespaceURI(), member.rule);
}

xercesc::DOMNode* FirstChildOf(const xercesc::DOMNode* parent, const Member& member) {
  if (parent == nullptr) return nullptr;
  xercesc::DOMNode* child = parent->getFirstChild();
  while (child != nullptr && !IsElementOf(child, member)) child = child->getNextSibling();
  return child;
}

xercesc::DOMNode* NextSiblingOf(const xercesc::DOMNode* node, const Member& member) {
  xercesc::DOMNode* next = node == nullptr ? nullptr : node->getNextSibling();
  while (next != nullptr && !IsElementOf(next, member)) next = next->getNextSibling();
  return next;
}

std::uint64_t TreeEditGeneration() {
  return g_tree_edit_generation.load(std::memory_order_acquire);
}

void NoteTreeEdit() { g_tree_edit_generation.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace xmlbind

namespace MPDSchema {

std::size_t TypeBase::CountElement(const xmlbind::Member& member) const {
  const std::uint64_t generation = xmlbind::TreeEditGeneration();
  if (count_.member == &member && count_.generation == generation) return count_.count;
  std::size_t count = 0;
  for (auto* child = xmlbind::FirstChildOf(m_node, member); child != nullptr;
       child = xmlbind::NextSiblingOf(child, member)) {
    ++count;
  }
  count_ = Count{&member, count, generation};
  return count;
}

xercesc::DOMNode* TypeBase::GetElementNth(const xmlbind::Member& member, std::size_t n) const {
  const std::uint64_t generation = xmlbind::TreeEditGeneration();
  const bool resume = cursor_.member == &member && cursor_.generation == generation &&
                      cursor_.node != nullptr && cursor_.index <= n;
  std::size_t index = resume ? cursor_.index : 0;
  xercesc::DOMNode* node = resume ? cursor_.node : xmlbind::FirstChildOf(m_node, member);
  while (node != nullptr && index < n) {
    node = xmlbind::NextSiblingOf(node, member);
    ++index;
  }
  if (node != nullptr) cursor_ = Cursor{&member, index, node, generation};
  return node;
}

}  // namespace MPDSchema
