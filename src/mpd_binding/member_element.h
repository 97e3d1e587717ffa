// The children of one kind of an element view: MemberElement<Kind, member>, where Kind is the view
// type of the children and `member` their name. Made from a named view, it uses that view's walk
// caches, so that view.X()[i] in a loop stays linear, and must not outlive the view; made from a
// temporary view, it keeps a copy of it.
#pragma once

#include <cstddef>
#include <iterator>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/member.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/type_base.h"

namespace MPDSchema {

template <typename Kind, const xmlbind::Member& kMember>
class MemberElement {
 public:
  // Walks the children of the kind in document order, one sibling step at a time.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Kind;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Kind;

    explicit iterator(xercesc::DOMNode* node) : node_(node) {}
    Kind operator*() const { return Kind(node_); }
    iterator& operator++() {
      node_ = xmlbind::NextSiblingOf(node_, kMember);
      return *this;
    }
    bool operator==(const iterator& other) const { return node_ == other.node_; }
    bool operator!=(const iterator& other) const { return node_ != other.node_; }

   private:
    xercesc::DOMNode* node_;
  };

  // Refers to `owner`, which must outlive this.
  explicit MemberElement(const TypeBase& owner) : owner_(&owner) {}
  // Keeps its own copy of the view.
  struct OwnCopy {};
  MemberElement(const TypeBase& owner, OwnCopy) : copy_(owner), owns_copy_(true) {}
  MemberElement(const MemberElement& other)
      : owner_(other.owner_), copy_(other.copy_), owns_copy_(other.owns_copy_) {}
  MemberElement& operator=(const MemberElement& other) {
    if (this == &other) return *this;
    owner_ = other.owner_;
    copy_ = other.copy_;
    owns_copy_ = other.owns_copy_;
    return *this;
  }

  std::size_t count() const { return owner()->CountElement(kMember); }
  bool exists() const { return owner()->GetElementNth(kMember, 0) != nullptr; }

  // The n-th child; raises xmlbind::InvalidOperationException when there is none.
  Kind operator[](std::size_t n) const {
    xercesc::DOMNode* node = owner()->GetElementNth(kMember, n);
    if (node == nullptr) throw xmlbind::InvalidOperationException("Index out of range.");
    return Kind(node);
  }
  Kind first() const { return (*this)[0]; }

  // Adds a new empty child as the last one of its kind and gives its view.
  Kind append() const {
    return Kind(XercesTreeOperations::AddElement(owner()->GetNode(), kMember));
  }

  iterator begin() const { return iterator(xmlbind::FirstChildOf(owner()->GetNode(), kMember)); }
  iterator end() const { return iterator(nullptr); }

  static constexpr const xmlbind::Member& member() { return kMember; }

 private:
  const TypeBase* owner() const { return owns_copy_ ? &copy_ : owner_; }

  const TypeBase* owner_ = nullptr;
  TypeBase copy_;
  bool owns_copy_ = false;
};

}  // namespace MPDSchema
