// Reading and writing the words of the agent's byte buffers, which lie at fixed offsets and need
// not be aligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace zavdash {

inline void put_word(uint8_t* bytes, int offset, uint32_t value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}
inline uint32_t get_word(const uint8_t* bytes, int offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
inline void put_address(uint8_t* bytes, int offset, const void* address) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(address);
  std::memcpy(bytes + offset, &value, sizeof value);
}
inline uintptr_t get_address(const uint8_t* bytes, int offset) {
  uintptr_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace zavdash
