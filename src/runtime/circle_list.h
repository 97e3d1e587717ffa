// A bounded list of byte blobs: it keeps copies of the last 32 blobs pushed, dropping the oldest.
// Each protection header that the DRM integration has processed is remembered in one, so that a
// header met again is not processed twice. No lock: its owner serialises access.
#pragma once

#include <cstdint>
#include <memory>

class CircleList {
 public:
  static constexpr int MAX_LEN = 32;

  CircleList();
  ~CircleList();
  CircleList(const CircleList&) = delete;
  CircleList& operator=(const CircleList&) = delete;

  // Stores a copy of `len` bytes, first dropping the oldest copy when MAX_LEN are held. Nothing for
  // null `data` or `len` 0, or when the copy cannot be allocated (logged).
  void pushData(const void* data, uint32_t len);
  // 1 when some copy begins with the `len` bytes of `data`, and for null `data` or `len` 0; else 0.
  int32_t checkDataExist(const void* data, uint32_t len) const;
  // 1 when some copy has exactly the `len` bytes of `data`, and for null `data` or `len` 0; else 0.
  int32_t checkDataEqual(const void* data, uint32_t len) const;
  // Drops every copy.
  void clearList();
  // Logs every copy as text, oldest first, as info lines.
  void printListForDebug() const;

 private:
  struct Entry {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t length = 0;
  };

  // The entry `age` places after the oldest one.
  const Entry& entry_at(int age) const;

  // A ring: the oldest entry sits at `oldest_`, the others follow it.
  Entry entries_[MAX_LEN];
  int oldest_ = 0;
  int count_ = 0;
};
