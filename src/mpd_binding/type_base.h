// The base of every element view: a DOM node and the walk over its children by member.
//
// A view owns nothing; it is one node pointer (its first word) and two small caches, and may be
// copied freely. It stays valid while its document lives. The caches make the usual loop
//   for (i = 0; i < view.CountElement(m); ++i) use(view.GetElementNth(m, i));
// linear over the children: counting is done once per member, and the n-th child is found from
// the last one asked for. Any tree edit made through XercesTreeOperations makes every cache
// start over. A view may be used by one thread at a time.
#pragma once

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

 protected:
  xercesc::DOMNode* m_node = nullptr;

 private:
  struct Cursor {
    const xmlbind::Member* member = nullptr;
    std::size_t index = 0;
    xercesc::DOMNode* node = nullptr;
    std::uint64_t generation = 0;
  };
  struct Count {
    const xmlbind::Member* member = nullptr;
    std::size_t count = 0;
    std::uint64_t generation = 0;
  };
  mutable Cursor cursor_;
  mutable Count count_;
};

}  // namespace MPDSchema
