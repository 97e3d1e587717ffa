// The base of every element view: a DOM node and the walk over its children by member.
//
// A view owns nothing; it is one node pointer (its first word) and a small walk cache, and may
// be copied freely. It stays valid while its document lives. The cache makes the usual loop
//   for (i = 0; i < view.CountElement(m); ++i) use(view.GetElementNth(m, i));
// linear over the children, also when the loop asks about up to kWalkSlots - 1 other members of
// the same view on each step: each member keeps its own count, once known, and the last child
// asked for, from which the n-th is found. Any tree edit made through XercesTreeOperations makes
// every cache start over. A view may be used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/member.h"

namespace xmlbind {

// True when `node` is an element of the member's name and namespace.
bool IsElementOf(const xercesc::DOMNode* node, const Member& member);
// The first child element of `parent` of the member, or null.
xercesc::DOMNode* FirstChildOf(const xercesc::DOMNode* parent, const Member& member);
// The next sibling element of `node` of the member, or null.
xercesc::DOMNode* NextSiblingOf(const xercesc::DOMNode* node, const Member& member);

// A count that every tree edit raises, so that cached walks notice the change.
std::uint64_t TreeEditGeneration();
void NoteTreeEdit();

// The nodes that CountElement and GetElementNth have looked at on this thread, for checking that
// walks stay linear.
std::uint64_t WalkStepsOnThisThread();

}  // namespace xmlbind

namespace MPDSchema {

class TypeBase {
 public:
  TypeBase() = default;
  explicit TypeBase(xercesc::DOMNode* node) : m_node(node) {}

  xercesc::DOMNode* GetNode() const { return m_node; }
  bool IsNull() const { return m_node == nullptr; }

  // The number of child elements of the member; 0 for a null view.
  std::size_t CountElement(const xmlbind::Member& member) const;
  // The n-th child element of the member in document order, or null (n = 0 tests presence).
  xercesc::DOMNode* GetElementNth(const xmlbind::Member& member, std::size_t n) const;

  // Members whose walks are kept at once; the one used longest ago gives way to a new one.
  static constexpr std::size_t kWalkSlots = 4;

 protected:
  // Drops every cached walk, for a view whose node goes away or changes.
  void ForgetWalks() { walks_ = {}; }

  xercesc::DOMNode* m_node = nullptr;

 private:
  // What is known of the children of one member, as of one tree edit generation.
  struct Walk {
    static constexpr std::size_t kNotCounted = SIZE_MAX;
    const xmlbind::Member* member = nullptr;
    std::uint64_t generation = 0;
    std::size_t index = 0;             // of `node`
    xercesc::DOMNode* node = nullptr;  // the child last found; null before the first
    std::size_t count = kNotCounted;
  };
  // The walk of `member`, current and in the first slot.
  Walk& walk_of(const xmlbind::Member& member) const;

  mutable std::array<Walk, kWalkSlots> walks_{};
};

}  // namespace MPDSchema
