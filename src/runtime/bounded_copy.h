// The one bounded text copy of the module's fixed-size text fields. Keeps no state; safe on any
// thread.
#pragma once

#include <cstddef>
#include <cstring>

namespace zavdash {

// Copies `text` into the field of `capacity` bytes at `field`, cut to `capacity - 1` characters,
// and fills the rest of the field with NUL bytes, so that it is always terminated and holds
// nothing of what was there before. A null text, or a field of no bytes, leaves the field as it
// was. The text is never read beyond the `capacity - 1` bytes that can be kept.
inline void copy_bounded(char* field, size_t capacity, const char* text) {
  if (field == nullptr || capacity == 0 || text == nullptr) return;
  const size_t length = strnlen(text, capacity - 1);
  std::memmove(field, text, length);
  std::memset(field + length, 0, capacity - length);
}

template <size_t kCapacity>
void copy_bounded(char (&field)[kCapacity], const char* text) {
  copy_bounded(field, kCapacity, text);
}

}  // namespace zavdash
