// Records and texts for table tests, taken from the module allocator as the builder takes them, so
// that the table's own release frees them and the memory accounting sees no leak.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/allocator.h"

namespace zavdash::test {

// A copy of `text` that the table owns; null for null.
inline char* owned(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char* const copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(size)));
  std::memcpy(copy, text, size);
  return copy;
}

inline char* owned(const std::string& text) { return owned(text.c_str()); }

// `count` zero-filled records that the table owns.
template <typename Record>
Record* zeroed(uint32_t count = 1) {
  return static_cast<Record*>(IZavDashPb_malloc(static_cast<uint32_t>(count * sizeof(Record))));
}

}  // namespace zavdash::test
