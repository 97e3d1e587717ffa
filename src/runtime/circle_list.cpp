/*
 * Keeps private copies of recent blobs in a fixed ring of slots addressed by age. A push writes
 * into the slot just past the newest entry, while both searches and the debug print walk from the
 * oldest entry through entry_at. count_ bounds those walks, so empty slots are not read.
 */
#include "runtime/circle_list.h"

#include <cstring>
#include <new>

#include "runtime/log.h"

CircleList::CircleList() = default;

CircleList::~CircleList() = default;

void CircleList::pushData(const void* data, uint32_t len) {
  if (data == nullptr || len == 0) return;
  // Copied before the ring changes, so a failed allocation leaves the old entries in place.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[len]);
  if (!copy) {
    DASH_LOG_ERROR("There is no memory left! \n");
    return;
  }
  std::memcpy(copy.get(), data, len);
  if (count_ == MAX_LEN) {
    entries_[oldest_] = Entry();
    oldest_ = (oldest_ + 1) % MAX_LEN;
    count_--;
  }
  // With oldest_ 5 and 32 held, slot 5 was emptied, oldest_ became 6 and count_ 31, so (6 + 31) %
  // 32 reuses slot 5.
  Entry& entry = entries_[(oldest_ + count_) % MAX_LEN];
  entry.bytes = std::move(copy);
  entry.length = len;
  count_++;
}

int32_t CircleList::checkDataExist(const void* data, uint32_t len) const {
  if (data == nullptr || len == 0) return 1;
  for (int age = 0; age < count_; age++) {
    const Entry& entry = entry_at(age);
    // The length test comes first, so memcmp stays inside a shorter copy.
    if (entry.length >= len && std::memcmp(entry.bytes.get(), data, len) == 0) return 1;
  }
  return 0;
}

int32_t CircleList::checkDataEqual(const void* data, uint32_t len) const {
  if (data == nullptr || len == 0) return 1;
  for (int age = 0; age < count_; age++) {
    const Entry& entry = entry_at(age);
    if (entry.length == len && std::memcmp(entry.bytes.get(), data, len) == 0) return 1;
  }
  return 0;
}

void CircleList::clearList() {
  for (Entry& entry : entries_) entry = Entry();
  oldest_ = 0;
  count_ = 0;
}

void CircleList::printListForDebug() const {
  if (count_ == 0) return;
  DASH_LOG_INFO("current drmHeader list is : \n");
  for (int age = 0; age < count_; age++) {
    const Entry& entry = entry_at(age);
    const char* text = reinterpret_cast<const char*>(entry.bytes.get());
    DASH_LOG_INFO("  %.*s \n", static_cast<int>(strnlen(text, entry.length)), text);
  }
}

const CircleList::Entry& CircleList::entry_at(int age) const {
  return entries_[(oldest_ + age) % MAX_LEN];
}
