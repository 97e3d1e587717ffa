// Reading an optional attribute of an element view into a document-model value and its presence
// flag: the value changes, and the flag is set, only when the attribute is present. A malformed
// value raises the binding's error.
#pragma once

#include <cstdint>

namespace zavdash {

template <typename Attribute, typename Value>
bool read_attribute(const Attribute& attribute, Value& value, uint8_t& flag) {
  if (!attribute.exists()) return false;
  value = attribute.value();
  flag = 1;
  return true;
}

}  // namespace zavdash
