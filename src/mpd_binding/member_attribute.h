// One attribute of an element view: MemberAttribute<T, member>, where T is the declared type
// (values.h: std::string, xmlbind::Uri, integers, bool, double, xmlbind::Duration,
// xmlbind::DateTime) and `member` the attribute's name.
//
// Two ways to read serve the two descriptions of the binding: value() (and the conversion to the
// value type) raises xmlbind::InvalidOperationException "Cannot read value of non-existent
// attribute." when the attribute is absent; value_or_empty() gives the empty value instead (an
// empty text, 0, false). Both raise xmlbind::Exception on a malformed value. No schema default
// is ever supplied.
#pragma once

#include <xercesc/dom/DOMAttr.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/member.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/values.h"

namespace MPDSchema {

template <typename T, const xmlbind::Member& kMember>
class MemberAttribute {
 public:
  using value_type = typename xmlbind::ValueOf<T>::type;

  explicit MemberAttribute(xercesc::DOMNode* element) : m_node(element) {}

  bool exists() const { return XercesTreeOperations::IsValid(attribute()); }

  value_type value() const {
    const xercesc::DOMAttr* found = attribute();
    if (found == nullptr) throw xmlbind::InvalidOperationException(xmlbind::kAbsentAttributeText);
    return xmlbind::ValueOf<T>::Read(found->getValue());
  }

  value_type value_or_empty() const {
    const xercesc::DOMAttr* found = attribute();
    return found == nullptr ? value_type{} : xmlbind::ValueOf<T>::Read(found->getValue());
  }

  operator value_type() const { return value(); }

  // The attribute node, or null.
  xercesc::DOMAttr* attribute() const {
    return XercesTreeOperations::FindAttribute(m_node, kMember);
  }
  static constexpr const xmlbind::Member& member() { return kMember; }

 private:
  xercesc::DOMNode* m_node;
};

}  // namespace MPDSchema
