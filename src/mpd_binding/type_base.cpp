/*
 * Finds an element's children by name and namespace, and remembers recent walks so that a loop
 * over children need not start again from the first one. CountElement and GetElementNth each fetch
 * a Walk through walk_of, answer from it or extend it, and write back what they learned. A
 * process-wide edit counter ties the walks to tree changes: NoteTreeEdit raises it, and a Walk
 * stored under an older value is reset before use.
 */
#include "mpd_binding/type_base.h"

#include <algorithm>
#include <atomic>

#include "mpd_binding/xml_text.h"

namespace xmlbind {
namespace {

// Starts at 1 so that a cache with generation 0 is never taken for current.
std::atomic<std::uint64_t> g_tree_edit_generation{1};

// An element without a namespace also passes as kMpd, while kDvb compares only the start of the
// URI, so different endings match.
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

thread_local std::uint64_t t_walk_steps = 0;

}  // namespace

// Without a local name the whole written name is compared, prefix included: a node written
// "x:Period" does not match a member named "Period".
bool IsElementOf(const xercesc::DOMNode* node, const Member& member) {
  if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return false;
  const XMLCh* local = node->getLocalName();
  // A node made without namespaces has only its written name.
  if (local == nullptr)
    return member.rule == NamespaceRule::kMpd && XmlEquals(node->getNodeName(), member.local_name);
  return XmlEquals(local, member.local_name) &&
         namespace_matches(node->getNamespaceURI(), member.rule);
}

namespace {

// `node` or the first sibling after it that is an element of the member, or null; adds the nodes
// looked at to `steps`.
xercesc::DOMNode* element_from(xercesc::DOMNode* node, const Member& member, std::uint64_t& steps) {
  for (; node != nullptr; node = node->getNextSibling()) {
    ++steps;
    if (IsElementOf(node, member)) return node;
  }
  return nullptr;
}

xercesc::DOMNode* first_child_of(const xercesc::DOMNode* parent, const Member& member,
                                 std::uint64_t& steps) {
  return parent == nullptr ? nullptr : element_from(parent->getFirstChild(), member, steps);
}

xercesc::DOMNode* next_sibling_of(const xercesc::DOMNode* node, const Member& member,
                                  std::uint64_t& steps) {
  return node == nullptr ? nullptr : element_from(node->getNextSibling(), member, steps);
}

}  // namespace

xercesc::DOMNode* FirstChildOf(const xercesc::DOMNode* parent, const Member& member) {
  std::uint64_t steps = 0;
  return first_child_of(parent, member, steps);
}

xercesc::DOMNode* NextSiblingOf(const xercesc::DOMNode* node, const Member& member) {
  std::uint64_t steps = 0;
  return next_sibling_of(node, member, steps);
}

std::uint64_t TreeEditGeneration() {
  return g_tree_edit_generation.load(std::memory_order_acquire);
}

// One counter serves all documents, so an edit in one also resets the walks of views on others.
void NoteTreeEdit() { g_tree_edit_generation.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t WalkStepsOnThisThread() { return t_walk_steps; }

}  // namespace xmlbind

namespace MPDSchema {

// Members are told apart by address, not by name, so a caller must pass the same long-lived object
// each time to find its walk again. The reference is to the first slot and holds only until the
// next call, which may move another walk there.
TypeBase::Walk& TypeBase::walk_of(const xmlbind::Member& member) const {
  const std::uint64_t generation = xmlbind::TreeEditGeneration();
  auto found = std::find_if(walks_.begin(), walks_.end(),
                            [&](const Walk& walk) { return walk.member == &member; });
  // Taking the last slot for a new member drops the one used longest ago.
  if (found == walks_.end()) found = walks_.end() - 1;
  // With slots A B C D, asking for C gives C A B D, so the last slot is the one used longest ago.
  std::rotate(walks_.begin(), found, found + 1);
  Walk& walk = walks_.front();
  if (walk.member != &member || walk.generation != generation) walk = Walk{&member, generation};
  return walk;
}

std::size_t TypeBase::CountElement(const xmlbind::Member& member) const {
  Walk& walk = walk_of(member);
  if (walk.count != Walk::kNotCounted) return walk.count;
  std::uint64_t steps = 0;
  std::size_t count = 0;
  for (auto* child = xmlbind::first_child_of(m_node, member, steps); child != nullptr;
       child = xmlbind::next_sibling_of(child, member, steps)) {
    ++count;
  }
  xmlbind::t_walk_steps += steps;
  walk.count = count;
  return count;
}

xercesc::DOMNode* TypeBase::GetElementNth(const xmlbind::Member& member, std::size_t n) const {
  Walk& walk = walk_of(member);
  if (walk.count != Walk::kNotCounted && n >= walk.count) return nullptr;
  // The stored child serves its own index and later ones: from index 3, asking for 5 takes two
  // sibling searches, while asking for 2 starts again at the first child.
  const bool resume = walk.node != nullptr && walk.index <= n;
  std::uint64_t steps = 0;
  std::size_t index = resume ? walk.index : 0;
  xercesc::DOMNode* node = resume ? walk.node : xmlbind::first_child_of(m_node, member, steps);
  while (node != nullptr && index < n) {
    node = xmlbind::next_sibling_of(node, member, steps);
    ++index;
  }
  xmlbind::t_walk_steps += steps;
  // With three children and n = 5, the loop stops with a null node and index 3, which is the
  // count.
  if (node == nullptr) {
    // The walk went past the last child, whose index is one less.
    walk.count = index;
    return nullptr;
  }
  walk.index = index;
  walk.node = node;
  return node;
}

}  // namespace MPDSchema
